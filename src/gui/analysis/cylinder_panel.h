#pragma once
// The cylinder panel of both cylinder windows: a check box per cylinder number (1-12) in the
// cylinder's colour, deciding whether its lines are drawn; kept as CylinderVisible0-11.

#include "util/ini_file.h"

#include <QWidget>

#include <array>

class QCheckBox;

namespace harvik::gui {

class CylinderPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr std::size_t kCylinders = 12;
    explicit CylinderPanel(QWidget* parent = nullptr);

    bool shown(int cylinder) const;
    QCheckBox& check(int cylinder);
    // Only the boxes of cylinders 1 ... count stay visible.
    void setCount(int count);

    void load(const IniFile& ini, std::string_view section);
    void save(IniFile& ini, std::string_view section) const;

signals:
    void changed();

private:
    std::array<QCheckBox*, kCylinders> checks_{};
};

} // namespace harvik::gui
