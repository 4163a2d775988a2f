// The journal reaches a person before its own screens: a ticket made on
// another device of the same identity arrives through the sync and shows on
// the home's ticket card, in both languages.

#include "core/journal/journal_home_ticket.h"
#include "e2e/device_key_store.h"
#include "journey.h"
#include "models/journal_models.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace {

class JournalJourney : public Journey, public ::testing::WithParamInterface<const char*> {};

}  // namespace

TEST_P(JournalJourney, ATicketMadeOnAnotherDeviceShowsOnTheHomeCard) {
    const QString language = QString::fromLatin1(GetParam());
    startApp(language);
    signIn(QString::fromLatin1(demo::kAdminEmail));
    // The client's first sync leaves its wrapped vault key on the server.
    ASSERT_TRUE(waitFor([&] {
        return server()
            .control("journal-dump", {{"userId", demo::kAdminId}})
            .value("vault")
            .isObject();
    }));
    EXPECT_FALSE(find(QStringLiteral("homeUpcomingTicketCard")));

    // The other device holds the same identity (linked), so it seals with the
    // same vault key.
    const QByteArray seed = container().read(deviceKeyStoreProvider).exportIdentitySeed();
    const qint64 departs = QDateTime::currentMSecsSinceEpoch() + 2 * 60 * 60 * 1000;
    server().control("journal-seal", {{"userId", demo::kAdminId},
                                      {"identitySeed", QString::fromLatin1(seed.toBase64())},
                                      {"item", QJsonObject{{"clientId", newJournalLocalId()},
                                                           {"kind", "ticket"},
                                                           {"title", "Night train to Vienna"},
                                                           {"ticketCategory", "train"},
                                                           {"ticketDateMs", departs}}}});
    ASSERT_TRUE(
        waitForText(QStringLiteral("Night train to Vienna"), QStringLiteral("ticketTitle")));
    EXPECT_TRUE(waitForText(formatTicketDate(departs), QStringLiteral("ticketDate")));
    EXPECT_TRUE(waitForText(
        language == QLatin1String("hu") ? QStringLiteral("Vonat") : QStringLiteral("Train"),
        QStringLiteral("ticketDetail")));
    screenshot(QStringLiteral("journal_ticket_from_another_device_%1.png").arg(language));
    // The server got nothing it could read.
    const QJsonObject stored = server().control("journal-dump", {{"userId", demo::kAdminId}});
    for (const QJsonValue& row : stored.value("items").toArray())
        EXPECT_FALSE(row.toObject().value("ciphertext").toString().contains("Night"));
}

INSTANTIATE_TEST_SUITE_P(Languages, JournalJourney, ::testing::Values("en", "hu"),
                         [](const auto& info) { return std::string(info.param); });
