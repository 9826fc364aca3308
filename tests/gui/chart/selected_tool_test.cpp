/*
 * Exercises the selected-range tool on a chart widget: drawing its band and handles, moving its
 * edges with the mouse and keys, setting the cursor and hint, and copying the selected range to
 * the clipboard as an image, SVG or text. The fixture attaches the tool to a 600 x 400 chart,
 * counts the tool's two change callbacks, paints once so the plot rectangle is known, and clears
 * the clipboard so each copy starts from nothing. Expected columns follow from the fixed geometry:
 * column = 64 + 0.528 × sample.
 */
#include "chart/series_lookup.h"
#include "chart_test_signals.h"
#include "gui/chart/chart_widget.h"
#include "gui/chart/cursor_registry.h"
#include "gui/chart/selected_tool.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace harvik::gui::chart {
namespace {

// The two test bands over samples 0 ... 1000 (one a second) at 600 x 400: the plotting area
// spans columns 64 ... 592, 0.528 pixels a sample, rows 8 ... 360.
class SelectedToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::twoBands(widget.scene(), source);
        widget.scene().attach(tool);
        // The two callbacks are counted separately; a finished drag fires each once.
        tool.OnChange = [this] {
            ++changes;
        };
        tool.OnChangeSelected = [this] {
            ++selectedChanges;
        };
        widget.resize(600, 400);
        widget.show();
        grab(); // the chart takes its size at the first paint
        plot = widget.scene().plotRect();
        // Cleared so that a copy which does nothing leaves a null image.
        QGuiApplication::clipboard()->clear();
    }
    QImage grab() { return widget.grab().toImage(); }
    // Built by hand so the held buttons can differ from the button that changed, as in a release
    // with nothing held.
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&widget, &e);
    }
    void drag(QPoint from, QPoint to) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // Allows 2 per channel for rounding in the blend.
    static bool near(QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
               std::abs(qBlue(a) - qBlue(b)) <= 2;
    }

    harvik::chart::MemorySampleSource source = testing::spikeAndSquare(1000, 500, 16, false);
    ChartWidget widget;
    SelectedToolEx tool;
    harvik::chart::PixelRect plot;
    int changes = 0;
    int selectedChanges = 0;
};

TEST_F(SelectedToolTest, DragDrawsABlendedBandWithHandles) {
    const QImage before = grab();
    // Begins a drag at column 170 with the pointer at 250; the move and release below carry it on
    // to 300.
    tool.selectPixels(170, 250); // a drag the scroll bar started in the plotting area
    send(QEvent::MouseMove, {300, 100}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {300, 100}, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(tool.selected());
    // (170 - 64) / 0.528 ≈ 200.76: the edges are not rounded to whole samples.
    EXPECT_NEAR(tool.lower(), (170 - 64) / 0.528, 1e-9);
    EXPECT_NEAR(tool.upper(), (300 - 64) / 0.528, 1e-9);
    // One drag gives one notification of each kind, not one per move.
    EXPECT_EQ(selectedChanges, 1);
    EXPECT_EQ(changes, 1);

    const QImage band = grab();
    const QRgb brush = tool.selectedBrushColor().rgb();
    // Points at the top, middle and bottom of the band are the brush blended over the earlier
    // pixel; the alpha bits are masked off both colours.
    for (const QPoint p : {QPoint(235, 30), QPoint(180, 200), QPoint(290, 340)})
        EXPECT_TRUE(near(band.pixel(p), harvik::chart::blendSelection(
                                            brush & 0xFFFFFF, before.pixel(p) & 0xFFFFFF, 70)))
            << p.x() << "," << p.y();
    // Points outside columns 170 ... 300 are untouched.
    for (const QPoint p : {QPoint(160, 30), QPoint(310, 200), QPoint(400, 100)})
        EXPECT_EQ(band.pixel(p), before.pixel(p));
    const QRgb pen = tool.selectedPenColor().rgb();
    // The pen draws the band's top and bottom rows and both edge columns.
    EXPECT_EQ(band.pixel(235, plot.Top), pen);
    EXPECT_EQ(band.pixel(235, plot.Bottom - 1), pen);
    EXPECT_EQ(band.pixel(170, 100), pen);
    EXPECT_EQ(band.pixel(300, 100), pen);
    const QRgb marker = tool.selectedMarkerColor().rgb();
    // The handles sit just below the plot, one column inside each edge.
    EXPECT_EQ(band.pixel(171, plot.Bottom + 4), marker);
    EXPECT_EQ(band.pixel(299, plot.Bottom + 4), marker);

    tool.setSelectedTransparency(100); // the chart shows through unchanged
    EXPECT_EQ(grab().pixel(235, 30), before.pixel(235, 30));
}

TEST_F(SelectedToolTest, HandlesKeysCursorAndHint) {
    // 64 + 200 × 0.528 = 169.6 rounds to 170, and 64 + 400 × 0.528 = 275.2 rounds to 275.
    tool.setSelection(true, 200, 400); // edges at columns 170 and 275
    grab();
    const int below = plot.Bottom + 3;
    send(QEvent::MouseMove, {274, below}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(widget.cursor().shape(), cursorFor(SelectedToolEx::kCursorName).shape());
    // The named cursor is registered under number 200.
    EXPECT_EQ(cursorNumberOf(SelectedToolEx::kCursorName), 200);
    EXPECT_TRUE(widget.toolTip().startsWith(
        QStringLiteral("Переместить правую границу выделенной области (")));
    // The edge moves by the drag's 56 pixels, from 275 to 331, not to the release column 330; the
    // lower edge stays.
    drag({274, below}, {330, below});
    EXPECT_NEAR(tool.upper(), (331 - 64) / 0.528, 1e-9);
    EXPECT_NEAR(tool.lower(), (170 - 64) / 0.528, 1e-9);
    send(QEvent::MouseMove, {450, 100}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(widget.cursor().shape(), Qt::ArrowCursor);
    tool.SelfControlCursor = false; // the owner sets the cursor
    // Even over the handle at 331, the cursor is left as it was.
    send(QEvent::MouseMove, {331, below}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(widget.cursor().shape(), Qt::ArrowCursor);

    const double lower = tool.lower();
    QTest::keyClick(&widget, Qt::Key_Left, Qt::ShiftModifier); // 1 % of the visible 1000
    EXPECT_NEAR(tool.lower(), lower - 10, 1e-9);
    // Ctrl+Shift+D removes the selection, and Ctrl+A then selects all the data, 0 ... 1000.
    QTest::keyClick(&widget, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(tool.selected());
    QTest::keyClick(&widget, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(tool.selected());
    EXPECT_EQ(tool.lower(), 0);
    EXPECT_EQ(tool.upper(), 1000);
}

// One copy case: the selected range, whether a narrow range may be stretched and a wide one
// compressed to the plot, and the expected image width.
struct CopySizeCase {
    double lower;
    double upper;
    bool stretch;
    bool compress;
    int width;
};

class SelectedToolCopySize : public SelectedToolTest,
                             public ::testing::WithParamInterface<CopySizeCase> {};

TEST_P(SelectedToolCopySize, ImageOnTheClipboard) {
    const CopySizeCase& p = GetParam();
    tool.EnabledStretch = p.stretch;
    tool.EnabledCompress = p.compress;
    tool.setSelection(true, p.lower, p.upper);
    // The copy redraws the chart for the range, so it has to restore the time axis afterwards.
    tool.CopySelectionBitmap();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(p.width, 400));
    EXPECT_EQ(widget.scene().timeAxis().Minimum, 0); // the axis is back
    EXPECT_EQ(widget.scene().timeAxis().Maximum, 1000);
}

// The plot is 528 px wide; 200 ... 400 spans 105.6 px, so without stretching the image loses the
// difference, while 2000 samples span 1056 px and without compressing the image grows to 600 + 528
// = 1128.
INSTANTIATE_TEST_SUITE_P(
    Widths, SelectedToolCopySize,
    ::testing::Values(CopySizeCase{200, 400, false, true, 178}, // 600 + (105.6 - 528)
                      CopySizeCase{200, 400, true, true, 600},
                      CopySizeCase{0, 1003, false, false, 600}, // within 2 pixels
                      CopySizeCase{0, 2000, false, true, 600},
                      CopySizeCase{0, 2000, false, false, 1128}));

TEST_F(SelectedToolTest, CopiedPictureShowsTheSelectedRangeWithoutTheBand) {
    tool.CopySelectionBitmap(); // nothing selected: nothing copied
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
    tool.EnabledStretch = true;
    tool.setSelection(true, 480, 520); // the spike at 500 in the middle
    tool.CopySelectionBitmap();
    const QImage copy = QGuiApplication::clipboard()->image();
    const auto spike = testing::columnsWith(copy, widget.scene(), Qt::red, plot.Top,
                                            (plot.Top + plot.Bottom) / 2 - 20);
    ASSERT_FALSE(spike.empty());
    // Centred, one sample either side of it 528 / 40 pixels away.
    EXPECT_NEAR((*spike.begin() + *spike.rbegin()) / 2.0, plot.width() / 2.0, 1.5);
    EXPECT_NEAR(*spike.rbegin() - *spike.begin(), 2 * 13.2, 2);
    EXPECT_TRUE(
        testing::columnsWith(copy, widget.scene(), tool.selectedPenColor(), plot.Top, plot.Bottom)
            .empty());

    // The vector copy is put on the clipboard as SVG text.
    tool.CopySelectionMetafile();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->data(QStringLiteral("image/svg+xml")).contains("<svg"));
}

TEST_F(SelectedToolTest, CopiedTextHasOneRowPerSample) {
    // The half-sample edges still give rows for samples 100 through 110.
    tool.setSelection(true, 100.5, 110.5);
    tool.CopySelectionText(24, true, true, QStringLiteral("Время, с"));
    // Rows end with CR LF, so splitting leaves an empty last piece.
    const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 13); // the header, samples 100 ... 110, and the end of the last row
    const auto cells = [](std::initializer_list<const char*> texts) {
        QString row;
        for (const char* t : texts)
            row += QString::fromStdString(harvik::chart::PadText(t, 24)) + QLatin1Char(' ');
        return row;
    };
    EXPECT_EQ(lines[0], cells({"Время, с", "sr1", "sr2"}));
    EXPECT_EQ(lines[1], cells({"100", "0", "-1"}));
    EXPECT_EQ(lines[11], cells({"110", "0", "-1"}));
    EXPECT_TRUE(lines[12].isEmpty());
}

} // namespace
} // namespace harvik::gui::chart
