/*
 * Registers substitute families for font names the program's settings may use, and makes the
 * program's sans-serif families at 9 points the application-wide default font. Each substitution
 * lists two installed families, tried in order.
 */
#include "gui/fonts/app_fonts.h"

#include <QGuiApplication>

namespace harvik::gui {
namespace {

constexpr double kApplicationPointSize = 9;

struct Substitution {
    const char* family;
    const char* installed; // a family of the same widths
    const char* fallback;
};

// Liberation's families are metric-compatible with the ones named here; DejaVu is always there.
constexpr Substitution kSubstitutions[] = {
    {"Arial", "Liberation Sans", "DejaVu Sans"},
    {"Helvetica", "Liberation Sans", "DejaVu Sans"},
    {"MS Sans Serif", "Liberation Sans", "DejaVu Sans"},
    {"Microsoft Sans Serif", "Liberation Sans", "DejaVu Sans"},
    {"Tahoma", "DejaVu Sans", "Liberation Sans"},
    {"Verdana", "DejaVu Sans", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif", "DejaVu Serif"},
    {"Courier New", "Liberation Mono", "DejaVu Sans Mono"},
    {"Lucida Console", "Liberation Mono", "DejaVu Sans Mono"},
};

} // namespace

QStringList sansFamilies() {
    return {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
}

QFont sansFont(double pointSize) {
    QFont font;
    // An ordered family list: when the first family is absent, the next one is used.
    font.setFamilies(sansFamilies());
    font.setPointSizeF(pointSize);
    return font;
}

void useProgramFonts() {
    for (const Substitution& s : kSubstitutions)
        QFont::insertSubstitutions(
            QString::fromLatin1(s.family),
            {QString::fromLatin1(s.installed), QString::fromLatin1(s.fallback)});
    QGuiApplication::setFont(sansFont(kApplicationPointSize));
}

} // namespace harvik::gui
