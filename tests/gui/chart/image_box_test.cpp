/*
 * Tests ImageBoxTool on a 400 x 300 scene, using pictures written into a temporary folder. Some
 * pictures carry an appended trailer of "REF-PTR:" and two little-endian doubles. The tests cover
 * the colour key and reference point, failed loads keeping the current picture, stepping through
 * the folder as a group, transparency steps, screenshots of the plot, and the context menu from
 * buildImageBoxMenu, whose entries are found by caption.
 */
#include "chart_test_signals.h"
#include "gui/chart/image_box_tool.h"
#include "support/temp_dir.h"
#include "util/byte_io.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <fstream>

namespace harvik::gui::chart {
namespace {

// A folder of pictures and a chart with an image box on it.
class ImageBoxTest : public test::TempDirTest {
protected:
    void SetUp() override {
        scene.setSize(400, 300);
        scene.attach(box);
        // The box covers 100 to 200 on both axes, so its centre is (150, 150).
        box.box().setLeft(100);
        box.box().setTop(100);
        box.box().setSize(100, 100);
        paint();
    }

    // A 20 x 10 picture, white with a red block right of the top-left corner.
    std::filesystem::path picture(const std::string& name, const char* format) {
        // Columns 8 to 19 are red, and columns 0 to 7 stay white.
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int y = 0; y < 10; ++y)
            for (int x = 8; x < 20; ++x)
                image.setPixelColor(x, y, Qt::red);
        const auto file = dir / name;
        // The format argument, not the file name, decides the encoding.
        image.save(QString::fromStdString(file.string()), format);
        return file;
    }
    void appendTrailer(const std::filesystem::path& file, double x, double y) {
        ByteWriter w;
        // Eight ASCII marker bytes followed by x and y as little-endian doubles, appended after
        // the image data.
        for (char c : std::string("REF-PTR:"))
            w.u8(static_cast<std::uint8_t>(c));
        w.f64le(x);
        w.f64le(y);
        const auto bytes = std::move(w).take();
        std::ofstream(file, std::ios::app | std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    QImage paint() {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        scene.paint(p, false);
        return image;
    }

    ChartScene scene;
    ImageBoxTool box;
};

TEST_F(ImageBoxTest, PictureWithColourKeyAndTrailer) {
    const auto file = picture("a.png", "PNG");
    appendTrailer(file, 0.25, 0.75);
    int changes = 0;
    box.OnChange = [&] {
        ++changes;
    };
    ASSERT_TRUE(box.loadFile(file, true));
    EXPECT_EQ(changes, 1);
    // The picture's white is the transparent colour, compared on its 24 RGB bits.
    EXPECT_EQ(box.transparentColour(), QColor(Qt::white).rgb() & 0xffffff);
    EXPECT_DOUBLE_EQ(box.refPoint().X, 0.25);
    // The box moved so that the reference point stayed at (150, 150).
    EXPECT_EQ(box.box().LeftEx, 125);
    EXPECT_EQ(box.box().TopEx, 75);
    const QImage drawn = paint();
    EXPECT_EQ(drawn.pixelColor(190, 100), QColor(Qt::red)); // the red part of the picture
    // The key colour is not painted here.
    EXPECT_NE(drawn.pixelColor(130, 130), QColor(Qt::white).darker(101)); // key left out
}

TEST_F(ImageBoxTest, UnreadableFileKeepsThePicture) {
    ASSERT_TRUE(box.loadFile(picture("a.bmp", "BMP"), true));
    const auto bad = dir / "b.gif";
    // A text file with a picture's extension.
    std::ofstream(bad) << "not a picture";
    const auto loaded = box.loadFile(bad, true);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), "Не поддерживаемый формат выбранного файла:\n" + bad.string());
    // Still 20 px wide: the earlier BMP is kept.
    EXPECT_EQ(box.picture().width(), 20);
    // A malformed trailer leaves the reference point where it was.
    const auto shortTrailer = picture("c.png", "PNG");
    // An x of 1.5 lies outside the 0 to 1 fractions. The file still loads and the point stays at
    // 0.5.
    appendTrailer(shortTrailer, 1.5, 0.5);
    ASSERT_TRUE(box.loadFile(shortTrailer, true));
    EXPECT_DOUBLE_EQ(box.refPoint().X, 0.5);
}

TEST_F(ImageBoxTest, GroupArrowsStepRoundTheFolder) {
    const auto first = picture("a.png", "PNG");
    picture("b.bmp", "BMP");
    // This file holds BMP data.
    picture("c.GIF", "BMP"); // Qt writes no GIF; the content decides how it is read
    ASSERT_TRUE(box.openFile(first));
    // Opening a file makes its folder a group and puts the file first among the recent ones.
    ASSERT_TRUE(box.group().isGroup());
    EXPECT_EQ(box.recent().files().front(), first.string());
    const int right = box.box().LeftEx + box.box().Width;
    // The arrows sit in the box's top-right corner: "previous" 15 px in from the right edge,
    // "next" 7 px in, 8 px down.
    EXPECT_EQ(box.zoneAt(right - 15, box.box().TopEx + 8), ImageBoxTool::Zone::Previous);
    EXPECT_EQ(box.zoneAt(right - 7, box.box().TopEx + 8), ImageBoxTool::Zone::Next);
    harvik::chart::HintRequest hint{right - 15, box.box().TopEx + 8, {}, false};
    box.hint(hint);
    // The group is a.png, b.bmp and c.GIF, so "previous" from the first names the last.
    EXPECT_EQ(hint.Text, "Перейти к изображению \"c.GIF\" (Alt+Left)");
    harvik::chart::MouseEvent press;
    press.Kind = harvik::chart::MouseKind::Down;
    press.Button = harvik::chart::MouseButton::Left;
    press.X = right - 15;
    press.Y = box.box().TopEx + 8;
    box.mouse(press);
    EXPECT_EQ(box.group().current(), 2u); // "previous" from the first goes to the last
    harvik::chart::KeyEvent altRight{harvik::chart::keys::Right, {false, false, true}, false};
    // Alt+Right from the last entry, index 2, wraps to 0.
    box.key(altRight);
    EXPECT_EQ(box.group().current(), 0u);
}

TEST_F(ImageBoxTest, FullTransparencyHidesOnlyThePicture) {
    ASSERT_TRUE(box.loadFile(picture("a.png", "PNG"), true));
    harvik::chart::KeyEvent up{harvik::chart::keys::Up, {}, false};
    // Each Up press adds 5 and stops at 100; 20 presses would be enough.
    for (int i = 0; i < 25; ++i)
        box.key(up);
    EXPECT_EQ(box.Transparency, 100);
    const QImage drawn = paint();
    // The red part of the picture no longer shows.
    EXPECT_NE(drawn.pixelColor(190, 150), QColor(Qt::red));
    // The reference point's circle is still drawn (black on the light chart).
    EXPECT_EQ(drawn.pixelColor(150, 146), QColor(Qt::black));
    harvik::chart::KeyEvent down{harvik::chart::keys::Down, {}, false};
    box.key(down);
    EXPECT_EQ(box.Transparency, 95);
}

TEST_F(ImageBoxTest, ScreenshotCoversThePlot) {
    auto source = testing::spikeAndSquare(1000, 500, 16, false);
    // Gives the plot something to capture.
    testing::twoBands(scene, source);
    box.takeScreenshot();
    const auto plot = scene.plotRect();
    EXPECT_EQ(box.picture().width(), plot.width());
    EXPECT_EQ(box.box().LeftEx, plot.Left);
    EXPECT_EQ(box.box().Width, plot.width());
    EXPECT_TRUE(box.visible());
    EXPECT_TRUE(scene.axes()[0].Grid); // grids restored
}

} // namespace
} // namespace harvik::gui::chart

#include "gui/chart/image_box_menu.h"

#include <QMenu>

namespace harvik::gui::chart {
namespace {

// Matches the full caption, including the & mnemonic, and returns null when nothing matches.
QAction* entry(QMenu* menu, const QString& caption) {
    for (QAction* a : menu->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

TEST_F(ImageBoxTest, MenuReflectsAndChangesTheBox) {
    QWidget parent;
    std::unique_ptr<QMenu> menu(buildImageBoxMenu(box, &parent));
    EXPECT_EQ(menu->actions().size(), 13); // eleven entries and two separators
    // With no file opened, the group and recent-files entries are disabled.
    EXPECT_FALSE(entry(menu.get(), QStringLiteral("Г&руппа"))->isEnabled());
    EXPECT_FALSE(entry(menu.get(), QStringLiteral("Пос&ледние"))->isEnabled());
    // The reference point is shown by default, so its entry starts checked.
    ASSERT_TRUE(entry(menu.get(), QStringLiteral("Опорная &точка"))->isChecked());
    entry(menu.get(), QStringLiteral("Опорная &точка"))->trigger();
    EXPECT_FALSE(box.RefPointVisible);
    entry(menu.get(), QStringLiteral("Прозрачность &выше"))->trigger();
    // One step of 5 up from 0.
    EXPECT_EQ(box.Transparency, 5);
    entry(menu.get(), QStringLiteral("Зафиксировать &положение"))->trigger();
    EXPECT_FALSE(box.box().EnabledMove);
    entry(menu.get(), QStringLiteral("&Скрыть блок"))->trigger();
    EXPECT_FALSE(box.visible());

    ASSERT_TRUE(box.openFile(picture("a.png", "PNG")));
    picture("b.png", "PNG");
    // b.png exists by now, so opening it gives a group of two files.
    ASSERT_TRUE(box.openFile(dir / "b.png"));
    std::unique_ptr<QMenu> again(buildImageBoxMenu(box, &parent));
    QMenu* group = entry(again.get(), QStringLiteral("Г&руппа"))->menu();
    ASSERT_TRUE(group->isEnabled());
    ASSERT_EQ(group->actions().size(), 2);
    // Each entry is an accelerated number, the full path and four trailing spaces. The current
    // file's entry is checked.
    EXPECT_EQ(group->actions()[1]->text(),
              QStringLiteral("&2 %1    ").arg(QString::fromStdString((dir / "b.png").string())));
    EXPECT_TRUE(group->actions()[1]->isChecked());
    // Triggering the first entry switches the box to index 0.
    group->actions()[0]->trigger();
    EXPECT_EQ(box.group().current(), 0u);
}

} // namespace
} // namespace harvik::gui::chart
