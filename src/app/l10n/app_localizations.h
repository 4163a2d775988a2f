#pragma once
// The client's texts in English and Hungarian. Texts are TextPairs declared
// beside the code that shows them; `text()` is the one accessor that picks the
// active language's side. A few texts used outside any screen (notifications,
// reminders) are named members here.

#include "l10n/text_pair.h"

#include <QString>

#include <memory>
#include <stdexcept>

class AppLocalizations {
public:
    explicit AppLocalizations(QString localeName) : m_localeName(std::move(localeName)) {}
    virtual ~AppLocalizations() = default;

    // The locale's name for date patterns and plural rules: "en" or "hu".
    const QString& localeName() const { return m_localeName; }

    // The text in this localisation's language.
    virtual QString text(const TextPair& pair) const = 0;

    QString todayLabel() const;
    QString yesterdayLabel() const;
    QString appUpdatesAvailableTitle() const;
    QString appUpdatesDownload() const;
    QString appUpdatesCancelDownload() const;
    QString appUpdatesInstallNow() const;
    QString appUpdatesRestartNow() const;
    QString appUpdatesOpenDownloads() const;
    QString appUpdatesRollbackTitle() const;
    QString appUpdatesAndroidRollbackOpenApk() const;
    QString journalTicketReminderTitle() const;
    QString journalUntitled() const;
    QString journalTicketReminderBody(const QString& title, const QString& category,
                                      const QString& when, const QString& date) const;

private:
    QString m_localeName;
};

class AppLocalizationsEn final : public AppLocalizations {
public:
    AppLocalizationsEn() : AppLocalizations(QStringLiteral("en")) {}
    QString text(const TextPair& pair) const override { return pair.en(); }
};

class AppLocalizationsHu final : public AppLocalizations {
public:
    AppLocalizationsHu() : AppLocalizations(QStringLiteral("hu")) {}
    QString text(const TextPair& pair) const override { return pair.hu(); }
};

using LocalizationsPtr = std::shared_ptr<const AppLocalizations>;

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
