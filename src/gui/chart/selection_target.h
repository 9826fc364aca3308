#pragma once
// What the scroll bar needs of a chart's selection tool: its menu entries select, deselect and
// ask whether there is a selection, and a plain drag on the chart starts a new one that the
// tool then continues with the following mouse moves.

namespace harvik::gui::chart {

struct SelectionTarget {
    virtual ~SelectionTarget() = default;
    virtual bool selectionEnabled() const = 0;
    virtual bool hasSelection() const = 0;
    virtual void select(double lower, double upper) = 0;
    virtual void deselect() = 0;
    virtual void beginSelection(int pressX, int currentX) = 0;
};

} // namespace harvik::gui::chart
