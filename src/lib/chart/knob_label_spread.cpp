#include "chart/knob_label_spread.h"

#include "util/rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace harvik::chart {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTopReach = 0.05; // radians round the top that count as the top
constexpr int kPushPasses = 4;
constexpr double kMaxLabelDistance = 1.5; // text heights between a label and its tick's end

enum class Side : std::uint8_t { Left, Top, Right };

struct Label {
    LabelBox box;
    Side side = Side::Top;
    bool fixed = false;
    double endX = 0; // the tick's outer end
    double endY = 0;
};

double midX(const LabelBox& b) {
    return b.X + b.W / 2;
}
double midY(const LabelBox& b) {
    return b.Y + b.H / 2;
}
bool overlapX(const LabelBox& a, const LabelBox& b) {
    return a.X < b.X + b.W && b.X < a.X + a.W;
}
bool overlap(const LabelBox& a, const LabelBox& b) {
    return overlapX(a, b) && a.Y < b.Y + b.H && b.Y < a.Y + a.H;
}

Side sideOf(double theta) {
    if (theta < kPi - kTopReach)
        return Side::Left;
    return theta > kPi + kTopReach ? Side::Right : Side::Top;
}

void keepInside(LabelBox& b, const KnobGeometry& g) {
    b.X = std::clamp(b.X, 0.0, std::max(0.0, g.Width - b.W));
    b.Y = std::clamp(b.Y, 0.0, std::max(0.0, g.Height - b.H));
}

// Half the width of the disc the ticks cover, at the box's row nearest to the centre.
double discHalfWidth(const LabelBox& b, const KnobGeometry& g) {
    const double reach = g.ScaleRadius + g.TicksLength;
    const double dy = std::clamp(g.Cy, b.Y, b.Y + b.H) - g.Cy;
    return std::fabs(dy) < reach ? std::sqrt(reach * reach - dy * dy) : 0;
}

// Moves a side label sideways off the ticks; when the control's edge leaves no room there, the
// label moves down (below the centre) or up (above it) to where the scale is narrow enough.
void fitBeside(Label& l, const KnobGeometry& g) {
    LabelBox& b = l.box;
    if (l.side == Side::Top)
        return keepInside(b, g);
    const bool left = l.side == Side::Left;
    const double room = left ? g.Cx - b.W : g.Width - b.W - g.Cx;
    const double reach = g.ScaleRadius + g.TicksLength;
    if (room < reach && discHalfWidth(b, g) > room) {
        const double rise = room > 0 ? std::sqrt(reach * reach - room * room) : reach;
        if (midY(b) >= g.Cy)
            b.Y = std::max(b.Y, g.Cy + rise);
        else
            b.Y = std::min(b.Y, g.Cy - rise - b.H);
    }
    keepInside(b, g);
    const double half = discHalfWidth(b, g);
    b.X = left ? std::min(b.X, g.Cx - half - b.W) : std::max(b.X, g.Cx + half);
    keepInside(b, g);
}

// Moves the label along the circle through its centre round the knob's centre until its middle
// is at row y (within the control).
void moveAlongCircle(Label& l, double y, const KnobGeometry& g) {
    LabelBox& b = l.box;
    y = std::clamp(y, b.H / 2, std::max(b.H / 2, g.Height - b.H / 2));
    const double r = std::hypot(midX(b) - g.Cx, midY(b) - g.Cy);
    const double c = r > 0 ? std::clamp((y - g.Cy) / r, -1.0, 1.0) : 1;
    const double along = r * std::sqrt(1 - c * c);
    const double x = l.side == Side::Left ? g.Cx - along : g.Cx + along;
    if (l.side != Side::Top)
        b.X = x - b.W / 2;
    b.Y = y - b.H / 2;
    fitBeside(l, g);
}

// A label that had to leave its tick, or that the control's edges pushed onto the ticks, would
// name the wrong tick.
bool besideItsTick(const Label& l, const KnobGeometry& g) {
    constexpr double kTouch = 0.5; // boxes placed at the tick end may touch the scale
    const LabelBox& b = l.box;
    const double reach = g.ScaleRadius + g.TicksLength;
    const double nearX = std::clamp(g.Cx, b.X, b.X + b.W);
    const double nearY = std::clamp(g.Cy, b.Y, b.Y + b.H);
    if (std::hypot(nearX - g.Cx, nearY - g.Cy) < reach - kTouch)
        return false;
    const double dx = std::max({b.X - l.endX, 0.0, l.endX - (b.X + b.W)});
    const double dy = std::max({b.Y - l.endY, 0.0, l.endY - (b.Y + b.H)});
    return std::hypot(dx, dy) <= kMaxLabelDistance * g.TextHeight;
}

// Neighbours side by side that overlap move apart sideways by a tenth of their summed widths
// plus their overlap, shared when both may move.
void pushApart(std::vector<Label>& labels, const KnobGeometry& g) {
    for (int pass = 0; pass < kPushPasses; ++pass)
        for (std::size_t k = 1; k < labels.size(); ++k) {
            Label* a = &labels[k - 1];
            Label* b = &labels[k];
            if (!overlap(a->box, b->box) || (a->fixed && b->fixed))
                continue;
            if (std::fabs(midX(a->box) - midX(b->box)) < std::fabs(midY(a->box) - midY(b->box)))
                continue; // one above the other: the vertical spread's business
            if (midX(a->box) > midX(b->box))
                std::swap(a, b);
            const double covered =
                std::min(a->box.X + a->box.W, b->box.X + b->box.W) - std::max(a->box.X, b->box.X);
            const double push = covered + 0.1 * (a->box.W + b->box.W);
            const double share = a->fixed || b->fixed ? push : push / 2;
            if (!a->fixed)
                a->box.X -= share;
            if (!b->fixed)
                b->box.X += share;
            fitBeside(*a, g);
            fitBeside(*b, g);
        }
}

// One side of the scale, from the top down: a label closer than 1.5 H below the one above it
// moves down along its circle (never past the bottom edge); then from the bottom up, labels still
// touching the one below them move up.
void spreadSide(std::vector<Label*> chain, double h, const KnobGeometry& g) {
    const double spacing = 1.5 * h;
    for (std::size_t k = 1; k < chain.size(); ++k) {
        const LabelBox& above = chain[k - 1]->box;
        Label& l = *chain[k];
        if (!l.fixed && overlapX(above, l.box) && midY(l.box) - midY(above) < spacing)
            moveAlongCircle(l, midY(above) + spacing, g);
    }
    for (std::size_t k = chain.size(); k-- > 1;) {
        const LabelBox& below = chain[k]->box;
        Label& l = *chain[k - 1];
        if (!l.fixed && overlap(below, l.box))
            moveAlongCircle(l, below.Y - 1 - l.box.H / 2, g);
    }
}

} // namespace

std::vector<LabelBox> placeLabels(std::vector<bool>& major, const std::vector<double>& widths,
                                  const std::vector<double>& angles, const KnobGeometry& g) {
    const std::size_t n = major.size();
    std::vector<LabelBox> out(n);
    if (widths.size() != n || angles.size() != n)
        return out;
    std::vector<std::size_t> at;
    std::vector<Label> labels;
    for (std::size_t i = 0; i < n; ++i)
        if (major[i]) {
            at.push_back(i);
            const double reach = g.ScaleRadius + g.TicksLength;
            labels.push_back({initialLabelBox(angles[i], widths[i], g), sideOf(angles[i]), false,
                              g.Cx - reach * std::sin(angles[i]),
                              g.Cy + reach * std::cos(angles[i])});
        }
    if (labels.empty())
        return out;

    // Kept in place: the lowest label at each end when it lies below the centre, the topmost
    // label, and the second topmost when level with it at the very top.
    for (Label* end : {&labels.front(), &labels.back()})
        end->fixed = end->box.Y > g.Cy;
    std::vector<std::size_t> byHeight(labels.size());
    for (std::size_t k = 0; k < labels.size(); ++k)
        byHeight[k] = k;
    std::sort(byHeight.begin(), byHeight.end(),
              [&](std::size_t a, std::size_t b) { return labels[a].box.Y < labels[b].box.Y; });
    labels[byHeight[0]].fixed = true;
    if (byHeight.size() > 1) {
        const std::size_t a = byHeight[0];
        const std::size_t b = byHeight[1];
        const auto nearTop = [&](std::size_t k) {
            return std::fabs(angles[at[k]] - kPi) <= kTopReach;
        };
        labels[b].fixed = std::fabs(labels[a].box.Y - labels[b].box.Y) < g.TextHeight / 2 &&
                          nearTop(a) && nearTop(b);
    }

    for (Label& l : labels)
        fitBeside(l, g);
    pushApart(labels, g);
    // Each side from its top down, below the labels at the top.
    std::vector<Label*> left;
    std::vector<Label*> right;
    for (std::size_t k = labels.size(); k-- > 0;)
        if (labels[k].side != Side::Right)
            left.push_back(&labels[k]);
    for (Label& l : labels)
        if (l.side != Side::Left)
            right.push_back(&l);
    const auto fromTop = [](std::vector<Label*>& chain) {
        // Labels at the top lead the chain; the sides keep their scale order below them.
        std::stable_partition(chain.begin(), chain.end(),
                              [](const Label* l) { return l->side == Side::Top; });
    };
    fromTop(left);
    fromTop(right);
    spreadSide(left, g.TextHeight, g);
    spreadSide(right, g.TextHeight, g);

    // A label away from its tick or still lying on another one loses its place: the labels kept
    // in place first, then the others in scale order.
    std::vector<std::size_t> order;
    for (bool fixedFirst : {true, false})
        for (std::size_t k = 0; k < labels.size(); ++k)
            if (labels[k].fixed == fixedFirst)
                order.push_back(k);
    std::vector<const LabelBox*> kept;
    for (std::size_t k : order) {
        const LabelBox& b = labels[k].box;
        const bool free = besideItsTick(labels[k], g) &&
                          std::none_of(kept.begin(), kept.end(),
                                       [&](const LabelBox* other) { return overlap(b, *other); });
        if (free) {
            kept.push_back(&b);
            out[at[k]] = b;
        } else {
            major[at[k]] = false;
        }
    }
    return out;
}

std::vector<bool> droppedLabels(const std::vector<LabelBox>& boxes,
                                const std::vector<bool>& labelled, const KnobGeometry& g) {
    const std::size_t n = std::min(boxes.size(), labelled.size());
    std::vector<bool> dropped(n, false);
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < n; ++i)
        if (labelled[i])
            order.push_back(i);
    if (order.size() > 1)
        std::rotate(order.begin() + 1, order.end() - 1, order.end()); // the last one second
    std::vector<const LabelBox*> kept;
    for (std::size_t i : order) {
        const LabelBox& b = boxes[i];
        const bool fits = b.W <= g.Width && b.H <= g.Height &&
                          std::none_of(kept.begin(), kept.end(),
                                       [&](const LabelBox* other) { return overlap(b, *other); });
        if (fits)
            kept.push_back(&b);
        else
            dropped[i] = true;
    }
    return dropped;
}

int labelPixel(double position) {
    return static_cast<int>(roundEvenToInt(position + 0.001));
}

} // namespace harvik::chart
