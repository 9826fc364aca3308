#pragma once
// A box showing a picture (BMP, PNG, GIF) over the chart: its colour key, a reference point
// (read from a "REF-PTR:" trailer, draggable), stepping through the pictures of its folder, the
// list of recent pictures, and a screenshot of the plotting area as the picture.

#include "chart/image_file_parts.h"
#include "chart/image_group.h"
#include "gui/chart/box_tool.h"
#include "util/result.h"

#include <QImage>

namespace harvik::gui::chart {

class ImageBoxTool : public BoxTool {
public:
    static constexpr int kMinSide = 32;

    ImageBoxTool();

    bool Smooth = false;
    int Transparency = 0; // per cent, 0 ... 100
    bool RefPointVisible = true;

    std::function<void()> OnChange, OnChangeRecentlyt;
    // Replace stepping through the group when set.
    std::function<void()> OnPrevClick, OnNextClick;
    std::function<void(QString&)> OnHintPrev, OnHintNext;

    // Reads a picture; a file that cannot be read leaves the previous picture and gives
    // "Не поддерживаемый формат выбранного файла:\n<file>".
    [[nodiscard]] Status loadFile(const std::filesystem::path& file, bool makeVisible);
    // A file chosen by the user: the group becomes its folder's pictures, the recent list gets it.
    [[nodiscard]] Status openFile(const std::filesystem::path& file);
    [[nodiscard]] Status previous();
    [[nodiscard]] Status next();
    void setTransparency(int percent);
    // The plotting area without grids and without this box becomes the picture.
    void takeScreenshot();

    const QImage& picture() const { return picture_; }
    QRgb transparentColour() const { return transparent_; }
    harvik::chart::RefPoint refPoint() const { return ref_; }
    harvik::chart::ImageGroup& group() { return group_; }
    harvik::chart::RecentImages& recent() { return recent_; }

    void paintStage(harvik::chart::PaintStage stage) override;
    void mouse(harvik::chart::MouseEvent& event) override;
    void hint(harvik::chart::HintRequest& request) override;
    void key(harvik::chart::KeyEvent& event) override;
    void draw(QPainter& painter) override;

    enum class Zone { None, RefPoint, Previous, Next };
    Zone zoneAt(int x, int y) const;

private:
    QPointF refPixel() const;
    [[nodiscard]] Status step(bool forward);
    QString stepHint(bool forward) const;
    void changed();

    QImage picture_;
    QImage scaled_;
    bool scaledSmooth_ = false;
    QRgb transparent_ = 0;
    harvik::chart::RefPoint ref_;
    harvik::chart::ImageGroup group_;
    harvik::chart::RecentImages recent_;
    bool draggingRef_ = false;
    std::optional<harvik::chart::PixelRect> lastPlot_;
};

} // namespace harvik::gui::chart
