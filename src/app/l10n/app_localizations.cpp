#include "l10n/app_localizations.h"

#include <QHash>

QString AppLocalizations::journalTicketReminderBody(const QString& title, const QString& category,
                                                    const QString& when,
                                                    const QString& date) const {
    return QStringLiteral("%1 (%2) — %3 · %4").arg(title, category, when, date);
}

QString AppLocalizationsEn::appUpdatesAvailableTitle() const {
    return QStringLiteral("Update available");
}
QString AppLocalizationsEn::appUpdatesDownload() const {
    return QStringLiteral("Download");
}
QString AppLocalizationsEn::appUpdatesCancelDownload() const {
    return QStringLiteral("Cancel");
}
QString AppLocalizationsEn::appUpdatesInstallNow() const {
    return QStringLiteral("Install now");
}
QString AppLocalizationsEn::appUpdatesRestartNow() const {
    return QStringLiteral("Restart to update");
}
QString AppLocalizationsEn::appUpdatesOpenDownloads() const {
    return QStringLiteral("Open downloads page");
}
QString AppLocalizationsEn::appUpdatesRollbackTitle() const {
    return QStringLiteral("Previous version");
}
QString AppLocalizationsEn::appUpdatesAndroidRollbackOpenApk() const {
    return QStringLiteral("Open downloaded APK");
}
QString AppLocalizationsEn::journalTicketReminderTitle() const {
    return QStringLiteral("Upcoming ticket");
}
QString AppLocalizationsEn::journalUntitled() const {
    return QStringLiteral("Untitled");
}

QString AppLocalizationsHu::appUpdatesAvailableTitle() const {
    return QStringLiteral("Frissítés elérhető");
}
QString AppLocalizationsHu::appUpdatesDownload() const {
    return QStringLiteral("Letöltés");
}
QString AppLocalizationsHu::appUpdatesCancelDownload() const {
    return QStringLiteral("Mégse");
}
QString AppLocalizationsHu::appUpdatesInstallNow() const {
    return QStringLiteral("Telepítés most");
}
QString AppLocalizationsHu::appUpdatesRestartNow() const {
    return QStringLiteral("Újraindítás a frissítéshez");
}
QString AppLocalizationsHu::appUpdatesOpenDownloads() const {
    return QStringLiteral("Letöltések oldal megnyitása");
}
QString AppLocalizationsHu::appUpdatesRollbackTitle() const {
    return QStringLiteral("Előző verzió");
}
QString AppLocalizationsHu::appUpdatesAndroidRollbackOpenApk() const {
    return QStringLiteral("Letöltött APK megnyitása");
}
QString AppLocalizationsHu::journalTicketReminderTitle() const {
    return QStringLiteral("Közelgő jegy");
}
QString AppLocalizationsHu::journalUntitled() const {
    return QStringLiteral("Névtelen");
}

QString canonicalLanguageCode(const QString& locale) {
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
    QString code = locale.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
    code = code.toLower();
    return deprecated.value(code, code);
}

bool isSupportedLocale(const QString& locale) {
    const QString code = canonicalLanguageCode(locale);
    return code == QLatin1String("en") || code == QLatin1String("hu");
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QString& locale) {
    const QString code = canonicalLanguageCode(locale);
    if (code == QLatin1String("en")) return std::make_unique<AppLocalizationsEn>();
    if (code == QLatin1String("hu")) return std::make_unique<AppLocalizationsHu>();
    throw UnsupportedLocaleError(
        QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\".")
            .arg(locale)
            .toStdString());
}
