#pragma once
// A per-cylinder bar chart: a title, one bar per cylinder labelled with its number, the values
// written over the bars on request, the lowest bar highlighted (none when all are equal). Both
// cylinder windows use it.

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace harvik::gui {

struct CylinderBar {
    int cylinder = 0;
    double value = 0;
};

class CylinderBarChart : public QWidget {
    Q_OBJECT
public:
    explicit CylinderBarChart(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    const QString& title() const { return title_; }
    // No bars: the chart shows only its title.
    void setBars(std::vector<CylinderBar> bars);
    void clear() { setBars({}); }
    const std::vector<CylinderBar>& bars() const { return bars_; }
    void setValuesShown(bool shown);
    void setBold(bool bold);
    // Decimals of the value texts.
    void setDecimals(int decimals);

    // The index of the lowest bar; none without bars or when all are equal.
    std::optional<std::size_t> lowest() const;
    QString valueText(std::size_t index) const;

    QSize minimumSizeHint() const override { return {160, 120}; }
    QSize sizeHint() const override { return {260, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    std::vector<CylinderBar> bars_;
    bool valuesShown_ = true;
    bool bold_ = false;
    int decimals_ = 1;
};

} // namespace harvik::gui
