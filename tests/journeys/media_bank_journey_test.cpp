// The media bank as a person reaches it: the rail's Media Bank entry opens
// the bank in the home's panel, in day sections; "Select", two pictures and
// Delete remove them after the question; a right click opens an item's menu
// with its facts and "Remove all". From a chat, the composer's attach panel
// offers "Media Bank", whose strip sends an item as a message.

#include "journey.h"

#include <QDateTime>

namespace {

// The steps the journeys below share. They lean on the server's seeded bank, where the items
// mb-seed-1 to mb-seed-3 are addressed by name and the whole bank counts six.
class MediaBankJourney : public Journey {
protected:
    // Ends only once the first seeded cell shows, so a caller can look up cells at once. It
    // returns void because the ASSERT macros leave the function with a bare return.
    void openBank(const QString& language) {
        startApp(language);
        signIn(QString::fromLatin1(demo::kAdminEmail));
        click(QStringLiteral("railEntry___mediabank__"));
        ASSERT_TRUE(waitShown(QStringLiteral("mediaBankScreen")));
        ASSERT_TRUE(waitShown(QStringLiteral("bankCell_mb-seed-1")));
    }
    // Tells whether the picture inside one cell has reached status 2. A cell that is not there yet
    // counts as false, not as a failure, so this can be polled with waitFor.
    bool pictureShown(const QString& cell) {
        QQuickItem* item = find(cell);
        if (!item) return false;
        // The picture items of different cells share one object name, so ancestry decides which of
        // them belongs to this cell.
        for (QQuickItem* picture : findAll(QStringLiteral("mediaCellPicture")))
            if (item->isAncestorOf(picture) && picture->property("status").toInt() == 2)
                return true;
        return false;
    }

    // The whole deletion in one language. Object names are the same in both languages, so only the
    // visible texts come in as parameters, and they must agree with the two cells picked here.
    void selectAndDelete(const QString& language, const QString& today, const QString& selected,
                         const QString& question, const QString& deleted) {
        openBank(language);
        EXPECT_TRUE(waitForText(today, QStringLiteral("bankDayHeading")));
        // Waits for a cell's picture and not just for the cell, so the screenshot isn't taken
        // before that picture is there.
        ASSERT_TRUE(waitFor([&] { return pictureShown(QStringLiteral("bankCell_mb-seed-3")); }));
        screenshot(QStringLiteral("media_bank_") + language);

        // The selection bar has to show before the cells are clicked, as the clicks below are
        // meant to select the items. Two clicks on different cells then give the count of 2 in the
        // title.
        click(QStringLiteral("mediaBankSelect"));
        ASSERT_TRUE(waitShown(QStringLiteral("mediaBankSelectionBar")));
        click(QStringLiteral("bankCell_mb-seed-1"));
        click(QStringLiteral("bankCell_mb-seed-3"));
        EXPECT_TRUE(waitForText(selected, QStringLiteral("mediaBankSelectionTitle")));
        screenshot(QStringLiteral("media_bank_selection_") + language);

        // This only raises the question; the deletion starts with the dialog's own button, after
        // the question has been seen to name the right count.
        click(QStringLiteral("mediaBankDeleteSelected"));
        ASSERT_TRUE(waitForText(question, QStringLiteral("infoDialogBody")));
        screenshot(QStringLiteral("media_bank_delete_dialog_") + language);
        click(QStringLiteral("infoAction_delete"));
        EXPECT_TRUE(waitForText(deleted));
        EXPECT_TRUE(waitGone(QStringLiteral("bankCell_mb-seed-1")));
        EXPECT_TRUE(waitGone(QStringLiteral("bankCell_mb-seed-3")));
        // The unselected neighbour must survive, which shows that the deletion took the selection
        // and not the whole bank. It is looked up without waiting, as both deleted cells are gone
        // by now.
        EXPECT_TRUE(find(QStringLiteral("bankCell_mb-seed-2")) != nullptr);
        EXPECT_FALSE(find(QStringLiteral("mediaBankSelectionBar")));
    }
};

}  // namespace

TEST_F(MediaBankJourney, SelectTwoPicturesAndDeleteThem) {
    selectAndDelete(QStringLiteral("en"), QStringLiteral("Today"), QStringLiteral("2 selected"),
                    QStringLiteral("Delete 2 items from Media Bank?"),
                    QStringLiteral("Deleted 2 items"));
}

// The same path with Hungarian texts, where the heading, the count, the question and the notice
// all have to be translated.
TEST_F(MediaBankJourney, SelectTwoPicturesAndDeleteThemHungarian) {
    selectAndDelete(QStringLiteral("hu"), QStringLiteral("Ma"), QStringLiteral("2 kijelölve"),
                    QStringLiteral("Törlöd a(z) 2 elemet a média bankból?"),
                    QStringLiteral("2 elem törölve"));
}

TEST_F(MediaBankJourney, AnItemsMenuOffersRemoveAllBehindTwoQuestions) {
    openBank(QStringLiteral("en"));
    QQuickItem* cell = find(QStringLiteral("bankCell_mb-seed-2"));
    ASSERT_NE(cell, nullptr);
    rightClick(cell);
    // The menu's entries are found by their label, so their order can change without breaking the
    // journey. Once this one shows, the menu is open and the next check needs no wait.
    ASSERT_TRUE(waitFor([&] {
        return findShowing(QStringLiteral("messageMenuAction*"), QStringLiteral("Remove all")) !=
               nullptr;
    }));
    EXPECT_NE(
        findShowing(QStringLiteral("messageMenuAction*"), QStringLiteral("Copy to clipboard")),
        nullptr);
    screenshot(QStringLiteral("media_bank_item_menu_en"));
    clickShowing(QStringLiteral("messageMenuAction*"), QStringLiteral("Remove all"));
    // Both questions use the same object names for title and button, so the title is what tells
    // them apart. Without waiting for the second title, the second click could still land on the
    // first dialog.
    ASSERT_TRUE(waitForText(QStringLiteral("Remove all from Media Bank?"),
                            QStringLiteral("infoDialogTitle")));
    click(QStringLiteral("infoAction_removeAll"));
    ASSERT_TRUE(
        waitForText(QStringLiteral("Delete everything?"), QStringLiteral("infoDialogTitle")));
    // The 6 is the size of the whole seeded bank, not of a selection; a change to the seed has to
    // be followed here.
    EXPECT_TRUE(
        waitForText(QStringLiteral("This cannot be undone. 6 items will be permanently deleted."),
                    QStringLiteral("infoDialogBody")));
    screenshot(QStringLiteral("media_bank_remove_all_en"));
    click(QStringLiteral("infoAction_removeAll"));
    ASSERT_TRUE(waitShown(QStringLiteral("mediaBankEmpty")));
    EXPECT_TRUE(
        waitForText(QStringLiteral("Add photos or videos here — they sync to all your devices."),
                    QStringLiteral("mediaBankEmpty")));
    screenshot(QStringLiteral("media_bank_empty_en"));
}

TEST_F(MediaBankJourney, AFailedLoadShowsItsErrorAndRetryBringsTheBank) {
    // Set before the app starts, so that the first load of the bank meets the error. Nothing
    // clears it later: Retry succeeds because the failure has been used up by then. openBank
    // cannot serve here, since it insists on a loaded cell.
    server().control("fail-next", {{"path", "/api/media-bank"},
                                   {"method", "GET"},
                                   {"status", 500},
                                   {"body", QJsonObject{{"error", "A bank holiday"}}}});
    startApp(QStringLiteral("hu"));
    signIn(QString::fromLatin1(demo::kAdminEmail));
    click(QStringLiteral("railEntry___mediabank__"));
    // The server's own error text appears unchanged even in the Hungarian client, while the Retry
    // label is translated.
    ASSERT_TRUE(waitForText(QStringLiteral("A bank holiday"), QStringLiteral("mediaBankError")));
    ASSERT_TRUE(waitForText(QStringLiteral("Újra"), QStringLiteral("mediaBankRetry")));
    screenshot(QStringLiteral("media_bank_error_hu"));
    click(QStringLiteral("mediaBankRetry"));
    ASSERT_TRUE(waitShown(QStringLiteral("bankCell_mb-seed-1")));
    EXPECT_FALSE(find(QStringLiteral("mediaBankError")));
}

TEST_F(MediaBankJourney, TheComposersStripSendsABankItem) {
    startApp(QStringLiteral("en"));
    signIn(QString::fromLatin1(demo::kAdminEmail));
    click(QStringLiteral("railEntry_") + kDirectChat);
    ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
    click(QStringLiteral("attachButton"));
    click(QStringLiteral("attachAction0"));
    ASSERT_TRUE(waitShown(QStringLiteral("mediaBankStrip")));
    ASSERT_TRUE(waitShown(QStringLiteral("bankThumb_mb-seed-3")));
    EXPECT_TRUE(waitForText(QStringLiteral("Media Bank"), QStringLiteral("mediaBankPickerTitle")));
    // The empty check comes first because first() must not be called on an empty list, and the
    // thumbnails may not exist at the first poll.
    EXPECT_TRUE(waitFor([&] {
        const QList<QQuickItem*> tiles = findAll(QStringLiteral("bankThumbPicture"));
        return !tiles.isEmpty() && tiles.first()->property("status").toInt() == 2;
    }));
    screenshot(QStringLiteral("media_bank_strip_en"));
    click(QStringLiteral("bankThumb_mb-seed-3"));
    EXPECT_TRUE(waitGone(QStringLiteral("mediaBankStrip")));
    // The bank's picture goes out as Anna's newest message, without an upload,
    // and shows in the chat.
    const QString token =
        server().signIn(demo::kAdminEmail).object().value("accessToken").toString();
    // Asks the server itself, with a token from a separate sign-in, what the chat's first listed
    // message carries. No messages, or one without media, gives an empty string, so the wait below
    // simply polls again.
    const auto newestUrl = [&] {
        const QJsonArray messages =
            server()
                .request("GET", QStringLiteral("/api/conversations/%1/messages").arg(kDirectChat),
                         QJsonValue(QJsonValue::Null), token)
                .object()
                .value("messages")
                .toArray();
        return messages.isEmpty()
                   ? QString()
                   : messages.first().toObject().value("media").toObject().value("url").toString();
    };
    ASSERT_TRUE(waitFor([&] { return newestUrl() == "/api/media/file/photo-2.png"; }));
    EXPECT_TRUE(waitShown(QStringLiteral("imageCellPicture")));
    // Read after the message has arrived, so an upload made on its way would already be in the
    // log. The prefix covers every POST path beginning with /api/media, and a match is reported
    // with its path.
    for (const QJsonValue& r : server().requests())
        EXPECT_FALSE(r.toObject().value("method").toString() == "POST" &&
                     r.toObject().value("path").toString().startsWith("/api/media"))
            << r.toObject().value("path").toString().toStdString();
    screenshot(QStringLiteral("media_bank_sent_en"));
}

TEST_F(MediaBankJourney, TheStripOfAnEmptyBankSaysSoInHungarian) {
    // Empties the bank of the very user who signs in below, and does so before the client starts,
    // so it never loads the seeded items.
    server().control("media-bank", {{"userId", demo::kAdminId}, {"items", QJsonArray{}}});
    startApp(QStringLiteral("hu"));
    signIn(QString::fromLatin1(demo::kAdminEmail));
    click(QStringLiteral("railEntry_") + kDirectChat);
    ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
    click(QStringLiteral("attachButton"));
    click(QStringLiteral("attachAction0"));
    ASSERT_TRUE(waitForText(QStringLiteral("Még nincs elem a média bankban."),
                            QStringLiteral("mediaBankPickerEmpty")));
    EXPECT_TRUE(waitForText(QStringLiteral("Média bank"), QStringLiteral("mediaBankPickerTitle")));
    screenshot(QStringLiteral("media_bank_strip_empty_hu"));
}
