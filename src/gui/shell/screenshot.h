#pragma once
// Screenshots of a panel's window: reduced to at most 256 colours and stored as PNG with the
// strongest compression.

#include "util/result.h"

#include <QString>

#include <filesystem>

class QWidget;

namespace harvik::gui {

// Saves the window's picture under folder (created when missing) and returns the file's path.
Result<std::filesystem::path> saveScreenshot(QWidget* window, const std::filesystem::path& folder,
                                             const QString& title);

// Asks the desktop's file manager to show the file selected; falls back to opening its folder.
void revealInFileManager(const std::filesystem::path& file);

} // namespace harvik::gui
