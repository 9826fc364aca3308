#pragma once
// The tool framework of a chart: every instrument drawn over the series is a tool in the chart's
// tool list. The list decides the drawing order (layers, then list order) and dispatches mouse,
// hint and key input to the tools in list order (index 0 is the top).

#include "chart/chart_input.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace harvik::chart {

class ToolList;

// Paint stages the list announces to its tools.
enum class PaintStage : int {
    PointerTaken = 3, // a tool above took the mouse event
    BeforeTools = 5,  // the series are drawn, the tools come next (boxes lay out here)
    AfterTools = 6,   // every tool is drawn
};

// A key a tool wants to receive: the key code and whether Shift, Ctrl and Alt are held.
struct ShortcutKey {
    int Key = 0;
    Modifiers Mods;
};

class ChartToolBase {
public:
    virtual ~ChartToolBase();
    ChartToolBase() = default;
    ChartToolBase(const ChartToolBase&) = delete;
    ChartToolBase& operator=(const ChartToolBase&) = delete;

    ToolList* parentList() const { return list_; }
    bool visible() const { return visible_; }
    virtual void setVisible(bool visible);
    int layer() const { return layer_; }
    virtual void setLayer(int layer);
    bool enabledShortCut() const { return enabledShortCut_; }
    void setEnabledShortCut(bool enabled) { enabledShortCut_ = enabled; }
    const std::vector<ShortcutKey>& shortcutKeys() const { return shortcutKeys_; }

    virtual void paintStage(PaintStage) {}
    virtual void mouse(MouseEvent&) {}
    virtual void hint(HintRequest&) {}
    virtual void key(KeyEvent&) {}

    // Marks the list dirty and repaints the chart unless the list is locked.
    void requestRepaint();
    // Moves the tool to index 0 of its list, then repaints.
    virtual void bringToTop();

protected:
    void setShortcutKeys(std::vector<ShortcutKey> keys) { shortcutKeys_ = std::move(keys); }

private:
    friend class ToolList;
    ToolList* list_ = nullptr;
    bool dispatchedLast_ = false;
    bool visible_ = true;
    int layer_ = 255;
    bool enabledShortCut_ = true;
    std::vector<ShortcutKey> shortcutKeys_;
};

class ToolList {
public:
    ToolList() = default;
    ~ToolList();
    ToolList(const ToolList&) = delete;
    ToolList& operator=(const ToolList&) = delete;

    // Appends the tool and registers its keys (a tool attached elsewhere is moved here). It goes
    // before the tools attached with attachLast.
    void attach(ChartToolBase& tool);
    // Attaches a tool that stays at the end of the list: every other tool sees input first,
    // whenever it was attached and wherever it is brought.
    void attachLast(ChartToolBase& tool);
    void detach(ChartToolBase& tool);
    const std::vector<ChartToolBase*>& tools() const { return tools_; }
    void bringToTop(ChartToolBase& tool);

    // The chart's repaint; called for requests while the list is not locked.
    void setRepaintHandler(std::function<void()> repaint) { repaint_ = std::move(repaint); }
    void requestRepaint();
    void lock() { ++locks_; }
    // Repaints when something asked for it while locked.
    void unlock();

    // Stage 5 to the visible tools in list order.
    void beginDraw();
    // The visible tools in drawing order: layer 255 down to 0, in a layer the last tool first.
    std::vector<ChartToolBase*> drawOrder() const;
    // Stage 6 to the visible tools in list order.
    void endDraw();

    // Visible tools in list order until one handles it; the tools after the handler get stage 3.
    bool dispatchMouse(MouseEvent& event);
    bool dispatchHint(HintRequest& request);
    // Only keys some tool registered (and Esc); visible tools with shortcuts enabled in list order.
    bool dispatchKey(KeyEvent& event);
    bool keyRegistered(int key) const;

private:
    std::vector<ChartToolBase*> tools_;
    std::vector<int> keys_;
    std::function<void()> repaint_;
    int locks_ = 0;
    bool dirty_ = false;
};

} // namespace harvik::chart
