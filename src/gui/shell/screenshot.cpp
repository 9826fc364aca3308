/*
 * Saves a grabbed picture of a widget as a time-stamped, palette-reduced PNG in a given folder,
 * and asks the session's file manager over D-Bus to point at a saved file. The two functions share
 * no state; revealInFileManager takes any path, such as the one saveScreenshot returns.
 */
#include "gui/shell/screenshot.h"

#include "app/time_stamped_name.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QImage>
#include <QImageWriter>
#include <QUrl>
#include <QWidget>

#include <ctime>

namespace harvik::gui {

Result<std::filesystem::path> saveScreenshot(QWidget* window, const std::filesystem::path& folder,
                                             const QString& title) {
    std::error_code ec;
    // The error_code overload turns a failure into a returned Error instead of an exception; a
    // folder that already exists is not an error.
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return Error::file("Не удалось создать папку " + folder.string() + ": " + ec.message());

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own tm rather than a shared static buffer, so the name comes
    // from local time without a data race.
    localtime_r(&now, &local);
    const auto path = folder / app::timeStampedName(title.toStdString(), local, ".png");

    // Indexed8 caps the palette at 256 colours; DiffuseDither spreads the colour error over nearby
    // pixels instead of leaving flat bands.
    const QImage picture = window->grab().toImage().convertToFormat(
        QImage::Format_Indexed8, Qt::AutoColor | Qt::DiffuseDither);
    QImageWriter writer(QString::fromStdString(path.string()), "png");
    writer.setQuality(0); // PNG: quality 0 is the strongest compression
    if (!writer.write(picture))
        return Error::file("Не удалось сохранить снимок " + path.string() + ": " +
                           writer.errorString().toStdString());
    return path;
}

void revealInFileManager(const std::filesystem::path& file) {
    const QString uri = QUrl::fromLocalFile(QString::fromStdString(file.string())).toString();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id; the empty string sends no startup id.
    call << QStringList{uri} << QString();
    // Blocks for up to 3000 ms. Any error reply or timeout opens the containing folder instead,
    // and the result of that fallback is not checked.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        QDesktopServices::openUrl(
            QUrl::fromLocalFile(QString::fromStdString(file.parent_path().string())));
    }
}

} // namespace harvik::gui
