// The composer against the dev server: a text typed and sent with Enter
// reaches a second client; an edit reaches it too, and a refused or
// timed-out edit puts the text back with a toast; the second client sees
// typing start and stop; drafts survive closing the chat and a restart and
// never hold an edit's text; offline and in airplane mode nothing is taken.
#include "composer_fixture.h"
#include "core/chat/outbox_service.h"
#include "core/emoji/emoji_catalog.h"
#include "core/emoji/sticker_history.h"
#include "core/net/network_link.h"
#include "core/people/typing_notifier.h"
#include "core/session/offline.h"

#include <QSignalSpy>

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace {

class ComposerServerTest : public ComposerTest {};

}  // namespace

TEST_F(ComposerServerTest, EnterSendsWhatWasTypedAndTheSecondClientGetsIt) {
    signIn();
    startBence();
    openComposer();
    type(QStringLiteral("hello bence"));
    // With Shift, Enter breaks the line instead of sending, so both lines arrive as one message.
    key(Qt::Key_Return, Qt::ShiftModifier);
    type(QStringLiteral("second line"));
    QSignalSpy sent(composer.get(), &ComposerModel::sent);
    key(Qt::Key_Return);
    EXPECT_EQ(fieldText(), QString());
    ASSERT_TRUE(waitFor([&] { return benceHasText(QStringLiteral("hello bence\nsecond line")); }));
    EXPECT_EQ(sent.size(), 1);
    // Sending also removes the stored draft; otherwise the sent text would come back when the chat
    // is next opened.
    EXPECT_FALSE(storedDraft(*anna, demo::kDirectConversationId).has_value());
}

TEST_F(ComposerServerTest, AReplyCarriesTheRepliedMessageAndItsBannerCloses) {
    signIn();
    openComposer();
    const QString original = ownMessage(QStringLiteral("which train?"));
    composer->startReply(original);
    settle();
    ASSERT_TRUE(shown("replyBanner"));
    EXPECT_EQ(composer->replyTitle(), QStringLiteral("Replying to Anna"));
    EXPECT_EQ(composer->replyText(), QStringLiteral("which train?"));
    type(QStringLiteral("the 8:10"));
    key(Qt::Key_Return);
    // The pending copy is passed over, so the reply id is checked on the message the server has
    // confirmed. A confirmed message with a wrong id keeps this false until the wait runs out.
    ASSERT_TRUE(waitFor([&] {
        for (const Message& m : chat->state().messages)
            if (m.text == QStringLiteral("the 8:10") && !m.pending)
                return m.replyTo && m.replyTo->messageId == original;
        return false;
    }));
    EXPECT_FALSE(shown("replyBanner"));
}

TEST_F(ComposerServerTest, AnEditReachesTheSecondClientAndTheDraftComesBack) {
    signIn();
    startBence();
    openComposer();
    const QString id = ownMessage(QStringLiteral("see you at six"));
    // Bence must hold the message before the edit: the later wait reads benceMessage(id)->text
    // without checking that there is one.
    ASSERT_TRUE(waitFor([&] { return benceMessage(id).has_value(); }));
    // This unsent text is set aside by startEdit and must be in the field again once the edit has
    // gone through.
    type(QStringLiteral("half a thought"));
    composer->startEdit(id);
    settle();
    ASSERT_TRUE(shown("editBanner"));
    EXPECT_EQ(fieldText(), QStringLiteral("see you at six"));
    // The field goes from "see you at six" to "see you at sixthirty". The nine Backspaces take
    // "sixthirty" away, 3 + 6 letters, and "seven" completes the new text.
    key(Qt::Key_End);
    type(QStringLiteral("thirty"));
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    type(QStringLiteral("seven"));
    key(Qt::Key_Return);
    ASSERT_TRUE(
        waitFor([&] { return benceMessage(id)->text == QStringLiteral("see you at seven"); }));
    // Bence seeing the new text does not mean that Anna's own edit has finished, so its end is
    // awaited separately before the field is checked.
    ASSERT_TRUE(waitFor([&] { return !composer->editing(); }));
    EXPECT_EQ(fieldText(), QStringLiteral("half a thought"));
    EXPECT_FALSE(shown("editBanner"));
}

TEST_F(ComposerServerTest, ARefusedOrTimedOutEditPutsTheTextBackWithItsToast) {
    signIn();
    openComposer();
    const QString id = ownMessage(QStringLiteral("dinner at 7"));
    struct Case {
        const char* name;
        QJsonObject control;
        const char* controlName;
    };
    // The second case withholds the answer and ends only when the socket gives up waiting, so the
    // limits are set before the loop.
    anna->socket().setLimits({std::chrono::milliseconds(20000), std::chrono::milliseconds(800)});
    const QList<Case> cases = {
        {"refused",
         {{"event", "message:edit"}, {"ack", QJsonObject{{"error", "Not yours"}}}},
         "ack-next"},
        {"timed out", {{"event", "message:edit"}}, "withhold-ack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server is told how to treat the edit before the edit is sent; afterwards its normal
        // answer could come first.
        server->control(c.controlName, c.control);
        // A toast left from the case before would satisfy the wait for a visible toast at once.
        toast().hide();
        composer->startEdit(id);
        settle();
        setField(QStringLiteral("dinner at 8"), 11, 11);
        // The field empties as the key is handled; no events run before the
        // check, or the server's answer could already have put the text back.
        QTest::keyClick(view.get(), Qt::Key_Return);
        EXPECT_EQ(fieldText(), QString());
        ASSERT_TRUE(waitFor([&] { return toast().isVisible(); }));
        EXPECT_EQ(toast().kind(), AppToast::Error);
        EXPECT_TRUE(toast().preferTop());
        // No answer came, so the client cannot know whether the server applied the change; the
        // text asks the user to look instead of calling it a failure.
        if (QByteArray(c.name) == "timed out") {
            EXPECT_EQ(toast().text(),
                      QStringLiteral("Send timed out — check if the message already appeared."));
        }
        // The failed edit stays open with the new text and is no longer sending, so the user can
        // try again. The cancel below then gives the next case a clean start.
        ASSERT_TRUE(waitFor([&] { return fieldText() == QStringLiteral("dinner at 8"); }));
        EXPECT_TRUE(composer->editing());
        EXPECT_FALSE(composer->sending());
        composer->cancelEdit();
    }
}

TEST_F(ComposerServerTest, ASecondClientSeesTypingStartAndStop) {
    signIn();
    // This is Bence's own state of who is typing, so the checks below see what crossed the server
    // and not what Anna's composer believes.
    startBence();
    auto typing = bence->container.acquire(typingForConversationProvider,
                                           QString(demo::kDirectConversationId));
    openComposer();
    type(QStringLiteral("h"));
    ASSERT_TRUE(waitFor([&] { return typing->state().contains(demo::kAdminId); }));
    // The start has already reached Bence, so clearing the log here leaves just the later events
    // for the count: none for "ello" and one for the stop.
    server->control("clear-socket-events");
    type(QStringLiteral("ello"));
    // Three seconds without a change end it.
    anna->clock.advance(ComposerModel::kTypingStopMs - 1);
    // This waits in real time while the test clock stands one millisecond short of the limit. A
    // stop sent too early would have time to reach Bence and fail the next check.
    settle(100);
    EXPECT_TRUE(typing->state().contains(demo::kAdminId));
    anna->clock.advance(1);
    ASSERT_TRUE(waitFor([&] { return !typing->state().contains(demo::kAdminId); }));
    int typingEvents = 0;
    for (const auto& e : server->socketEvents())
        typingEvents += e.toObject().value("event").toString() == QStringLiteral("typing");
    EXPECT_EQ(typingEvents, 1);  // only the stop: further letters sent nothing
    // Typing again, then sending: the stop goes out at once.
    type(QStringLiteral("x"));
    ASSERT_TRUE(waitFor([&] { return typing->state().contains(demo::kAdminId); }));
    // The clock is not advanced here, so the stop can come only from the send and not from the
    // typing timer.
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !typing->state().contains(demo::kAdminId); }));
    // The send ends before the client goes.
    ASSERT_TRUE(waitFor([&] {
        for (const Message& m : chat->state().messages)
            if (m.text == QStringLiteral("hellox")) return !m.pending;
        return false;
    }));
}

TEST_F(ComposerServerTest, ADraftSurvivesClosingTheChatAndARestart) {
    signIn();
    openComposer();
    type(QStringLiteral("half written"));
    // The save is timed by the test clock, but writing to the database takes real time, hence the
    // advance followed by a wait.
    anna->clock.advance(ComposerModel::kDraftSaveMs);
    ASSERT_TRUE(waitFor([&] {
        const auto d = storedDraft(*anna, demo::kDirectConversationId);
        return d && d->text == QStringLiteral("half written");
    }));
    // Typing after the last timed save: the close saves it.
    type(QStringLiteral(" note"));
    closeComposer();
    openComposer();
    ASSERT_TRUE(waitFor([&] { return fieldText() == QStringLiteral("half written note"); }));

    closeComposer();
    // AppRoot was built on the client's container, so it goes first. The new client opens the same
    // folder, which is what makes this a restart: the draft can come only from what was stored
    // there.
    app.reset();
    anna.reset();
    anna = std::make_unique<ChatClient>(annaDir.path(), server->baseUrl());
    app = std::make_unique<AppRoot>(anna->container);
    AppRoot::setInstance(app.get());
    signIn();
    openComposer();
    ASSERT_TRUE(waitFor([&] { return fieldText() == QStringLiteral("half written note"); }));
    // Text typed before the stored draft loads stays.
    closeComposer();
    awaitTask(anna->db().saveDraft(demo::kDirectConversationId, std::nullopt, std::nullopt,
                                   QStringLiteral("stored")));
    chat = anna->container.acquire(chatProvider, QString(demo::kDirectConversationId));
    // The model is made without the view so that text can be set right after construction, with no
    // wait between that would let the stored draft load first. The settle that follows gives the
    // load time to finish, and it must not replace "typed first".
    composer = std::make_unique<ComposerModel>(anna->container, demo::kDirectConversationId);
    composer->setFieldValue(ComposerTextValue::caretAt(QStringLiteral("typed first"), 11));
    settle(200);
    EXPECT_EQ(composer->text(), QStringLiteral("typed first"));
}

TEST_F(ComposerServerTest, AnEditNeverBecomesTheDraftAndCancellingBringsTheDraftBack) {
    signIn();
    openComposer();
    const QString id = ownMessage(QStringLiteral("buy milk"));
    type(QStringLiteral("my draft"));
    composer->startEdit(id);
    settle();
    EXPECT_EQ(fieldText(), QStringLiteral("buy milk"));
    type(QStringLiteral(" and eggs"));
    // The save time passes in the middle of the edit. What is stored must be the draft that was
    // set aside, with no edit id, and not "buy milk and eggs".
    anna->clock.advance(ComposerModel::kDraftSaveMs);
    settle(100);
    const auto stored = storedDraft(*anna, demo::kDirectConversationId);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->text, QStringLiteral("my draft"));
    EXPECT_FALSE(stored->editingId.has_value());

    // The close button of the banner: the draft is back, not an empty field.
    click(QStringLiteral("editBannerClose"));
    EXPECT_FALSE(composer->editing());
    EXPECT_EQ(fieldText(), QStringLiteral("my draft"));

    // Closing the chat in the middle of an edit keeps the draft, not the edit.
    composer->startEdit(id);
    settle();
    closeComposer();
    openComposer();
    ASSERT_TRUE(waitFor([&] { return fieldText() == QStringLiteral("my draft"); }));

    // A stored draft that carries an edit's id is an edited text: not restored.
    closeComposer();
    // The second argument is the id of the edited message, the value read back as editingId above.
    awaitTask(anna->db().saveDraft(demo::kDirectConversationId, id, std::nullopt,
                                   QStringLiteral("buy milk and eggs")));
    openComposer();
    // An empty field is already empty before the draft loads, so there is no change to wait for; a
    // fixed time gives a wrong restore the chance to show.
    settle(300);
    EXPECT_EQ(fieldText(), QString());
}

TEST_F(ComposerServerTest, AFailedEditGivesTokensBackWholeEvenBeyondThePlaceholders) {
    // A catalog longer than the 128 placeholders.
    QTemporaryDir packs;
    // The ids run from e0 to e139, so e3 falls within the first 128 entries and e135 beyond them.
    // The text sent below uses one of each.
    QJsonArray many;
    for (int i = 0; i < 140; ++i)
        many.append(QJsonObject{{"id", QString("e%1").arg(i)},
                                {"codepoint", QString::number(0x1F300 + i, 16)},
                                {"file", QString("e%1.json").arg(i)}});
    // Each pack folder gets a readable manifest, but only the first one holds the entries; the
    // others are empty, so the catalog has exactly these 140.
    for (const QString& folder : EmojiCatalog::packOrder()) {
        QDir(packs.path()).mkpath("assets/emoji/" + folder);
        QFile f(packs.filePath("assets/emoji/" + folder + "/manifest.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{"emojis", folder == EmojiCatalog::packOrder().first()
                                                         ? many
                                                         : QJsonArray{}}})
                    .toJson());
    }
    // The root has to be set before the packs are loaded, or the entries would come from another
    // folder.
    EmojiCatalog::setAssetRootForTesting(packs.path());
    awaitTask(EmojiCatalog::loadAllPacks());
    signIn();
    openComposer();
    const QString id = ownMessage(QStringLiteral("first"));
    server->control("ack-next", {{"event", "message:edit"}, {"ack", QJsonObject{{"error", "No"}}}});
    composer->startEdit(id);
    settle();
    setField(QStringLiteral("a :e3: b :e135: c"), 17, 17);
    key(Qt::Key_Return);
    // The field is empty from the send until the refusal, so the first text seen here is the one
    // put back.
    ASSERT_TRUE(waitFor([&] { return !composer->text().isEmpty(); }));
    // The placeholders are expanded while the test catalog is still loaded, since they stand for
    // its entries. The catalog is static and shared with other tests, so it is reset before this
    // one ends and its temporary folder is deleted.
    const QString back = EmojiCatalog::expandComposerPlaceholders(composer->text());
    EmojiCatalog::resetForTesting();
    EmojiCatalog::setAssetRootForTesting({});
    // The id past the 128 placeholders stays a token: nothing is lost.
    EXPECT_EQ(back, QStringLiteral("a :e3: b :e135: c"));
}

TEST_F(ComposerServerTest, ARefusedEditShowsItsEmojiAsTokensInTheFieldAtOnce) {
    awaitTask(EmojiCatalog::loadAllPacks());
    const QString edited = QStringLiteral("see you :smile: soon :grin:");
    // The text comes back through the placeholders: these emoji have one.
    ASSERT_NE(EmojiCatalog::compressTokensForComposer(edited), edited);
    signIn();
    openComposer();
    const QString id = ownMessage(QStringLiteral("see you soon"));
    server->control("ack-next", {{"event", "message:edit"}, {"ack", QJsonObject{{"error", "No"}}}});
    composer->startEdit(id);
    settle();
    setField(edited, int(edited.size()));
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !fieldText().isEmpty(); }));
    // No edit has happened since: the field already shows the tokens.
    EXPECT_EQ(fieldText(), edited);
    // The field and the model are compared separately, because one could hold placeholders while
    // the other shows tokens.
    EXPECT_EQ(composer->text(), edited);
    EXPECT_EQ(caret(), edited.size());
    // The next Backspace takes the last token whole, as for any token.
    key(Qt::Key_Backspace);
    // One Backspace removes the six characters of ":grin:" and leaves the space before it.
    EXPECT_EQ(fieldText(), QStringLiteral("see you :smile: soon "));
}

TEST_F(ComposerServerTest, ATappedStickerIsSentAndThePanelStaysOpen) {
    signIn();
    startBence();
    openComposer();
    const QString mine = ownMessage(QStringLiteral("look at this"));
    // Reply mode is on before the tap so that the checks below can show that the sticker goes out
    // without the reply id.
    composer->startReply(mine);
    settle();
    QSignalSpy sent(composer.get(), &ComposerModel::sent);
    click(QStringLiteral("stickerToggle"));
    ASSERT_EQ(composer->panel(), ComposerModel::Panel::Stickers);
    ASSERT_TRUE(waitFor([&] { return shown(QStringLiteral("stickerCell_all_1")); }));
    // The cell's name ends in its index in the "all" list, so entry 1 is the sticker that the
    // click must send.
    const StickerRef expected = composer->stickerPicker()->all().at(1);
    click(QStringLiteral("stickerCell_all_1"));
    std::optional<Message> got;
    ASSERT_TRUE(waitFor([&] {
        for (const Message& m : benceChat->state().messages)
            if (m.type == QStringLiteral("sticker") && !m.pending) got = m;
        return got.has_value();
    }));
    ASSERT_TRUE(got->sticker.has_value());
    EXPECT_EQ(got->sticker->packId, expected.packId);
    EXPECT_EQ(got->sticker->file, expected.file);
    EXPECT_EQ(got->sticker->size, StickerPickerModel::kStandardSize);
    // A sticker never answers: no reply id, and reply mode ends with the send.
    EXPECT_FALSE(got->replyTo.has_value());
    ASSERT_TRUE(waitFor([&] { return sent.size() == 1; }));
    EXPECT_FALSE(composer->replying());
    EXPECT_FALSE(shown(QStringLiteral("replyBanner")));
    EXPECT_EQ(composer->panel(), ComposerModel::Panel::Stickers);
    // The sent sticker is also recorded in the history, at the front of the entries still pending
    // there.
    const auto& pending = anna->container.read(stickerHistoryProvider).pending();
    ASSERT_FALSE(pending.isEmpty());
    EXPECT_EQ(pending.first().file, expected.file);

    // While sending is impossible a tap does nothing.
    anna->container.read(airplaneModeProvider).set(true);
    settle();
    // The first sticker's message:send event is dropped from the log, or the loop below would find
    // it and fail.
    server->control("clear-socket-events");
    // The cell may not be on screen in airplane mode. The pick is then made on the model directly,
    // so the attempt happens either way and must send nothing.
    if (shown(QStringLiteral("stickerCell_all_0")))
        click(QStringLiteral("stickerCell_all_0"));
    else
        composer->stickerPicker()->pick(QStringLiteral("all"), 0);
    settle(200);
    for (const auto& e : server->socketEvents())
        EXPECT_NE(e.toObject().value("event").toString(), QStringLiteral("message:send"));
    EXPECT_EQ(sent.size(), 1);
    anna->container.read(airplaneModeProvider).set(false);
}

TEST_F(ComposerServerTest, OfflineAndInAirplaneModeNothingIsTakenAndTheHintSaysWhy) {
    signIn();
    openComposer();
    setField(QStringLiteral("kept"), 4, 4);
    EXPECT_EQ(field()->property("placeholderText").toString(), QStringLiteral("Message"));
    const QStringList buttons = {"attachButton", "emojiButton", "formatButton", "stickerToggle"};
    // After checking that the controls are disabled, this tries them anyway: Enter, Ctrl+B, a
    // letter and a click on the emoji button. The text must still be "kept" and no panel open. The
    // direct sendText call shows that the model refuses by itself and does not rely on the
    // disabled field.
    auto inert = [&](const QString& hint) {
        EXPECT_FALSE(field()->isEnabled());
        EXPECT_EQ(field()->property("placeholderText").toString(), hint);
        for (const QString& b : buttons) EXPECT_FALSE(item(b)->isEnabled()) << b.toStdString();
        EXPECT_FALSE(shown("composerImageButton"));
        key(Qt::Key_Return);
        key(Qt::Key_B, Qt::ControlModifier);
        type(QStringLiteral("x"));
        click(QStringLiteral("emojiButton"));
        EXPECT_EQ(composer->panel(), ComposerModel::Panel::None);
        EXPECT_EQ(composer->text(), QStringLiteral("kept"));
        EXPECT_FALSE(composer->sendText());
    };
    anna->container.read(airplaneModeProvider).set(true);
    settle();
    inert(QStringLiteral("Airplane mode"));
    // Airplane mode is turned off before the connection is dropped, so the second hint has to come
    // from the offline state alone.
    anna->container.read(airplaneModeProvider).set(false);
    anna->socket().disconnect();
    anna->session().markDegraded("test");
    ASSERT_TRUE(waitFor([&] { return anna->container.read(isOfflineProvider).state(); }));
    settle();
    inert(QStringLiteral("Offline"));
    // None of the attempts in either state may have added the text to Anna's messages.
    EXPECT_FALSE(annaTexts().contains(QStringLiteral("kept")));
}

TEST_F(ComposerServerTest, QueuedMessagesShowAsAChip) {
    signIn();
    openComposer();
    EXPECT_FALSE(shown("queuedChip"));
    // The rows go straight into the database under the ids temp_one and temp_two, without a send
    // through the composer.
    for (const char* text : {"one", "two"})
        awaitTask(anna->db().enqueueOutbox(demo::kDirectConversationId,
                                           QStringLiteral("temp_%1").arg(text), std::nullopt,
                                           QJsonObject{{"type", "text"}, {"text", text}}));
    // The service did not write these rows itself, so it is told of the change; the chip then
    // counts both.
    anna->container.read(outboxServiceProvider).outboxChanged();
    ASSERT_TRUE(waitFor([&] { return shown("queuedChip"); }));
    EXPECT_EQ(textOf("queuedText"), QStringLiteral("2 messages queued"));
}
