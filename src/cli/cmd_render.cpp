// harvik-cli render: a recording drawn by the chart engine into a PNG picture, offscreen.
//
// Every recorded channel gets its own axis (stacked from top to bottom) with its colour and
// caption; axes the recording gives no limits are fitted to the values shown. The time axis is
// labelled in seconds with the prefix that suits the range. A recorder recording is drawn from
// its min/max overview where a pixel column covers many samples; the overview comes from the
// user's overview cache, or is built once and stored there. Qt is started only here, on the
// offscreen platform, so the other commands never need it.
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/overview_access.h"
#include "cli/recording_samples.h"
#include "cli/sample_range.h"
#include "gui/chart/stacked_channels.h"
#include "gui/fonts/app_fonts.h"
#include "recordings/hk_format.h"
#include "recordings/messages.h"

#include <QGuiApplication>

#include <algorithm>

namespace harvik::cli {
namespace {

using gui::chart::ChannelLook;

constexpr std::uint64_t kDefaultWidth = 1200;
constexpr std::uint64_t kDefaultHeight = 800;
constexpr std::uint64_t kMaxSide = 16384;
constexpr std::uint64_t kMinSide = 160;

// The command's channel values as the chart's sample source, with the recording's overview
// (when it has a stream) for the columns that cover many samples.
class ChannelValuesSource final : public harvik::chart::SampleSource {
public:
    ChannelValuesSource(ChannelValues& values, const ChannelOverview* overview)
        : values_(values), overview_(overview) {}
    unsigned seriesCount() const override {
        return static_cast<unsigned>(values_.channels().size());
    }
    std::uint64_t samples() const override { return values_.samples(); }
    Status read(std::uint64_t first, std::uint64_t count, std::span<double> out) override {
        return values_.read(first, count, out);
    }
    bool columns(unsigned series, std::uint64_t first, std::uint64_t last,
                 std::span<MinMax> out) const override {
        return overview_ != nullptr && overview_->columns(series, first, last, out);
    }

private:
    ChannelValues& values_;
    const ChannelOverview* overview_;
};

QString defaultCaption(std::uint8_t channel) {
    if (channel == kInputLChannel)
        return QStringLiteral("Логический канал");
    return QStringLiteral("Аналоговый канал %1").arg(channel + 1);
}

std::vector<ChannelLook> looksOf(const SignalRecord& record,
                                 const std::vector<std::uint8_t>& channels) {
    std::vector<ChannelLook> looks;
    for (std::uint8_t c : channels) {
        ChannelLook look;
        look.Caption = defaultCaption(c);
        const auto& all = record.channels();
        const auto it = std::find_if(all.begin(), all.end(),
                                     [&](const ChannelSettings& s) { return s.channel == c; });
        if (it != all.end()) {
            if (!it->caption.empty())
                look.Caption = QString::fromStdString(it->caption);
            look.Color = gui::chart::colourFromStored(it->Color);
            look.Minimum = it->Minimum;
            look.Maximum = it->Maximum;
        }
        looks.push_back(look);
    }
    return looks;
}

Result<std::uint64_t> side(const Args& args, const std::string& name, std::uint64_t fallback) {
    const auto text = args.option(name);
    if (!text)
        return fallback;
    return parseBounded(*text, kMinSide, kMaxSide, "--" + name);
}

} // namespace

int runRender(const Args& args) {
    const std::optional<std::string> out = args.option("o");
    if (!out)
        return fail("render needs -o OUT.png");
    auto width = side(args, "width", kDefaultWidth);
    if (!width)
        return fail(width.error());
    auto height = side(args, "height", kDefaultHeight);
    if (!height)
        return fail(height.error());

    auto selected = openSelection(args.positionals().front(), args);
    if (!selected)
        return fail(selected.error());
    OpenedRecording& opened = *selected->recording;
    ChannelValues& values = *selected->values;
    const SampleSpan span = selected->span;
    auto overview = ChannelOverview::open(opened);
    if (!overview)
        return fail(overview.error());

    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char name[] = "harvik-cli";
    char* qtArgv[] = {name, nullptr};
    QGuiApplication application(qtArgc, qtArgv);
    harvik::gui::useProgramFonts();

    ChannelValuesSource source(values, overview->get());
    gui::chart::ChartScene scene;
    const double rate = sampleRate(opened.record);
    scene.setSource(&source, {values.timeOf(0), rate});
    scene.timeAxis().Minimum = values.timeOf(span.from);
    scene.timeAxis().Maximum =
        values.timeOf(span.from) + static_cast<double>(span.to - span.from) / rate;
    const std::vector<ChannelLook> looks = looksOf(opened.record, values.channels());
    gui::chart::showStackedChannels(scene, looks);
    scene.setSize(static_cast<int>(*width), static_cast<int>(*height));
    if (const QString failed = gui::chart::fitAxesToView(scene, looks); !failed.isEmpty())
        return fail(failed.toStdString());
    const QImage image =
        gui::chart::renderImage(scene, static_cast<int>(*width), static_cast<int>(*height));
    if (!scene.readError().isEmpty())
        return fail(scene.readError().toStdString());
    if (!image.save(QString::fromStdString(*out), "PNG"))
        return fail(createFailedMessage(*out));
    return 0;
}

} // namespace harvik::cli
