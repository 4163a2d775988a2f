#pragma once
// The client's texts in English and Hungarian. A few texts are members here;
// most screens choose between an English and a Hungarian literal at the place
// of use, asking `isHungarian()`.

#include <QString>

#include <memory>
#include <stdexcept>

class AppLocalizations {
public:
    explicit AppLocalizations(QString localeName) : m_localeName(std::move(localeName)) {}
    virtual ~AppLocalizations() = default;

    const QString& localeName() const { return m_localeName; }
    bool isHungarian() const { return m_localeName == QLatin1String("hu"); }

    // The literal pair chosen at its place of use.
    QString pick(const QString& english, const QString& hungarian) const {
        return isHungarian() ? hungarian : english;
    }
    QString todayLabel() const { return pick(QStringLiteral("Today"), QStringLiteral("Ma")); }
    QString yesterdayLabel() const {
        return pick(QStringLiteral("Yesterday"), QStringLiteral("Tegnap"));
    }

    virtual QString appUpdatesAvailableTitle() const = 0;
    virtual QString appUpdatesDownload() const = 0;
    virtual QString appUpdatesCancelDownload() const = 0;
    virtual QString appUpdatesInstallNow() const = 0;
    virtual QString appUpdatesRestartNow() const = 0;
    virtual QString appUpdatesOpenDownloads() const = 0;
    virtual QString appUpdatesRollbackTitle() const = 0;
    virtual QString appUpdatesAndroidRollbackOpenApk() const = 0;
    virtual QString journalTicketReminderTitle() const = 0;
    virtual QString journalUntitled() const = 0;
    QString journalTicketReminderBody(const QString& title, const QString& category,
                                      const QString& when, const QString& date) const;

private:
    QString m_localeName;
};

class AppLocalizationsEn final : public AppLocalizations {
public:
    AppLocalizationsEn() : AppLocalizations(QStringLiteral("en")) {}
    QString appUpdatesAvailableTitle() const override;
    QString appUpdatesDownload() const override;
    QString appUpdatesCancelDownload() const override;
    QString appUpdatesInstallNow() const override;
    QString appUpdatesRestartNow() const override;
    QString appUpdatesOpenDownloads() const override;
    QString appUpdatesRollbackTitle() const override;
    QString appUpdatesAndroidRollbackOpenApk() const override;
    QString journalTicketReminderTitle() const override;
    QString journalUntitled() const override;
};

class AppLocalizationsHu final : public AppLocalizations {
public:
    AppLocalizationsHu() : AppLocalizations(QStringLiteral("hu")) {}
    QString appUpdatesAvailableTitle() const override;
    QString appUpdatesDownload() const override;
    QString appUpdatesCancelDownload() const override;
    QString appUpdatesInstallNow() const override;
    QString appUpdatesRestartNow() const override;
    QString appUpdatesOpenDownloads() const override;
    QString appUpdatesRollbackTitle() const override;
    QString appUpdatesAndroidRollbackOpenApk() const override;
    QString journalTicketReminderTitle() const override;
    QString journalUntitled() const override;
};

class UnsupportedLocaleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces deprecated language codes ("iw" -> "he", ...) and keeps only the
// language part of a locale name such as "hu_HU" or "en-US".
QString canonicalLanguageCode(const QString& locale);

bool isSupportedLocale(const QString& locale);

// The texts for the locale's language; throws UnsupportedLocaleError for any
// language other than English and Hungarian.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QString& locale);
