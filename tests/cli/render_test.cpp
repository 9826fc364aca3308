// harvik-cli render: pictures of recordings checked pixel by pixel where the signal is known.
#include "cli_test.h"

#include <QColor>
#include <QImage>

#include <set>

namespace harvik::testing {
namespace {

// The chart's layout: the axis strip left of the plot, the margin right of it, the time strip
// below it and the margin above it.
constexpr int kPlotLeft = 64;
constexpr int kRightMargin = 8;
constexpr int kTopMargin = 8;
constexpr int kBottomStrip = 40;
constexpr int kWidth = 400;
constexpr int kHeight = 330;
constexpr std::uint32_t kLength = 6000;
constexpr std::uint32_t kSpikeAt = 3000;
constexpr std::uint32_t kHalfPeriod = 100;

// Channel 4 (position 0): flat with a one-sample spike, red; channel 1 (position 1): a square
// wave, green; channel 7 (position 2): the random codes, blue. Colours are stored as 0x00BBGGRR.
// The bands run in channel order: channel 1 on top, then 4, then 7.
constexpr int kSquareBand = 0;
constexpr int kSpikeBand = 1;
Sweep knownSweep() {
    Sweep sweep = randomSweep(kSweepOrder, kLength, 0, 7);
    const auto put = [&](std::uint32_t j, std::size_t position, std::uint16_t code) {
        const std::size_t at = 2 * (std::size_t{j} * sweep.header.GroupSize + position);
        sweep.samples[at] = static_cast<std::uint8_t>(code >> 8);
        sweep.samples[at + 1] = static_cast<std::uint8_t>(code);
    };
    for (std::uint32_t j = 0; j < kLength; ++j) {
        put(j, 0, j == kSpikeAt ? 60000 : 1000);
        put(j, 1, (j / kHalfPeriod) % 2 == 0 ? 20000 : 40000);
    }
    return sweep;
}

Status saveColoured(const std::filesystem::path& path, const Sweep& sweep) {
    SignalRecord record;
    record.channels() = channelSettings(sweep.header.Enabled, false);
    for (ChannelSettings& s : record.channels())
        s.Color = s.channel == kSweepOrder[0]   ? 0x0000ff
                  : s.channel == kSweepOrder[1] ? 0x00ff00
                                                : 0xff0000;
    record.showSweep(sweep);
    record.openedFile(RecordingKind::Oscilloscope, "built.hk", nullptr, 0);
    return writeRecording(path, record, attachmentsWithSensor());
}

bool isColour(QRgb pixel, Qt::GlobalColor colour) {
    return (pixel & 0xffffff) == (QColor(colour).rgb() & 0xffffff);
}

// Columns of the plot where a colour shows in rows [top, bottom).
std::set<int> columnsWith(const QImage& image, Qt::GlobalColor colour, int top, int bottom) {
    std::set<int> out;
    for (int x = kPlotLeft; x < image.width() - kRightMargin; ++x)
        for (int y = top; y < bottom; ++y)
            if (isColour(image.pixel(x, y), colour))
                out.insert(x);
    return out;
}

class RenderTest : public CliTest {
protected:
    QImage render(const std::string& file, std::vector<std::string> more = {}) {
        std::vector<std::string> args{"render",   path(file),
                                      "-o",       path("out.png"),
                                      "--width",  std::to_string(kWidth),
                                      "--height", std::to_string(kHeight)};
        args.insert(args.end(), more.begin(), more.end());
        const CliRun run = cli(args);
        EXPECT_EQ(run.status, 0) << run.err;
        return QImage(QString::fromStdString(path("out.png")));
    }
    // Rows of band k of 3 (with a few rows off each end for the margins of the fitted axes).
    static std::pair<int, int> band(int k) {
        const int plotHeight = kHeight - kTopMargin - kBottomStrip;
        return {kTopMargin + plotHeight * k / 3, kTopMargin + plotHeight * (k + 1) / 3};
    }
};

TEST_F(RenderTest, ASpikeShowsInItsColumnOnly) {
    ASSERT_TRUE(saveColoured(path("known.hk"), knownSweep()));
    const QImage image = render("known.hk");
    ASSERT_EQ(image.width(), kWidth);
    ASSERT_EQ(image.height(), kHeight);
    const auto [top, bottom] = band(kSpikeBand);
    // The upper half of the band holds nothing but the spike.
    const std::set<int> tall = columnsWith(image, Qt::red, top + 5, (top + bottom) / 2);
    const double samplesPerPixel = double(kLength) / (kWidth - kPlotLeft - kRightMargin);
    const int expected = kPlotLeft + static_cast<int>(kSpikeAt / samplesPerPixel);
    EXPECT_EQ(tall, std::set<int>{expected});
    // The flat part is drawn in every column.
    EXPECT_EQ(columnsWith(image, Qt::red, top, bottom).size(),
              std::size_t(kWidth - kPlotLeft - kRightMargin));
}

TEST_F(RenderTest, SquareWaveEdgesFillTheirColumns) {
    ASSERT_TRUE(saveColoured(path("known.hk"), knownSweep()));
    const QImage image = render("known.hk");
    const auto [top, bottom] = band(kSquareBand);
    const int mid = (top + bottom) / 2;
    const int plotWidth = kWidth - kPlotLeft - kRightMargin;
    // Pixel column i covers samples [ceil(i x spp), ceil((i + 1) x spp)); an edge at sample s
    // shows in the column holding s.
    std::set<int> expected;
    for (std::uint32_t s = kHalfPeriod; s < kLength; s += kHalfPeriod) {
        const int i = static_cast<int>(double(s) * plotWidth / kLength);
        const bool inNext = std::ceil((i + 1) * double(kLength) / plotWidth) <= s;
        expected.insert(kPlotLeft + i + (inNext ? 1 : 0));
    }
    EXPECT_EQ(columnsWith(image, Qt::green, mid - 3, mid + 3), expected);
}

TEST_F(RenderTest, ARangeBelowOneSamplePerPixelIsAPolylineAroundTheSpike) {
    ASSERT_TRUE(saveColoured(path("known.hk"), knownSweep()));
    const QImage image = render("known.hk", {"--from", "2900", "--to", "3100"});
    const auto [top, bottom] = band(kSpikeBand);
    const std::set<int> tall = columnsWith(image, Qt::red, top + 5, (top + bottom) / 2);
    ASSERT_FALSE(tall.empty());
    const int at = kPlotLeft + (kWidth - kPlotLeft - kRightMargin) / 2; // sample 3000 of 2900-3100
    EXPECT_GE(*tall.begin(), at - 3);
    EXPECT_LE(*tall.rbegin(), at + 3);
}

TEST_F(RenderTest, EveryKindAndRangeRenders) {
    const struct {
        const char* file;
        std::vector<std::string> more;
    } cases[] = {
        {"sweep.hk", {}},
        {"frames.hk", {"--frame", "1"}},
        {"stream.hk", {}},
        {"stream.hk", {"--from", "990", "--to", "1000"}},
        {"stream.hk", {"--from", "0", "--to", "1"}},
    };
    for (const auto& c : cases) {
        const QImage image = render(c.file, c.more);
        ASSERT_FALSE(image.isNull()) << c.file;
        // Something of every channel's band besides the background.
        for (int k = 0; k < 3; ++k) {
            const auto [top, bottom] = band(k);
            bool drawn = false;
            for (int x = kPlotLeft + 2; x < kWidth - kRightMargin - 2 && !drawn; ++x)
                for (int y = top + 3; y < bottom - 3 && !drawn; ++y)
                    drawn = qGray(image.pixel(x, y)) < 100;
            EXPECT_TRUE(drawn) << c.file << " band " << k;
        }
    }
}

// A stream long enough for its overview: 400 pixel columns of about 1000 samples each.
TEST_F(RenderTest, AStreamIsDrawnFromItsCachedOverviewTheSameEveryTime) {
    const StreamAcqSettings h = streamHeader(kStreamOrder, 330'000);
    ASSERT_TRUE(saveStream(path("long.hk"), h, randomBytes(h.RecordedBytes, 8)));
    const QImage built = render("long.hk");
    const auto entries = overviewEntries(dir);
    ASSERT_EQ(entries.size(), 1u);
    const auto size = std::filesystem::file_size(entries.front());
    // From the entry; then from an entry built again after it was damaged.
    EXPECT_EQ(render("long.hk"), built);
    std::filesystem::resize_file(entries.front(), size / 2);
    EXPECT_EQ(render("long.hk"), built);
    EXPECT_EQ(overviewEntries(dir), entries);
    EXPECT_EQ(std::filesystem::file_size(entries.front()), size);
    // A sample range well inside the stream is drawn from the same entry.
    EXPECT_FALSE(render("long.hk", {"--from", "1000", "--to", "200000"}).isNull());
    EXPECT_EQ(overviewEntries(dir), entries);
}

TEST_F(RenderTest, RefusedArguments) {
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"render", path("sweep.hk")}, "render needs -o OUT.png\n"},
        {{"render", path("sweep.hk"), "-o", path("x.png"), "--width", "10"},
         "--width takes 160 to 16384\n"},
        {{"render", path("sweep.hk"), "-o", path("x.png"), "--from", "5", "--to", "5"}, ""},
        {{"render", path("sweep.hk"), "-o", (dir / "no" / "x.png").string()}, ""},
    };
    for (const auto& c : cases) {
        const CliRun run = cli(c.args);
        EXPECT_NE(run.status, 0);
        if (!c.message.empty())
            EXPECT_EQ(run.err, c.message);
        else
            EXPECT_FALSE(run.err.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(path("x.png")));
}

} // namespace
} // namespace harvik::testing
