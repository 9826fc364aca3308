// An opened long recording in the oscilloscope window: its overview is built in the background
// while the status bar shows how far it has come, the chart repaints when it is done without
// anything else happening, the overview lands in the cache, and the chart has the keyboard
// focus at once.

#include "../../decoding/stream_headers.h"
#include "acquisition/run_saving.h"
#include "app/notifications.h"
#include "decoding/stream_layout.h"
#include "gui/scope/oscilloscope_window.h"
#include "recordings/hk_recording.h"
#include "recordings/signal_record.h"
#include "sensors/catalogue_set.h"
#include "support/temp_app_paths.h"
#include "util/ini_file.h"

#include "gui/chart/chart_widget.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace harvik::gui {
namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

class OverviewProgressTest : public ::testing::Test {
protected:
    OverviewProgressTest() {
        StreamAcqSettings header = harvik::testing::calibratedHeader(8);
        std::vector<char> bytes(30'000'000);
        std::mt19937 random(5);
        for (auto& b : bytes)
            b = static_cast<char>(random());
        header.RecordedBytes = static_cast<std::uint32_t>(bytes.size());
        header.RecordedSamples = static_cast<std::uint32_t>(RecordedSamples(header, bytes.size()));
        const auto raw = temp.root / "stream.raw";
        std::ofstream(raw, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        EXPECT_TRUE(acquisition::saveStream(raw, header, file));
    }

    void open() {
        auto loaded = readRecording(file);
        ASSERT_TRUE(loaded) << loaded.error();
        ASSERT_TRUE(applyTo(record, std::move(*loaded)));
        bus.broadcast(app::Notification::RecordingOpened);
    }
    std::size_t cacheEntries() const {
        std::error_code ignored;
        std::size_t entries = 0;
        for (const auto& e :
             std::filesystem::directory_iterator(temp.paths.overviewCacheDir(), ignored))
            entries += e.path().extension() == ".hko" ? 1 : 0;
        return entries;
    }

    test::TempAppPaths temp;
    std::filesystem::path file = temp.root / "long.hk";
    SignalRecord record;
    sensors::CatalogueSet catalogues;
    app::NotificationBus bus;
    IniFile ini;
};

TEST_F(OverviewProgressTest, OpenedRecordingIsDrawnWhenItsOverviewIsBuilt) {
    QMainWindow main;
    auto* window = new OscilloscopeWindow({record, catalogues, bus, ini, temp.paths});
    main.setCentralWidget(window);
    main.resize(1000, 700);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    PaintCounter counter;
    window->chartWidget().installEventFilter(&counter);
    QStringList messages;
    int paintsWhenDone = -1;
    QObject::connect(main.statusBar(), &QStatusBar::messageChanged, [&](const QString& text) {
        messages.push_back(text);
        if (text == QStringLiteral("Обзор записи готов"))
            paintsWhenDone = counter.paints;
    });

    open();
    EXPECT_TRUE(window->chartWidget().hasFocus());
    QTRY_VERIFY_WITH_TIMEOUT(paintsWhenDone >= 0, 30000);
    // The chart repaints once the overview is done, with nothing else to make it.
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints > paintsWhenDone, 2000);
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.front().startsWith(QStringLiteral("Обзор записи: ")));
    EXPECT_EQ(cacheEntries(), 1u);

    // The second open takes the entry: nothing is built, the entry stays the only one.
    main.statusBar()->clearMessage();
    open();
    QTest::qWait(600);
    EXPECT_EQ(main.statusBar()->currentMessage(), QString());
    EXPECT_EQ(cacheEntries(), 1u);
}

} // namespace
} // namespace harvik::gui
