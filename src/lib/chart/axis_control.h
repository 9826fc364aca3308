#pragma once
// The vertical axis control of one chart trace without a GUI: where its band lies on the plot,
// which value range it shows (nominal range, zero shift, zero drift, scale), its look, and the
// layout commands over all axis controls of a chart. Changes are reported with a property code
// to any number of listeners; the owner's notifications (setup, user layouts, group actions ...)
// are plain callbacks. Single-threaded: the GUI thread owns every instance.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace harvik::chart {

// What changed; the codes are stable (0 ... 15).
enum class ActxProperty : std::uint8_t {
    apPosition = 0,
    apMinMax = 1,
    apSDS = 2, // Shift, Drift or Scale
    apGrid = 3,
    apGridMinor = 4,
    apLabel = 5,
    apFrame = 6,
    apViewfinder = 7,
    apMarker = 8,
    apCaptionBox = 9,
    apSignalBox = 10,
    apMarkerBox = 11,
    apLayout = 12,
    apSeriesWidth = 13,
    apColor = 14,
    apGridTransparency = 15,
};
inline constexpr int kActxPropertyCount = 16;

// The switches of the axis, in the order of their change codes apGrid ... apMarkerBox.
enum class AxisFlag : std::uint8_t {
    VisibleGrid,
    VisibleGridMinor,
    VisibleLabel,
    VisibleFrame,
    VisibleZoomViewfinder,
    VisibleMarker,
    VisibleCaptionBox,
    VisibleSignalBox,
    VisibleMarkerBox,
};
inline constexpr int kAxisFlagCount = 9;
ActxProperty changeCodeOf(AxisFlag flag);

enum class ActionGroup : std::uint8_t { agShift, agDrift, agScale };
enum class AxisLayout : std::uint8_t { alLeft, alRight };

// The basic menu's commands; bit i of VisibleBasicPM enables command i.
enum class BasicMenuItem : std::uint8_t {
    bmGrid,
    bmLabel,
    bmFrame,
    bmViewfinder,
    bmMarker,
    bmCaption,
    bmSeparator1,
    bmAxisLeft,
    bmAxisRight,
    bmSeparator2,
    bmSignalBox,
    bmMarkerBox,
    bmSeparator3,
    bmStretch,
    bmSeparator4,
    bmWidth,
    bmWidth1,
    bmWidth2,
    bmWidth3,
    bmWidth4,
    bmWidth5,
    bmColor,
    bmSetup,
    bmFit, // listed after stretch
};
inline constexpr std::uint32_t kAllBasicMenuItems = (1u << 24) - 1;

// Colours as the settings store them: 0x00BBGGRR.
inline constexpr std::uint32_t kAxisRed = 0x0000FF;

// A band of the plot height in per cent from the top.
struct AxisBand {
    double Start = 0;
    double End = 100;
    double height() const { return End - Start; }
    double centre() const { return (Start + End) / 2; }
    bool operator==(const AxisBand&) const = default;
};

// The value range the axis shows.
struct AxisLimits {
    double Minimum = 0;
    double Maximum = 0;
    double span() const { return Maximum - Minimum; }
};

// The published values of an axis control, with their defaults.
struct AxisControlProperties {
    std::uint8_t InitOrder = 0;
    std::string Caption;
    double StartPosition = 0;
    double EndPosition = 100;
    double Maximum = 100;
    double Minimum = -100;
    double Shift = 0.5;
    double Drift = 0;
    double Scale = 1;
    bool EnabledActionGroup = true;
    std::uint32_t Color = kAxisRed;
    std::uint8_t SeriesWidth = 1;
    AxisLayout Layout = AxisLayout::alLeft; // AxisLayout
    std::uint8_t GridTransparency = 50;
    // VisibleGrid, VisibleGridMinor, VisibleLabel, VisibleFrame, VisibleZoomViewfinder,
    // VisibleMarker, VisibleCaptionBox, VisibleSignalBox, VisibleMarkerBox by AxisFlag.
    bool Flags[kAxisFlagCount] = {true, true, false, false, true, true, false, false, false};
    std::uint32_t ZoomRectBrusColor = 13349287;
    std::uint32_t ZoomRectPenColor = 6956042;
    std::uint8_t ZoomRectTransparency = 70;
    bool EnabledBasicPM = true;
    bool EnabledZeroPM = true;
    std::uint32_t VisibleBasicPM = kAllBasicMenuItems;
    bool operator==(const AxisControlProperties&) const = default;
};

// Axis limits from the nominal range, zero shift, zero drift and scale.
AxisLimits axisLimits(double minimum, double maximum, double shift, double drift, double scale);

// The part of the axis a fitted trace fills.
inline constexpr double kFitFraction = 0.9;
struct AxisFit {
    double Scale;
    double Drift;
};
// The scale and zero drift that make a trace of values [low, high] fill kFitFraction of the
// axis, centred on it (the zero shift stays). The scale stays within its limits, so a trace
// wider than the nominal range or narrower than a tenth of it fills more or less; a constant
// trace is centred at the scale it has. Nothing for no values (NaN, low > high) or an axis
// without a valid range.
std::optional<AxisFit> fitToSignal(const AxisControlProperties& props, double low, double high);

class AxisControl;

// The owner's notifications. Each may be left empty.
struct AxisControlEvents {
    std::function<void(AxisControl&)> OnBringToTop;
    std::function<void(AxisControl&)> OnSetup;
    std::function<void(AxisControl&)> OnAlignOriginal;
    std::function<void(AxisControl&)> OnBasicPopupMenu;
    std::function<void(AxisControl&)> OnZeroPopupMenu;
    std::function<void(AxisControl&, std::span<AxisControl* const>, ActionGroup)> OnGroupEvent;
    std::function<void(AxisControl&, int index)> OnAlignUser;
    // First look at a key (as "Shift+Alt+W"); setting `disabled` stops the tool's handling.
    std::function<void(AxisControl&, const std::string& key, bool& disabled)> OnShortCut;
};

class AxisControl {
public:
    static constexpr double kMinBandHeight = 7;
    static constexpr double kShiftMin = 0, kShiftMax = 1;
    static constexpr double kScaleMin = 0.1, kScaleMax = 1;

    AxisControlEvents Events;
    // Set by the owner from the chart's axis: an inverted axis has its minimum at the top.
    bool Inverted = false;
    bool Enabled = true;
    // Set by the owner: the lowest and highest values of the trace in view (nothing when none
    // shows); what the fit command fits the axis to.
    std::function<std::optional<AxisLimits>()> VisibleValues;
    char DecimalSeparator = '.';
    char GroupSeparator = ' ';

    const AxisControlProperties& props() const { return props_; }
    AxisBand band() const { return {props_.StartPosition, props_.EndPosition}; }
    AxisLimits limits() const;
    // Minimum < Maximum: the range may be drawn (a loaded range need not be).
    bool rangeValid() const { return props_.Minimum < props_.Maximum; }
    bool flag(AxisFlag f) const { return props_.Flags[static_cast<int>(f)]; }
    bool basicItemEnabled(BasicMenuItem item) const;

    // Listeners of the change codes; the id removes one again.
    int addListener(std::function<void(ActxProperty)> listener);
    void removeListener(int id);

    // Loading takes the values as they come (a range Minimum >= Maximum too) and makes them the
    // original set; every change code is reported once.
    void load(const AxisControlProperties& values);
    const AxisControlProperties& original() const { return original_; }
    // Every published value back to the original set, through the setters.
    void restoreOriginal();

    // Each clamped to [0, 100]; refused (false) unless start < end afterwards. Forgets the band
    // remembered by maximize and minimize.
    bool setStartPosition(double value);
    bool setEndPosition(double value);
    bool setBand(AxisBand band);
    // Refused (false) unless Minimum < Maximum afterwards.
    bool setMinimum(double value);
    bool setMaximum(double value);
    bool setRange(double minimum, double maximum);
    // The band moved to start at `start` with its height, held inside 0 ... 100.
    void moveBandTo(double start);
    // One edge moved, the band kept at least kMinBandHeight high.
    void moveTopEdge(double start);
    void moveBottomEdge(double end);
    void setShift(double value); // clamped to [0, 1]
    void setDrift(double value);
    void setScale(double value); // clamped to [0.1, 1]
    void setFlag(AxisFlag f, bool on);
    void setLayout(AxisLayout layout);
    void setSeriesWidth(std::uint8_t width);
    void setColor(std::uint32_t color);
    void setGridTransparency(int percent); // clamped to [0, 100]
    void setCaption(std::string caption) { props_.Caption = std::move(caption); }
    void setInitOrder(std::uint8_t order) { props_.InitOrder = order; }
    void setEnabledActionGroup(bool on) { props_.EnabledActionGroup = on; }
    void setEnabledBasicPM(bool on) { props_.EnabledBasicPM = on; }
    void setEnabledZeroPM(bool on) { props_.EnabledZeroPM = on; }
    void setVisibleBasicPM(std::uint32_t bits) { props_.VisibleBasicPM = bits; }

    // Maximize (0 ... 100) and minimize (a band of 7 about the old centre, the centre kept within
    // 3.5 ... 96.5); the same command again restores the band remembered before.
    void toggleMaximize();
    void toggleMinimize();
    bool maximized() const { return remembered_ && rememberedBy_ == Remembered::Maximize; }
    bool minimized() const { return remembered_ && rememberedBy_ == Remembered::Minimize; }

private:
    enum class Remembered : std::uint8_t { Maximize, Minimize };
    void notify(ActxProperty p);
    bool applyBand(AxisBand band);
    void toggleRemembered(Remembered kind, AxisBand target);

    AxisControlProperties props_;
    AxisControlProperties original_;
    std::optional<AxisBand> remembered_;
    Remembered rememberedBy_ = Remembered::Maximize;
    std::vector<std::pair<int, std::function<void(ActxProperty)>>> listeners_;
    int nextListener_ = 0;
};

// The axis controls of one chart as the commands see them.
struct AxisPeers {
    std::vector<AxisControl*> Visible; // the visible ones, the acting tool among them
    std::vector<AxisControl*> All;     // every axis control of the chart
};

// Layout command k on `tool`: 0 maximize / restore, 1 minimize / restore, 2 OnAlignOriginal,
// 3 stretch this one among the visible, 4 centre all, 5 stack all by InitOrder, 6 pairs by
// InitOrder (the second of a pair on the right without grid, the first on the left with grid).
void Arrange(AxisControl& tool, int k, std::span<AxisControl* const> visible);

} // namespace harvik::chart
