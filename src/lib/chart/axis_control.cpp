/*
 * Keeps the state of one axis control: its band on the plot, the value range derived from nominal
 * range, shift, drift and scale, and its look. Each setter clamps or checks its value, stores it
 * only when it differs and then tells every listener the property code. setBand drops the band
 * remembered by maximize or minimize, but the toggles use applyBand so that band is kept. Arrange
 * and the file-local helpers lay out several controls at once through the same setters.
 */
#include "chart/axis_control.h"

#include <algorithm>
#include <cmath>

namespace harvik::chart {
namespace {

// The centre range that keeps a band of height 7 inside 0 ... 100, which is 3.5 ... 96.5.
constexpr double kMinimizedCentreMin = AxisControl::kMinBandHeight / 2;
constexpr double kMinimizedCentreMax = 100 - AxisControl::kMinBandHeight / 2;

// The tools sorted by a key, ties in list order.
template <typename Key>
std::vector<AxisControl*> sortedBy(std::span<AxisControl* const> tools, Key key) {
    std::vector<AxisControl*> sorted(tools.begin(), tools.end());
    // stable_sort keeps list order for equal keys, such as two tools with the same InitOrder.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const AxisControl* a, const AxisControl* b) { return key(*a) < key(*b); });
    return sorted;
}

void stretch(AxisControl& tool, std::span<AxisControl* const> visible) {
    const auto sorted = sortedBy(visible, [](const AxisControl& t) { return t.band().centre(); });
    const double count = static_cast<double>(sorted.size());
    double top = 0;
    for (AxisControl* t : sorted) {
        // The acting tool takes all the height the others leave at kMinBandHeight each. With 4
        // visible it gets 100 + 7 - 28 = 79 and the three others get 7, stacked in the order of
        // their current centres.
        const double height =
            t == &tool ? 100 + AxisControl::kMinBandHeight - AxisControl::kMinBandHeight * count
                       : AxisControl::kMinBandHeight;
        t->setBand({top, top + height});
        top += height;
    }
}

void centreAll(std::span<AxisControl* const> visible) {
    for (AxisControl* t : visible) {
        const double half = t->band().height() / 2;
        // Each band keeps its height and is centred at 50, so a band of height 20 becomes 40 ...
        // 60.
        t->setBand({50 - half, 50 + half});
    }
}

void stackAll(std::span<AxisControl* const> visible) {
    const auto sorted = sortedBy(visible, [](const AxisControl& t) { return t.props().InitOrder; });
    const double n = static_cast<double>(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        sorted[i]->setBand({100 * double(i) / n, 100 * double(i + 1) / n});
}

void pairs(std::span<AxisControl* const> visible) {
    const auto sorted = sortedBy(visible, [](const AxisControl& t) { return t.props().InitOrder; });
    // Two tools share each band, and an odd count leaves the last band to one tool, so 5 tools
    // give 3 bands of 33.3.
    const double bands = std::ceil(static_cast<double>(sorted.size()) / 2);
    const double height = 100 / bands;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // Integer division: tools 0 and 1 share band 0, tools 2 and 3 share band 1.
        const double j = static_cast<double>(i / 2);
        const bool second = i % 2 == 1;
        AxisControl& t = *sorted[i];
        t.setBand({j * height, (j + 1) * height});
        t.setLayout(second ? AxisLayout::alRight : AxisLayout::alLeft);
        t.setFlag(AxisFlag::VisibleGrid, !second);
    }
}

} // namespace

ActxProperty changeCodeOf(AxisFlag flag) {
    // Relies on AxisFlag following the change codes from apGrid on: VisibleGrid gives 3 and
    // VisibleMarkerBox gives 8 + 3 = 11.
    return static_cast<ActxProperty>(static_cast<int>(ActxProperty::apGrid) +
                                     static_cast<int>(flag));
}

AxisLimits axisLimits(double minimum, double maximum, double shift, double drift, double scale) {
    // a moves the nominal range by (shift - 0.5) of its span, and drift adds to that. The pivot
    // lies at fraction shift down from the top, and scale pulls both limits toward it. For -100
    // ... 100 with drift 0, shift 0.5 and scale 0.5 give -50 ... 50, while shift 1 and scale 1
    // give 0 ... 200.
    const double a = (maximum - minimum) * (shift - 0.5);
    const double top = maximum + a + drift;
    const double bottom = minimum + a + drift;
    const double pivot = top - shift * (top - bottom);
    return {pivot - scale * (pivot - bottom), pivot - (pivot - top) * scale};
}

std::optional<AxisFit> fitToSignal(const AxisControlProperties& p, double low, double high) {
    // Written as !(a < b) so that a NaN limit also counts as an invalid range.
    if (!std::isfinite(low) || !std::isfinite(high) || low > high || !(p.Minimum < p.Maximum))
        return std::nullopt;
    const double nominal = p.Maximum - p.Minimum;
    // The trace span over kFitFraction of the nominal span: values 0 ... 45 on a -100 ... 100 axis
    // give 45 / 0.9 / 200 = 0.25. A constant trace keeps the current scale.
    const double scale = high > low ? std::clamp((high - low) / kFitFraction / nominal,
                                                 AxisControl::kScaleMin, AxisControl::kScaleMax)
                                    : p.Scale;
    // The limits move with the drift one to one.
    const AxisLimits undrifted = axisLimits(p.Minimum, p.Maximum, p.Shift, 0, scale);
    // Continuing the example with shift 0.5, the undrifted limits are -25 ... 25 with centre 0, so
    // the drift is 22.5, the trace's centre.
    return AxisFit{scale, (low + high) / 2 - (undrifted.Minimum + undrifted.Maximum) / 2};
}

AxisLimits AxisControl::limits() const {
    return axisLimits(props_.Minimum, props_.Maximum, props_.Shift, props_.Drift, props_.Scale);
}

bool AxisControl::basicItemEnabled(BasicMenuItem item) const {
    // Tests bit number item of the mask; bmFit is bit 23, the top bit of kAllBasicMenuItems.
    return (props_.VisibleBasicPM >> static_cast<int>(item) & 1u) != 0;
}

int AxisControl::addListener(std::function<void(ActxProperty)> listener) {
    listeners_.emplace_back(nextListener_, std::move(listener));
    // Ids count up from 0 and are not reused, so removing an old id cannot hit a newer listener.
    return nextListener_++;
}

void AxisControl::removeListener(int id) {
    // An unknown id removes nothing.
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void AxisControl::notify(ActxProperty p) {
    // A listener may remove itself: call over a copy.
    const auto listeners = listeners_;
    for (const auto& l : listeners)
        l.second(p);
}

void AxisControl::load(const AxisControlProperties& values) {
    // Nothing is checked, so even an empty or reversed range is stored. Any band remembered by
    // maximize or minimize is dropped.
    props_ = values;
    original_ = values;
    remembered_.reset();
    // All 16 codes are reported, whether or not their values changed.
    for (int p = 0; p < kActxPropertyCount; ++p)
        notify(static_cast<ActxProperty>(p));
}

void AxisControl::restoreOriginal() {
    const AxisControlProperties o = original_;
    // Through the setters, only the values that differ are reported, and a changed band drops any
    // remembered band. A value a setter refuses or clamps, such as a range with Minimum >=
    // Maximum, is still stored by the final assignment, but without a notification.
    setBand({o.StartPosition, o.EndPosition});
    setRange(o.Minimum, o.Maximum);
    setShift(o.Shift);
    setDrift(o.Drift);
    setScale(o.Scale);
    for (int f = 0; f < kAxisFlagCount; ++f)
        setFlag(static_cast<AxisFlag>(f), o.Flags[f]);
    setLayout(o.Layout);
    setSeriesWidth(o.SeriesWidth);
    setColor(o.Color);
    setGridTransparency(o.GridTransparency);
    // The values without a change code follow silently.
    props_ = o;
}

bool AxisControl::applyBand(AxisBand band) {
    // Edges are clamped first, so -5 ... 20 becomes 0 ... 20. After clamping, an empty band such
    // as 50 ... 50 or a reversed one is refused.
    band.Start = std::clamp(band.Start, 0.0, 100.0);
    band.End = std::clamp(band.End, 0.0, 100.0);
    if (!(band.Start < band.End))
        return false;
    // An unchanged band is accepted without a notification.
    if (band == this->band())
        return true;
    props_.StartPosition = band.Start;
    props_.EndPosition = band.End;
    notify(ActxProperty::apPosition);
    return true;
}

bool AxisControl::setBand(AxisBand band) {
    const AxisBand before = this->band();
    if (!applyBand(band))
        return false;
    // Only an actual change forgets the remembered band, so setting the same band again leaves
    // maximize or minimize restorable.
    if (this->band() != before)
        remembered_.reset();
    return true;
}

bool AxisControl::setStartPosition(double value) {
    return setBand({value, props_.EndPosition});
}

bool AxisControl::setEndPosition(double value) {
    return setBand({props_.StartPosition, value});
}

void AxisControl::moveBandTo(double start) {
    const double height = band().height();
    // The start is held so that the whole band fits: a band of height 30 moved to 80 starts at 70.
    start = std::clamp(start, 0.0, 100 - height);
    setBand({start, start + height});
}

void AxisControl::moveTopEdge(double start) {
    // The top edge stops kMinBandHeight above the bottom edge, and setBand still clamps it to 0.
    setBand({std::min(start, props_.EndPosition - kMinBandHeight), props_.EndPosition});
}

void AxisControl::moveBottomEdge(double end) {
    // The bottom edge stays at least kMinBandHeight below the top edge, and setBand still clamps
    // it to 100.
    setBand({props_.StartPosition, std::max(end, props_.StartPosition + kMinBandHeight)});
}

bool AxisControl::setRange(double minimum, double maximum) {
    if (!(minimum < maximum))
        return false;
    // An unchanged range is accepted without a notification.
    if (minimum == props_.Minimum && maximum == props_.Maximum)
        return true;
    props_.Minimum = minimum;
    props_.Maximum = maximum;
    notify(ActxProperty::apMinMax);
    return true;
}

bool AxisControl::setMinimum(double value) {
    return setRange(value, props_.Maximum);
}

bool AxisControl::setMaximum(double value) {
    return setRange(props_.Minimum, value);
}

void AxisControl::setShift(double value) {
    value = std::clamp(value, kShiftMin, kShiftMax);
    if (value == props_.Shift)
        return;
    props_.Shift = value;
    notify(ActxProperty::apSDS);
}

void AxisControl::setDrift(double value) {
    // NaN and infinite values are ignored; drift has no other limit.
    if (value == props_.Drift || !std::isfinite(value))
        return;
    props_.Drift = value;
    notify(ActxProperty::apSDS);
}

void AxisControl::setScale(double value) {
    value = std::clamp(value, kScaleMin, kScaleMax);
    if (value == props_.Scale)
        return;
    props_.Scale = value;
    notify(ActxProperty::apSDS);
}

void AxisControl::setFlag(AxisFlag f, bool on) {
    bool& current = props_.Flags[static_cast<int>(f)];
    if (current == on)
        return;
    current = on;
    notify(changeCodeOf(f));
}

void AxisControl::setLayout(AxisLayout layout) {
    if (layout == props_.Layout)
        return;
    props_.Layout = layout;
    notify(ActxProperty::apLayout);
}

void AxisControl::setSeriesWidth(std::uint8_t width) {
    if (width == props_.SeriesWidth)
        return;
    props_.SeriesWidth = width;
    notify(ActxProperty::apSeriesWidth);
}

void AxisControl::setColor(std::uint32_t color) {
    if (color == props_.Color)
        return;
    props_.Color = color;
    notify(ActxProperty::apColor);
}

void AxisControl::setGridTransparency(int percent) {
    // Clamped before the narrowing to a byte, so 150 stores 100 and -5 stores 0.
    const auto value = static_cast<std::uint8_t>(std::clamp(percent, 0, 100));
    if (value == props_.GridTransparency)
        return;
    props_.GridTransparency = value;
    notify(ActxProperty::apGridTransparency);
}

void AxisControl::toggleRemembered(Remembered kind, AxisBand target) {
    // The same command a second time restores the saved band. The other command saves the current
    // band afresh, so minimize after maximize later restores the maximized band.
    if (remembered_ && rememberedBy_ == kind) {
        const AxisBand previous = *remembered_;
        remembered_.reset();
        applyBand(previous);
        return;
    }
    const AxisBand previous = band();
    // applyBand leaves remembered_ alone, and a refused target remembers nothing.
    if (applyBand(target)) {
        remembered_ = previous;
        rememberedBy_ = kind;
    }
}

void AxisControl::toggleMaximize() {
    toggleRemembered(Remembered::Maximize, {0, 100});
}

void AxisControl::toggleMinimize() {
    // A band 0 ... 4 has its centre 2 held at 3.5, which gives 0 ... 7.
    const double centre = std::clamp(band().centre(), kMinimizedCentreMin, kMinimizedCentreMax);
    toggleRemembered(Remembered::Minimize,
                     {centre - kMinBandHeight / 2, centre + kMinBandHeight / 2});
}

// Any k outside 0 ... 6 does nothing, and k 2 does nothing when the owner set no OnAlignOriginal.
void Arrange(AxisControl& tool, int k, std::span<AxisControl* const> visible) {
    switch (k) {
    case 0:
        tool.toggleMaximize();
        break;
    case 1:
        tool.toggleMinimize();
        break;
    case 2:
        if (tool.Events.OnAlignOriginal)
            tool.Events.OnAlignOriginal(tool);
        break;
    case 3:
        stretch(tool, visible);
        break;
    case 4:
        centreAll(visible);
        break;
    case 5:
        stackAll(visible);
        break;
    case 6:
        pairs(visible);
        break;
    default:
        break;
    }
}

} // namespace harvik::chart
