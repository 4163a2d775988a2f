/*
 * Serves fixed texts in English and Hungarian and builds the localisation object for a locale
 * name. The label and title members hand a TextPair to the virtual text(), so the subclass chosen
 * by lookupAppLocalizations decides the language. Both the support check and the lookup compare
 * the code from canonicalLanguageCode, so they accept the same locale names.
 */
#include "l10n/app_localizations.h"

#include <QHash>

namespace {
// TextPair decodes these literals with fromUtf8, so accented letters must be compiled as UTF-8.
// Constructing a pair also enrols it in TextPair::all().
const TextPair kTodayLabel{"Today", "Ma"};
const TextPair kYesterdayLabel{"Yesterday", "Tegnap"};
const TextPair kAppUpdatesAvailableTitle{"Update available", "Frissítés elérhető"};
const TextPair kAppUpdatesDownload{"Download", "Letöltés"};
const TextPair kAppUpdatesCancelDownload{"Cancel", "Mégse"};
const TextPair kAppUpdatesInstallNow{"Install now", "Telepítés most"};
const TextPair kAppUpdatesRestartNow{"Restart to update", "Újraindítás a frissítéshez"};
const TextPair kAppUpdatesOpenDownloads{"Open downloads page", "Letöltések oldal megnyitása"};
const TextPair kAppUpdatesRollbackTitle{"Previous version", "Előző verzió"};
const TextPair kAppUpdatesAndroidRollbackOpenApk{"Open downloaded APK", "Letöltött APK megnyitása"};
const TextPair kJournalTicketReminderTitle{"Upcoming ticket", "Közelgő jegy"};
const TextPair kJournalUntitled{"Untitled", "Névtelen"};
}  // namespace

QString AppLocalizations::todayLabel() const {
    return text(kTodayLabel);
}
QString AppLocalizations::yesterdayLabel() const {
    return text(kYesterdayLabel);
}
QString AppLocalizations::appUpdatesAvailableTitle() const {
    return text(kAppUpdatesAvailableTitle);
}
QString AppLocalizations::appUpdatesDownload() const {
    return text(kAppUpdatesDownload);
}
QString AppLocalizations::appUpdatesCancelDownload() const {
    return text(kAppUpdatesCancelDownload);
}
QString AppLocalizations::appUpdatesInstallNow() const {
    return text(kAppUpdatesInstallNow);
}
QString AppLocalizations::appUpdatesRestartNow() const {
    return text(kAppUpdatesRestartNow);
}
QString AppLocalizations::appUpdatesOpenDownloads() const {
    return text(kAppUpdatesOpenDownloads);
}
QString AppLocalizations::appUpdatesRollbackTitle() const {
    return text(kAppUpdatesRollbackTitle);
}
QString AppLocalizations::appUpdatesAndroidRollbackOpenApk() const {
    return text(kAppUpdatesAndroidRollbackOpenApk);
}
QString AppLocalizations::journalTicketReminderTitle() const {
    return text(kJournalTicketReminderTitle);
}
QString AppLocalizations::journalUntitled() const {
    return text(kJournalUntitled);
}

// The pattern is the same in both languages, so the caller passes parts that are already
// localised: "Concert", "Music", "Tomorrow", "5 May" give "Concert (Music) — Tomorrow · 5 May".
QString AppLocalizations::journalTicketReminderBody(const QString& title, const QString& category,
                                                    const QString& when,
                                                    const QString& date) const {
    // One arg() call with four strings fills all markers in a single pass, so a title containing
    // "%2" stays as typed. Chained calls would replace it.
    return QStringLiteral("%1 (%2) — %3 · %4").arg(title, category, when, date);
}

QString canonicalLanguageCode(const QString& locale) {
    // Keys must be lower case, since the lookup happens after toLower().
    static const QHash<QString, QString> deprecated = {
        {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")},
        {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
        {QStringLiteral("aam"), QStringLiteral("aas")},
        {QStringLiteral("adp"), QStringLiteral("dz")},
        {QStringLiteral("tl"), QStringLiteral("fil")},
    };
    // Cuts at the first underscore, then at the first hyphen: "iw_IL" becomes "iw" and "en-US"
    // becomes "en".
    QString code = locale.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
    code = code.toLower();
    // A code that is not in the table is returned unchanged, so "iw" gives "he" and "hu" stays
    // "hu".
    return deprecated.value(code, code);
}

// Keep this list in step with the branches of lookupAppLocalizations, which throws for anything
// else.
bool isSupportedLocale(const QString& locale) {
    const QString code = canonicalLanguageCode(locale);
    return code == QLatin1String("en") || code == QLatin1String("hu");
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QString& locale) {
    const QString code = canonicalLanguageCode(locale);
    if (code == QLatin1String("en")) return std::make_unique<AppLocalizationsEn>();
    if (code == QLatin1String("hu")) return std::make_unique<AppLocalizationsHu>();
    // Reports the locale as the caller passed it, not the shortened code.
    throw UnsupportedLocaleError(
        QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\".")
            .arg(locale)
            .toStdString());
}
