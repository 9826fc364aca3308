/*
 * Maps the cursor names tools write into a scene's wantedCursor to a Qt cursor shape and to a
 * number. Both lookups go through find, a linear search of one constant table, and share its
 * result for unmatched names.
 */
#include "gui/chart/cursor_registry.h"

#include <iterator>

namespace harvik::gui::chart {
namespace {

struct ProgramCursor {
    const char* name;
    int number;
    Qt::CursorShape shape;
};

// Several names share a shape, such as both GO_ entries with the pointing hand, but each keeps its
// own number, so cursorNumberOf can still tell them apart.
constexpr ProgramCursor kCursors[] = {
    {"MOVE", 500, Qt::SizeAllCursor},
    {"SIZE_WE", 501, Qt::SizeHorCursor},
    {"SIZE_NS", 502, Qt::SizeVerCursor},
    {"SIZE_NWSE", 503, Qt::SizeFDiagCursor},
    {"SIZE_NESW", 504, Qt::SizeBDiagCursor},
    {"MOVE_REF_PT", 505, Qt::CrossCursor},
    {"GO_PREV", 506, Qt::PointingHandCursor},
    {"GO_NEXT", 507, Qt::PointingHandCursor},
    {"MOVE_WE", 508, Qt::SplitHCursor},
    {"MOVE_NS", 509, Qt::SplitVCursor},
    {"MARKER_SEL", 200, Qt::SizeHorCursor},
    // The axis control's zones.
    {"MARKER_UP", 400, Qt::SizeVerCursor},
    {"MARKER_MOVE", 401, Qt::SizeAllCursor},
    {"MARKER_DOWN", 402, Qt::SizeVerCursor},
    {"MARKER_SCALE", 403, Qt::SplitVCursor},
    {"MARKER_SHIFT", 404, Qt::SizeVerCursor},
    {"MARKER_DRIFT", 405, Qt::SplitVCursor},
    {"ZOOM_AXISV_IN", 406, Qt::CrossCursor},
    {"ZOOM_AXISV_OUT", 407, Qt::CrossCursor},
    {"ZOOM_AXISV_START", 408, Qt::PointingHandCursor},
    {"MAXIMIZE_AXISV", 409, Qt::UpArrowCursor},
    {"MINIMIZE_AXISV", 410, Qt::SizeVerCursor},
};

// Names are compared exactly, case included, and the first match wins. An unmatched name yields
// nullptr, which the callers turn into the arrow or -1.
const ProgramCursor* find(const QString& name) {
    for (const ProgramCursor& c : kCursors)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

} // namespace

QCursor cursorFor(const QString& name) {
    const ProgramCursor* c = find(name);
    return QCursor(c != nullptr ? c->shape : Qt::ArrowCursor);
}

int cursorNumberOf(const QString& name) {
    const ProgramCursor* c = find(name);
    return c != nullptr ? c->number : -1;
}

} // namespace harvik::gui::chart
