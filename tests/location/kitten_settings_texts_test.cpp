// The snooze line of the cats' settings: "Not snoozed", or the end in local
// time to the millisecond, in both languages.
#include "l10n/app_localizations.h"
#include "screens/location/settings_kitten_screen.h"

#include <gtest/gtest.h>

TEST(KittenSettingsTextsTest, SnoozeSubtitle) {
    const AppLocalizationsEn en;
    const AppLocalizationsHu hu;
    EXPECT_EQ(kittenSnoozeSubtitle(en, std::nullopt), "Not snoozed");
    EXPECT_EQ(kittenSnoozeSubtitle(hu, std::nullopt), "Nincs szundikálva");
    EXPECT_EQ(kittenSnoozeSubtitle(en, QDateTime()), "Not snoozed") << "an unreadable time";
    const QDateTime local(QDate(2025, 1, 31), QTime(18, 5), Qt::LocalTime);
    EXPECT_EQ(kittenSnoozeSubtitle(en, local.toUTC()), "Until 2025-01-31 18:05:00.000");
    EXPECT_EQ(kittenSnoozeSubtitle(hu, local.addMSecs(7).toUTC()),
              "Eddig: 2025-01-31 18:05:00.007");
}
