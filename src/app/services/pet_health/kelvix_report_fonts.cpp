#include "services/pet_health/kelvix_report_fonts.h"

#include <QFontDatabase>
#include <QLoggingCategory>
#include <QStringList>

#include <mutex>

Q_LOGGING_CATEGORY(lcReportFonts, "quillo.pet_health.fonts")

QString kelvixReportFontFamily() {
    static std::once_flag once;
    static QString family;
    std::call_once(once, [] {
        for (const char* face :
             {":/report-fonts/FreeSans.ttf", ":/report-fonts/FreeSansBold.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(face));
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (id < 0 || families.isEmpty()) {
                qCWarning(lcReportFonts) << "The bundled face" << face << "does not load";
                continue;
            }
            if (family.isEmpty()) family = families.first();
        }
        // Without the bundled faces the report still comes out, in the
        // machine's sans-serif.
        if (family.isEmpty()) family = QStringLiteral("Sans Serif");
    });
    return family;
}

QFont kelvixReportFont(double points, bool bold) {
    QFont font(kelvixReportFontFamily());
    font.setPointSizeF(points);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setHintingPreference(QFont::PreferNoHinting);
    // No ligatures: "fi" stays two letters, so the report's text is found
    // and copied as it was written.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
    return font;
}
