// The journal as a person reaches it, in both languages: a ticket made on
// another device of the same identity arrives through the sync and shows on
// the home's ticket card, which opens its preview; the rail's Notes entry
// with its sections and a note saved while typing; a card's menu by right
// click and by long press; a ticket's reminder clicked on the desktop opens
// its preview; the settings page whose switches change the notes screen at
// once; the phone shown large over the blurred notes, closed, shown again and
// left open as the client quits.

#include "core/journal/journal_home_ticket.h"
#include "core/prefs/journal_prefs.h"
#include "e2e/device_key_store.h"
#include "journey.h"
#include "models/journal_models.h"
#include "platform/recording_notification_layer.h"
#include "services/journal/journal_notifier.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cstdlib>

namespace {

class JournalJourney : public Journey, public ::testing::WithParamInterface<const char*> {
protected:
    // The client's first sync leaves its wrapped vault key on the server.
    bool vaultOnServer() {
        return waitFor([&] {
            return server()
                .control("journal-dump", {{"userId", demo::kAdminId}})
                .value("vault")
                .isObject();
        });
    }
    // A ticket made on another device of the same identity (linked), which
    // seals with the same vault key; its id.
    QString ticketFromAnotherDevice(const QString& title, const QString& category, qint64 when) {
        const QByteArray seed = container().read(deviceKeyStoreProvider).exportIdentitySeed();
        const QString id = newJournalLocalId();
        server().control("journal-seal", {{"userId", demo::kAdminId},
                                          {"identitySeed", QString::fromLatin1(seed.toBase64())},
                                          {"item", QJsonObject{{"clientId", id},
                                                               {"kind", "ticket"},
                                                               {"title", title},
                                                               {"ticketCategory", category},
                                                               {"ticketDateMs", when}}}});
        return id;
    }
    // The desktop's notifications: this X server has no notification
    // server, so they are recorded and clicked here as a person clicks them.
    void prepareContainer(ProviderContainer& container) override {
        notifications = &static_cast<RecordingNotificationLayer&>(container.overrideWith(
            notificationLayerProvider,
            std::unique_ptr<NotificationLayer>(std::make_unique<RecordingNotificationLayer>())));
    }
    RecordingNotificationLayer* notifications = nullptr;
};

// The strongest step in grey between two neighbouring pixels of `area`: a
// sharp text shows steps of a hundred and more, a blurred one a few.
int sharpestStep(const QImage& picture, const QRect& area) {
    const QImage image = picture.convertToFormat(QImage::Format_Grayscale8);
    const QRect inside = area & image.rect().adjusted(0, 0, -1, -1);
    int sharpest = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = inside.left(); x < inside.right(); ++x)
            sharpest = std::max(sharpest, std::abs(int(line[x + 1]) - int(line[x])));
    }
    return sharpest;
}

}  // namespace

TEST_P(JournalJourney, ATicketMadeOnAnotherDeviceShowsOnTheHomeCard) {
    const QString language = QString::fromLatin1(GetParam());
    startApp(language);
    signIn(QString::fromLatin1(demo::kAdminEmail));
    ASSERT_TRUE(vaultOnServer());
    EXPECT_FALSE(find(QStringLiteral("homeUpcomingTicketCard")));
    const qint64 departs = QDateTime::currentMSecsSinceEpoch() + 2 * 60 * 60 * 1000;
    ticketFromAnotherDevice(QStringLiteral("Night train to Vienna"), QStringLiteral("train"),
                            departs);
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

TEST_P(JournalJourney, NotesFromTheRailSectionsANewNoteSavedAsTypedAndBack) {
    const QString language = QString::fromLatin1(GetParam());
    const bool hu = language == QLatin1String("hu");
    startApp(language);
    signIn(QString::fromLatin1(demo::kAdminEmail));
    click(QStringLiteral("railEntry___notes__"));
    ASSERT_TRUE(waitShown(QStringLiteral("notesGrid")));
    EXPECT_TRUE(waitForText(
        hu ? QString::fromUtf8("Jegyzetek \u00E9s t\u00F6bb") : QStringLiteral("Notes and more"),
        QStringLiteral("notesTitle")));
    click(QStringLiteral("notesSection1"));
    EXPECT_TRUE(waitShown(QStringLiteral("checklistsList")));
    click(QStringLiteral("notesSection2"));
    EXPECT_TRUE(waitShown(QStringLiteral("ticketsList")));
    screenshot(QStringLiteral("journal_journey_tickets_%1.png").arg(language));
    click(QStringLiteral("notesSection0"));
    ASSERT_TRUE(waitShown(QStringLiteral("notesGrid")));

    click(QStringLiteral("notesAdd"));
    ASSERT_TRUE(waitShown(QStringLiteral("noteBodyField")));
    click(QStringLiteral("noteBodyField"));
    type(QStringLiteral("Milk and bread"));
    screenshot(QStringLiteral("journal_journey_note_writing_%1.png").arg(language));
    // Saved while typing: the note is in the journal before the editor closes.
    ASSERT_TRUE(waitFor([&] {
        const auto& state = container().read(journalProvider).state();
        if (!state.value) return false;
        for (const JournalItem& item : state.value->items)
            if (item.body == QLatin1String("Milk and bread")) return true;
        return false;
    }));
    click(QStringLiteral("journalEditorBack"));
    EXPECT_TRUE(waitForText(QStringLiteral("Milk and bread"), QStringLiteral("noteCardTitle")));
    screenshot(QStringLiteral("journal_journey_notes_%1.png").arg(language));
}

TEST_P(JournalJourney, TheHomeTicketCardOpensThePreviewAndTheEditor) {
    const QString language = QString::fromLatin1(GetParam());
    startApp(language);
    signIn(QString::fromLatin1(demo::kAdminEmail));
    ASSERT_TRUE(vaultOnServer());
    const qint64 departs = QDateTime::currentMSecsSinceEpoch() + 2 * 60 * 60 * 1000;
    ticketFromAnotherDevice(QStringLiteral("Ferry to Hvar"), QStringLiteral("ferry"), departs);
    ASSERT_TRUE(waitForText(QStringLiteral("Ferry to Hvar"), QStringLiteral("ticketTitle")));
    click(QStringLiteral("homeUpcomingTicketCard"));
    ASSERT_TRUE(waitShown(QStringLiteral("journalTicketPreview")));
    EXPECT_TRUE(waitForText(QStringLiteral("Ferry to Hvar"), QStringLiteral("ticketPreviewName")));
    EXPECT_TRUE(waitForText(formatTicketDate(departs), QStringLiteral("ticketPreviewDate")));
    screenshot(QStringLiteral("journal_journey_preview_%1.png").arg(language));
    click(QStringLiteral("ticketPreviewOpen"));
    ASSERT_TRUE(waitShown(QStringLiteral("journalTicketEditor")));
    EXPECT_TRUE(waitForText(formatTicketDate(departs), QStringLiteral("ticketDateText")));
    click(QStringLiteral("journalEditorBack"));
    EXPECT_TRUE(waitGone(QStringLiteral("journalTicketEditor")));
    EXPECT_FALSE(find(QStringLiteral("journalTicketPreview")));
}

TEST_P(JournalJourney, ACardsMenuOpensByRightClickAndByLongPress) {
    const QString language = QString::fromLatin1(GetParam());
    const bool hu = language == QLatin1String("hu");
    startApp(language);
    signIn(QString::fromLatin1(demo::kAdminEmail));
    click(QStringLiteral("railEntry___notes__"));
    ASSERT_TRUE(waitShown(QStringLiteral("notesGrid")));
    click(QStringLiteral("notesAdd"));
    ASSERT_TRUE(waitShown(QStringLiteral("noteBodyField")));
    click(QStringLiteral("noteBodyField"));
    type(QStringLiteral("Gate code 4711"));
    click(QStringLiteral("journalEditorBack"));
    ASSERT_TRUE(waitForText(QStringLiteral("Gate code 4711"), QStringLiteral("noteCardTitle")));

    // A right click opens the card's menu; its copy puts the note on the clipboard.
    rightClick(findText(QStringLiteral("Gate code 4711"), QStringLiteral("noteCardTitle")));
    ASSERT_TRUE(waitShown(QStringLiteral("messageMenuCard")));
    EXPECT_TRUE(findShowing(
        QStringLiteral("messageMenuAction*"),
        hu ? QString::fromUtf8("Megoszt\u00E1s chatbe") : QStringLiteral("Share to chat")));
    EXPECT_TRUE(waitStill(find(QStringLiteral("messageMenuCard"))));
    screenshot(QStringLiteral("journal_journey_card_menu_%1.png").arg(language));
    QQuickItem* copy = findShowing(QStringLiteral("messageMenuAction*"),
                                   hu ? QString::fromUtf8("M\u00E1sol\u00E1s a v\u00E1g\u00F3lapra")
                                      : QStringLiteral("Copy to clipboard"));
    ASSERT_TRUE(copy);
    clickItem(copy);
    ASSERT_TRUE(waitGone(QStringLiteral("messageMenuCard")));
    EXPECT_TRUE(waitFor([] {
        return QGuiApplication::clipboard()->text().contains(QStringLiteral("Gate code 4711"));
    }));

    // A long press opens the same menu; Delete takes the card away.
    ASSERT_TRUE(
        longPress(findText(QStringLiteral("Gate code 4711"), QStringLiteral("noteCardTitle")),
                  QStringLiteral("messageMenuCard")));
    QQuickItem* remove =
        findShowing(QStringLiteral("messageMenuAction*"),
                    hu ? QString::fromUtf8("T\u00F6rl\u00E9s") : QStringLiteral("Delete"));
    ASSERT_TRUE(remove);
    clickItem(remove);
    EXPECT_TRUE(waitFor([&] {
        return !findText(QStringLiteral("Gate code 4711"), QStringLiteral("noteCardTitle"));
    }));
}

TEST_P(JournalJourney, AReminderClickedOnTheDesktopOpensTheTicketsPreview) {
    const QString language = QString::fromLatin1(GetParam());
    startApp(language);
    signIn(QString::fromLatin1(demo::kAdminEmail));
    ASSERT_TRUE(vaultOnServer());
    const qint64 departs = QDateTime::currentMSecsSinceEpoch() + 90 * 60 * 1000;
    const QString id =
        ticketFromAnotherDevice(QStringLiteral("Train to Graz"), QStringLiteral("train"), departs);
    // The ticket's reminders are set: an hour and a quarter of an hour before.
    ASSERT_TRUE(waitFor([&] { return notifications->scheduledIds().size() == 2; }));
    click(QStringLiteral("railEntry___notes__"));
    ASSERT_TRUE(waitShown(QStringLiteral("notesGrid")));

    notifications->tap(QStringLiteral("journal_ticket:") + id);
    ASSERT_TRUE(waitShown(QStringLiteral("journalTicketPreview")));
    EXPECT_TRUE(waitForText(QStringLiteral("Train to Graz"), QStringLiteral("ticketPreviewName")));
    EXPECT_TRUE(waitForText(formatTicketDate(departs), QStringLiteral("ticketPreviewDate")));
    EXPECT_TRUE(waitStill(find(QStringLiteral("journalTicketPreview"))));
    screenshot(QStringLiteral("journal_journey_reminder_preview_%1.png").arg(language));
}

TEST_P(JournalJourney, TheSettingsRowOpensThePageWhoseSwitchesActAtOnce) {
    const QString language = QString::fromLatin1(GetParam());
    const bool hu = language == QLatin1String("hu");
    startApp(language);
    signIn(QString::fromLatin1(demo::kAdminEmail));
    click(QStringLiteral("railEntry___notes__"));
    ASSERT_TRUE(waitShown(QStringLiteral("quickRef_phone")));
    EXPECT_TRUE(waitShown(QStringLiteral("quickRef_address")));

    click(QStringLiteral("railSettings"));
    ASSERT_TRUE(
        scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsJournalRow")));
    ASSERT_TRUE(waitShown(QStringLiteral("journalPhoneRow")));
    EXPECT_TRUE(waitForText(hu ? QString::fromUtf8("Telefonsz\u00E1m megjelen\u00EDt\u00E9se")
                               : QStringLiteral("Show phone number")));
    EXPECT_TRUE(waitStill(find(QStringLiteral("journalPhoneRow"))));
    click(QStringLiteral("journalPhoneRow"));
    EXPECT_TRUE(
        waitFor([&] { return !container().read(journalShowPhoneQuickRefProvider).state(); }));
    screenshot(QStringLiteral("journal_journey_settings_%1.png").arg(language));
    ASSERT_TRUE(clickTopmost(QStringLiteral("diagnosticsBack")));
    ASSERT_TRUE(clickTopmost(QStringLiteral("diagnosticsBack")));
    click(QStringLiteral("railEntry___notes__"));
    ASSERT_TRUE(waitShown(QStringLiteral("quickRef_address")));
    EXPECT_FALSE(find(QStringLiteral("quickRef_phone")) &&
                 find(QStringLiteral("quickRef_phone"))->isVisible());
}

TEST_P(JournalJourney, ThePhoneShowsLargeOverTheBlurredNotesAndTheClientQuitsWithItOpen) {
    const QString language = QString::fromLatin1(GetParam());
    const QString phone = QStringLiteral("+36 30 123 4567");
    startApp(language);
    signIn(QString::fromLatin1(demo::kAdminEmail));
    click(QStringLiteral("railEntry___notes__"));
    ASSERT_TRUE(waitShown(QStringLiteral("quickRef_phone")));
    // An empty line opens its editor.
    click(QStringLiteral("quickRef_phone"));
    ASSERT_TRUE(waitShown(QStringLiteral("quickRefEditorField")));
    click(QStringLiteral("quickRefEditorField"));
    type(phone);
    click(QStringLiteral("quickRefEditorSave"));
    ASSERT_TRUE(waitForText(phone, QStringLiteral("quickRefText")));
    ASSERT_TRUE(waitGone(QStringLiteral("quickRefEditor")));

    QQuickItem* title = find(QStringLiteral("notesTitle"));
    ASSERT_TRUE(title);
    const QRect titleArea = title->mapRectToScene(title->boundingRect()).toAlignedRect();
    const int sharpTitle = sharpestStep(screenshot(), titleArea);
    ASSERT_GT(sharpTitle, 80) << "the title is not drawn sharp to begin with";

    for (int round = 0; round < 2; ++round) {
        click(QStringLiteral("quickRef_phone"));
        ASSERT_TRUE(waitForText(phone, QStringLiteral("quickRefOverlayValue")));
        EXPECT_TRUE(waitStill(find(QStringLiteral("quickRefOverlayValue"))));
        // Behind the overlay the title is blurred, not only dimmed.
        const QImage shown = screenshot(
            round == 0 ? QStringLiteral("journal_journey_quick_ref_blur_%1.png").arg(language)
                       : QString());
        EXPECT_LT(sharpestStep(shown, titleArea), sharpTitle / 4)
            << "the notes behind the overlay are not blurred";
        if (round == 0) {
            click(QStringLiteral("quickRefOverlayClose"));
            ASSERT_TRUE(waitGone(QStringLiteral("quickRefOverlayValue")));
            // The notes screen that was blurred goes and comes back.
            click(QStringLiteral("railHome"));
            ASSERT_TRUE(waitGone(QStringLiteral("notesScreen")));
            click(QStringLiteral("railEntry___notes__"));
            ASSERT_TRUE(waitForText(phone, QStringLiteral("quickRefText")));
        }
    }
    // The client quits with the overlay open, as when its window is closed.
    quitApp();
    EXPECT_FALSE(window());
}

INSTANTIATE_TEST_SUITE_P(Languages, JournalJourney, ::testing::Values("en", "hu"),
                         [](const auto& info) { return std::string(info.param); });
