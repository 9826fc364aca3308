#pragma once
// "О программе Harvik": the program's version and release, and the attached device's fields.

#include <QDialog>

#include <utility>
#include <vector>

namespace harvik::gui {

inline constexpr const char* kProgramVersion = "0.2.1.0 beta";
inline constexpr const char* kProgramRelease = "27.06.12 12:00";

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(const std::vector<std::pair<QString, QString>>& deviceFields, QWidget* parent);
};

} // namespace harvik::gui
