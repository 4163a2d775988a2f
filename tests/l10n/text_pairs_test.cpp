#include "core/shell/localizations.h"
#include "l10n/app_localizations.h"
#include "l10n/text_pair.h"

#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The highest %n a text fills in; both languages must take the same arguments.
int highestArgument(const QString& text) {
    static const QRegularExpression argument(QStringLiteral("%(\\d+)"));
    int highest = 0;
    for (const auto& match : argument.globalMatch(text))
        highest = std::max(highest, match.captured(1).toInt());
    return highest;
}

}  // namespace

TEST(TextPairs, EveryTextHasItsHungarian) {
    const QList<const TextPair*> all = TextPair::all();
    // The walk sees the texts of every feature in the library, not only this file's.
    QSet<QString> english;
    for (const TextPair* pair : all) english.insert(pair->en());
    for (const char* expected : {"Sign in", "Settings", "Not now", "Language", "Untitled"})
        EXPECT_TRUE(english.contains(QString::fromUtf8(expected))) << expected;

    for (const TextPair* pair : all) {
        const std::string where = pair->where().toStdString();
        EXPECT_FALSE(pair->en().trimmed().isEmpty()) << "empty English text at " << where;
        if (pair->isEnglishOnly()) continue;
        EXPECT_FALSE(pair->hu().trimmed().isEmpty()) << "no Hungarian text at " << where;
        // The same words in both usually mean the Hungarian was never written;
        // a text meant to stay English says so with englishOnly.
        EXPECT_NE(pair->hu(), pair->en()) << "Hungarian text equals the English one at " << where
                                          << ": " << pair->en().toStdString();
        EXPECT_EQ(highestArgument(pair->hu()), highestArgument(pair->en()))
            << "the languages fill in different arguments at " << where;
    }
}

TEST(TextPairs, EachLanguageReadsItsOwnSide) {
    const TextPair pair{"Close", "Bezárás"};
    const TextPair englishOnly = TextPair::englishOnly("Brontel");
    const auto en = lookupAppLocalizations(QStringLiteral("en_GB"));
    const auto hu = lookupAppLocalizations(QStringLiteral("hu-HU"));
    EXPECT_EQ(en->text(pair), "Close");
    EXPECT_EQ(hu->text(pair), QString::fromUtf8("Bezárás"));
    EXPECT_EQ(hu->text(englishOnly), "Brontel");
    EXPECT_TRUE(TextPair::all().contains(&pair));
}

TEST(TextPairs, APairLeavesTheCatalogueWithItsScope) {
    const TextPair* address = nullptr;
    {
        const TextPair local{"Soon gone", "Hamarosan eltűnik"};
        address = &local;
        EXPECT_TRUE(TextPair::all().contains(address));
    }
    EXPECT_FALSE(TextPair::all().contains(address));
}

TEST(Localizations, ASwitchIsOneChangeAndTheSameLocaleNone) {
    LocalizationsNotifier l10n(QStringLiteral("en"));
    QSignalSpy changes(&l10n, &NotifierBase::changed);
    l10n.setLocale(QStringLiteral("en_US"));
    EXPECT_EQ(changes.count(), 0);
    l10n.setLocale(QStringLiteral("hu"));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(l10n.texts().localeName(), "hu");
    EXPECT_EQ(l10n.texts().todayLabel(), "Ma");
    // Only English and Hungarian exist; another language is refused, the texts stay.
    EXPECT_THROW(l10n.setLocale(QStringLiteral("de")), UnsupportedLocaleError);
    EXPECT_EQ(l10n.texts().localeName(), "hu");
}
