/*
 * Tests ToolList, which keeps attached ChartToolBase tools in list order. It uses that order for
 * drawing by layer and visibility, for passing mouse, hint and key events until a tool sets
 * Handled, for its registry of shortcut keys and for repaint requests deferred under lock.
 * LoggingTool appends a name-tagged entry to a shared log on every call it receives, so each test
 * checks the exact sequence of calls.
 */
#include "chart/tool_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace harvik::chart {
namespace {

// A tool that writes what reaches it into a shared log and handles what it is told to.
class LoggingTool : public ChartToolBase {
public:
    // Each key becomes a shortcut with its second field left empty.
    LoggingTool(std::string name, std::vector<std::string>& log, std::vector<int> keys = {})
        : name_(std::move(name)), log_(log) {
        std::vector<ShortcutKey> shortcuts;
        for (int k : keys)
            shortcuts.push_back({k, {}});
        setShortcutKeys(std::move(shortcuts));
    }
    // mouse and key copy it into Handled; in hint it decides whether the tool answers with its
    // name.
    bool handles = false;

    void paintStage(PaintStage stage) override {
        log_.push_back(name_ + ":stage" + std::to_string(static_cast<int>(stage)));
    }
    void mouse(MouseEvent& e) override {
        log_.push_back(name_ + ":mouse");
        e.Handled = handles;
    }
    void hint(HintRequest& r) override {
        log_.push_back(name_ + ":hint");
        if (handles) {
            r.Text = name_;
            r.Handled = true;
        }
    }
    void key(KeyEvent& e) override {
        log_.push_back(name_ + ":key");
        e.Handled = handles;
    }

private:
    std::string name_;
    // Held by reference, so the log must outlive the tool. The fixture ensures this by declaring
    // log before the tools, which destroys it after them.
    std::vector<std::string>& log_;
};

struct ToolListFixture : ::testing::Test {
    std::vector<std::string> log;
    ToolList list;
    LoggingTool a{"a", log, {keys::Left}};
    LoggingTool b{"b", log};
    LoggingTool c{"c", log, {keys::Up}};
    void SetUp() override {
        list.attach(a);
        list.attach(b);
        list.attach(c);
    }
    std::vector<std::string> drawNames() const {
        std::vector<std::string> out;
        for (ChartToolBase* t : list.drawOrder())
            out.push_back(t == &a ? "a" : t == &b ? "b" : "c");
        return out;
    }
};

TEST_F(ToolListFixture, DrawOrderByLayerThenFromTheLastTool) {
    EXPECT_EQ(drawNames(), (std::vector<std::string>{"c", "b", "a"})); // a (index 0) on top
    c.setLayer(10);
    EXPECT_EQ(drawNames(), (std::vector<std::string>{"b", "a", "c"})); // lower layer drawn later
    b.setVisible(false);
    EXPECT_EQ(drawNames(), (std::vector<std::string>{"a", "c"}));
    c.bringToTop();
    EXPECT_EQ(list.tools().front(), &c);
    // Only the visible tools, a and c, receive the stages of beginDraw and endDraw; hidden b gets
    // none.
    list.beginDraw();
    list.endDraw();
    EXPECT_EQ(log, (std::vector<std::string>{"c:stage5", "a:stage5", "c:stage6", "a:stage6"}));
}

TEST_F(ToolListFixture, MouseStopsAtTheHandlerAndTellsTheRest) {
    b.handles = true;
    MouseEvent e;
    EXPECT_TRUE(list.dispatchMouse(e));
    // b handles the event, so c is not asked and gets a paint stage instead.
    EXPECT_EQ(log, (std::vector<std::string>{"a:mouse", "b:mouse", "c:stage3"}));
    log.clear();
    b.handles = false;
    a.setVisible(false);
    // Hidden a is skipped, and with no handler the dispatch returns false.
    EXPECT_FALSE(list.dispatchMouse(e = {}));
    EXPECT_EQ(log, (std::vector<std::string>{"b:mouse", "c:mouse"}));
}

TEST_F(ToolListFixture, HintsGoInListOrder) {
    c.handles = true;
    HintRequest r;
    EXPECT_TRUE(list.dispatchHint(r));
    EXPECT_EQ(r.Text, "c");
    EXPECT_EQ(log, (std::vector<std::string>{"a:hint", "b:hint", "c:hint"}));
}

TEST_F(ToolListFixture, OnlyRegisteredKeysAndEscReachTools) {
    KeyEvent down{keys::Down, {}, false};
    // No tool registered Down, so no tool is called at all.
    EXPECT_FALSE(list.dispatchKey(down));
    EXPECT_TRUE(log.empty());
    KeyEvent up{keys::Up, {}, false};
    a.setEnabledShortCut(false);
    c.handles = true;
    EXPECT_TRUE(list.dispatchKey(up));
    // Up is registered by c, yet b, which has no keys, also gets it, while a, with shortcuts off,
    // does not. c handles it and the chain stops there.
    EXPECT_EQ(log, (std::vector<std::string>{"b:key", "c:key"}));
    log.clear();
    KeyEvent esc{keys::Escape, {}, false};
    // Escape reaches the tools without being registered, and c still handles it.
    EXPECT_TRUE(list.dispatchKey(esc));
    list.detach(c);
    KeyEvent again{keys::Up, {}, false};
    EXPECT_FALSE(list.keyRegistered(keys::Up));
    EXPECT_TRUE(list.keyRegistered(keys::Left));
    EXPECT_FALSE(list.dispatchKey(again));
}

TEST_F(ToolListFixture, LockDefersRepaints) {
    int repaints = 0;
    // The first request outside a lock repaints at once. Requests under lock are held and give one
    // repaint at unlock, and none if nothing was asked.
    list.setRepaintHandler([&] { ++repaints; });
    a.requestRepaint();
    EXPECT_EQ(repaints, 1);
    list.lock();
    a.requestRepaint();
    b.requestRepaint();
    EXPECT_EQ(repaints, 1);
    list.unlock();
    EXPECT_EQ(repaints, 2);
    list.lock();
    list.unlock(); // nothing asked meanwhile
    EXPECT_EQ(repaints, 2);
}

TEST(ToolLifetime, DestroyedToolLeavesItsList) {
    std::vector<std::string> log;
    ToolList list;
    {
        LoggingTool gone("gone", log, {keys::Home});
        list.attach(gone);
        EXPECT_EQ(list.tools().size(), 1u);
    }
    // The tool's destructor takes it out of the list and its key out of the registry.
    EXPECT_TRUE(list.tools().empty());
    EXPECT_FALSE(list.keyRegistered(keys::Home));
}

} // namespace
} // namespace harvik::chart
