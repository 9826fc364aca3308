#pragma once
// The settings panel both cylinder windows start with: the analysed channel, the sync channel,
// the firing order, the ignition advance, the sync cylinder, the selection-only (O) and
// manual-cycle (M) toggles and the "Анализ" button (F9). A window adds its own rows below.

#include "gui/analysis/analysis_controls.h"
#include "gui/analysis/analysis_source.h"

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace harvik::gui {

struct SettingsPanelTexts {
    QString channelLabel; // "ДПКВ:"
    QString channelHint;
    QString channelKey; // its INI key: cbChCps or cbChSig
    QString analyseHint;
    double largestAdvance = 180;
};

class CylinderSettingsPanel : public QWidget {
    Q_OBJECT
public:
    // keys: the window's keys, which F9, O and M join.
    CylinderSettingsPanel(const SettingsPanelTexts& texts, WindowKeys& keys,
                          QWidget* parent = nullptr);

    QComboBox& channel() { return *channel_; }
    QComboBox& order() { return *order_; }
    QDoubleSpinBox& advance() { return *advance_; }
    QSpinBox& syncCylinder() { return *syncCylinder_; }
    QToolButton& selectionOnly() { return *selectionOnly_; }
    QToolButton& manualCycle() { return *manualCycle_; }
    QPushButton& analyseButton() { return *analyse_; }
    QLabel& orderLabel() { return *orderLabel_; }
    QFormLayout& form() { return *form_; }

    int channelIndex() const;
    std::optional<std::vector<std::uint8_t>> firingOrder() const;
    // Frames the controls whose value cannot be used, bounds the sync cylinder by the order,
    // disables the sync box with the manual cycle; captions from the recording.
    void revalidate(const SourceFacts& facts);
    // The firing-order caption in red while the cylinders are not identified.
    void setUnidentified(bool unidentified);

    void load(const IniFile& ini, std::string_view section);
    void save(IniFile& ini, std::string_view section) const;

signals:
    void analyseRequested();
    void changed();

private:
    NamedButtons checks() const;

    QString channelKey_;
    QFormLayout* form_ = nullptr;
    QComboBox* channel_ = nullptr;
    QComboBox* sync_ = nullptr;
    QComboBox* order_ = nullptr;
    QLabel* orderLabel_ = nullptr;
    QDoubleSpinBox* advance_ = nullptr;
    QSpinBox* syncCylinder_ = nullptr;
    QToolButton* selectionOnly_ = nullptr;
    QToolButton* manualCycle_ = nullptr;
    QPushButton* analyse_ = nullptr;
};

} // namespace harvik::gui
