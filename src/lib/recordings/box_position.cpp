/*
 * Writes and reads a box position as its twelve fields in one fixed order, little-endian: two
 * doubles, two 32-bit integers and eight single bytes. parse must read the fields in the same
 * order that serialize writes them.
 */
#include "recordings/box_position.h"

#include <iterator>
#include <numeric>

namespace harvik {
namespace {

// Field sizes in offset order, as serialize() writes them.
constexpr std::size_t kFieldSizes[] = {8, 8, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1};
// Compilation fails if the field sizes stop adding up to kBoxPositionSize, the 32 bytes each
// stored position takes.
static_assert(std::accumulate(std::begin(kFieldSizes), std::end(kFieldSizes), std::size_t{0}) ==
              kBoxPositionSize);

} // namespace

void BoxPosition::serialize(ByteWriter& out) const {
    out.f64le(left);
    out.f64le(top);
    out.i32le(Width);
    out.i32le(Height);
    out.boolean(EnabledMove);
    out.boolean(EnabledSize);
    out.boolean(AutoAnchors);
    out.u8(Anchors);
    out.boolean(SnapToChartRect);
    out.boolean(SnapToBounds);
    out.boolean(SnapToPoint);
    out.boolean(SnapToRect);
}

BoxPosition BoxPosition::parse(ByteReader& in) {
    BoxPosition b;
    b.left = in.f64le();
    b.top = in.f64le();
    b.Width = in.i32le();
    b.Height = in.i32le();
    b.EnabledMove = in.boolean();
    b.EnabledSize = in.boolean();
    b.AutoAnchors = in.boolean();
    b.Anchors = in.u8();
    b.SnapToChartRect = in.boolean();
    b.SnapToBounds = in.boolean();
    b.SnapToPoint = in.boolean();
    b.SnapToRect = in.boolean();
    return b;
}

} // namespace harvik
