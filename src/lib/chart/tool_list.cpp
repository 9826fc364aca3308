/*
 * Keeps a chart's tools in one ordered vector of raw pointers, each tool pointing back at its
 * list, so either side may be destroyed first: a dying tool detaches itself and a dying list
 * clears the back pointers. Tools attached with attachLast form a tail that attach and bringToTop
 * never cross. Drawing and input walk copies of the vector, so a handler may reorder or detach
 * tools mid-dispatch.
 */
#include "chart/tool_list.h"

#include <algorithm>

namespace harvik::chart {

ChartToolBase::~ChartToolBase() {
    if (list_ != nullptr)
        list_->detach(*this);
}

void ChartToolBase::setVisible(bool visible) {
    if (visible_ == visible)
        return;
    visible_ = visible;
    requestRepaint();
}

void ChartToolBase::setLayer(int layer) {
    layer_ = std::clamp(layer, 0, 255);
    requestRepaint();
}

void ChartToolBase::requestRepaint() {
    if (list_ != nullptr)
        list_->requestRepaint();
}

void ChartToolBase::bringToTop() {
    if (list_ != nullptr)
        list_->bringToTop(*this);
}

ToolList::~ToolList() {
    for (ChartToolBase* tool : tools_)
        tool->list_ = nullptr;
}

// Inserting before the first attachLast tool keeps the tail at the end. keys_ gets one entry per
// registration, so a key two tools want appears twice.
void ToolList::attach(ChartToolBase& tool) {
    if (tool.list_ == this)
        return;
    if (tool.list_ != nullptr)
        tool.list_->detach(tool);
    tool.dispatchedLast_ = false;
    const auto firstLast = std::find_if(tools_.begin(), tools_.end(),
                                        [](const ChartToolBase* t) { return t->dispatchedLast_; });
    tools_.insert(firstLast, &tool);
    tool.list_ = this;
    for (const ShortcutKey& k : tool.shortcutKeys())
        keys_.push_back(k.Key);
}

// attach may leave the tool anywhere before the tail, or where it already stood in this list; the
// rotation moves it behind every other tool.
void ToolList::attachLast(ChartToolBase& tool) {
    attach(tool);
    const auto it = std::find(tools_.begin(), tools_.end(), &tool);
    std::rotate(it, it + 1, tools_.end());
    tool.dispatchedLast_ = true;
}

// Erasing one entry per key keeps a key that another tool still registered.
void ToolList::detach(ChartToolBase& tool) {
    const auto it = std::find(tools_.begin(), tools_.end(), &tool);
    if (it == tools_.end())
        return;
    tools_.erase(it);
    tool.list_ = nullptr;
    for (const ShortcutKey& k : tool.shortcutKeys())
        if (const auto key = std::find(keys_.begin(), keys_.end(), k.Key); key != keys_.end())
            keys_.erase(key);
}

// Rotating [begin, it + 1) puts the tool at index 0 and keeps the order of the tools it passes.
void ToolList::bringToTop(ChartToolBase& tool) {
    const auto it = std::find(tools_.begin(), tools_.end(), &tool);
    if (it == tools_.end() || tool.dispatchedLast_)
        return;
    std::rotate(tools_.begin(), it, it + 1);
    requestRepaint();
}

// Without a handler the request stays pending in dirty_.
void ToolList::requestRepaint() {
    dirty_ = true;
    if (locks_ == 0 && repaint_) {
        dirty_ = false;
        repaint_();
    }
}

// Unlocks never go below zero; two locks and three requests give one repaint, at the second
// unlock.
void ToolList::unlock() {
    if (locks_ > 0)
        --locks_;
    if (locks_ == 0 && dirty_)
        requestRepaint();
}

void ToolList::beginDraw() {
    for (ChartToolBase* tool : std::vector<ChartToolBase*>(tools_))
        if (tool->visible())
            tool->paintStage(PaintStage::BeforeTools);
}

// In reverse list order the top tool is drawn last in its layer: [A on 0, B on 255, C on 255]
// gives C, B, A.
std::vector<ChartToolBase*> ToolList::drawOrder() const {
    std::vector<ChartToolBase*> order;
    for (int layer = 255; layer >= 0; --layer)
        for (auto it = tools_.rbegin(); it != tools_.rend(); ++it)
            if ((*it)->visible() && (*it)->layer() == layer)
                order.push_back(*it);
    return order;
}

void ToolList::endDraw() {
    for (ChartToolBase* tool : std::vector<ChartToolBase*>(tools_))
        if (tool->visible())
            tool->paintStage(PaintStage::AfterTools);
}

bool ToolList::dispatchMouse(MouseEvent& event) {
    // A handler may bring itself to the top: dispatch over the order the event started with.
    const std::vector<ChartToolBase*> order = tools_;
    bool handled = false;
    for (ChartToolBase* tool : order) {
        if (!tool->visible())
            continue;
        if (handled) {
            tool->paintStage(PaintStage::PointerTaken);
            continue;
        }
        tool->mouse(event);
        handled = event.Handled;
    }
    return handled;
}

bool ToolList::dispatchHint(HintRequest& request) {
    for (ChartToolBase* tool : std::vector<ChartToolBase*>(tools_)) {
        if (!tool->visible())
            continue;
        tool->hint(request);
        if (request.Handled)
            return true;
    }
    return false;
}

bool ToolList::keyRegistered(int key) const {
    return key == keys::Escape || std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

// Modifiers are not compared here.
bool ToolList::dispatchKey(KeyEvent& event) {
    if (!keyRegistered(event.Key))
        return false;
    for (ChartToolBase* tool : std::vector<ChartToolBase*>(tools_)) {
        if (!tool->visible() || !tool->enabledShortCut())
            continue;
        tool->key(event);
        if (event.Handled)
            return true;
    }
    return false;
}

} // namespace harvik::chart
