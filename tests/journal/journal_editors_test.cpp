// The journal editors and settings over a signed-in client: saves on the
// virtual clock and on close, seen in the database; nothing written after a
// delete; the settings' switches reaching the notes screen and the
// reminders; the menu's shares on the recording layer and in a chat.

#include "chat_client_fixture.h"
#include "core/chat/chat_controller.h"
#include "core/journal/journal_repository.h"
#include "core/prefs/journal_prefs.h"
#include "core/shell/app_navigator.h"
#include "core/shell/page_registry.h"
#include "platform/file_opener.h"
#include "platform/recording_notification_layer.h"
#include "platform/recording_share_layer.h"
#include "screens/journal/journal_checklist_editor_screen.h"
#include "screens/journal/journal_item_actions.h"
#include "screens/journal/journal_note_editor_screen.h"
#include "screens/journal/journal_share_to_chat_screen.h"
#include "screens/journal/journal_ticket_detail_screen.h"
#include "screens/journal/notes_screen.h"
#include "screens/journal/settings_journal_screen.h"
#include "services/journal/journal_notifier.h"
#include "services/journal/journal_reminders.h"
#include "services/journal/journal_sync_service.h"
#include "services/upload/upload_video_prepare.h"
#include "widgets/journal/journal_attachment_viewer.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

namespace {

// Runs the journal's screen models on a client signed in as the admin, with recording layers in
// place of the platform's notifications and share sheet. An edit goes from a model through the
// notifier into the repository's database, and the tests read it back from there with stored().
// Delayed saves wait for the client's fake clock to be advanced, whereas database and server work
// takes real time and is awaited with awaitTask, waitFor or drain(). A check that nothing was
// written needs drain() first, or it could pass merely by being early.
class JournalEditors : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        // The copies handed to other applications stay in this test's folder.
        setUploadTempFolder(dir.path() + "/tmp");
        anna = std::make_unique<ChatClient>(dir.path() + "/anna", server().baseUrl());
        // The container owns the layer; the fixture keeps a plain pointer to read the recordings,
        // valid as long as `anna` lives. The overrides come before the sign-in so that the
        // services it starts find the recording layers.
        notifications = &static_cast<RecordingNotificationLayer&>(anna->container.overrideWith(
            notificationLayerProvider,
            std::unique_ptr<NotificationLayer>(std::make_unique<RecordingNotificationLayer>())));
        sharing = &static_cast<RecordingShareLayer&>(anna->container.overrideWith(
            shareLayerProvider,
            std::unique_ptr<ShareLayer>(std::make_unique<RecordingShareLayer>())));
        ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
        auto& notifier = journal();
        auto& service = anna->container.read(journalSyncServiceProvider);
        // The first sync has to be over before a test begins, or its writes could mix with the
        // ones the test looks for.
        ASSERT_TRUE(waitFor([&] { return notifier.state().hasValue() && !service.syncing(); }));
        FakeClock::settle();
    }
    void TearDown() override {
        // The client goes first, while its folders and the upload folder setting are still in
        // place. The recording layers go with it, so neither pointer may be used after this.
        anna.reset();
        setUploadTempFolder({});
    }
    JournalNotifier& journal() { return anna->container.read(journalProvider); }
    // The item as the database holds it now; none when deleted or missing.
    std::optional<JournalItem> stored(const QString& localId) {
        // Loads the view from the repository and not from the notifier's state, so an edit that
        // exists only in memory does not show up here.
        const JournalViewState view =
            awaitTask(anna->container.read(journalRepositoryProvider).loadView());
        for (const JournalItem& item : view.items)
            if (item.localId == localId) return item;
        return std::nullopt;
    }
    JournalItem create(JournalKind kind) { return awaitTask(journal().createItem(kind)); }
    // Lets the saves already asked for reach the database: the store runs
    // its work in order, so two reads behind them come back after them.
    void drain() {
        FakeClock::settle();
        for (int i = 0; i < 2; ++i)
            awaitTask(anna->container.read(journalRepositoryProvider).loadView());
        FakeClock::settle();
    }
    // Waits until the stored item satisfies `check`.
    bool storedSoon(const QString& localId, const std::function<bool(const JournalItem&)>& check) {
        // An item that is missing counts as not yet there, so the wait goes on; the result is
        // false only when the time runs out.
        return waitFor([&] {
            const auto item = stored(localId);
            return item && check(*item);
        });
    }
    QString pdfFile(const QString& name, int pages = 2) {
        const QString path = dir.path() + "/" + name;
        QPdfWriter writer(path);
        QPainter painter(&writer);
        for (int i = 0; i < pages; ++i) {
            // A new writer already stands on its first page. Two pages need one newPage(); calling
            // it in the first round would leave a blank page in front.
            if (i > 0) writer.newPage();
            painter.drawText(200, 200, QStringLiteral("Boarding pass page %1").arg(i + 1));
        }
        // The painter must end while the writer still exists; this completes the PDF, so callers
        // can attach the file as soon as they have its path.
        painter.end();
        return path;
    }

    // Declared before `anna` and so removed after her client, whose files lie inside.
    QTemporaryDir dir;
    std::unique_ptr<ChatClient> anna;
    RecordingNotificationLayer* notifications = nullptr;
    RecordingShareLayer* sharing = nullptr;
};

}  // namespace

TEST_F(JournalEditors, ANoteSavesHalfASecondAfterTheLastKeyAndOnceMoreOnClose) {
    const JournalItem empty = create(JournalKind::note);
    auto editor = std::make_unique<JournalNoteEditorScreenModel>(anna->container, empty.localId);
    ASSERT_TRUE(editor->editing());
    EXPECT_TRUE(editor->focusBody());
    editor->setTitle("  Door code  ");
    // The body typed after these 300 ms starts the half second anew. At 300 + 499 ms the title is
    // already 799 ms old and still nothing is stored; one more millisecond completes the 500.
    anna->clock.advance(300);
    editor->setBody("4711 then #\n");
    anna->clock.advance(499);
    // Were a save under way, it would be in the database after this, so the empty body below
    // really means that none was started.
    drain();
    EXPECT_EQ(stored(empty.localId)->body, "");
    anna->clock.advance(1);
    EXPECT_TRUE(storedSoon(empty.localId, [](const JournalItem& i) {
        // The title is trimmed, while the body keeps its final line break.
        return i.title == "Door code" && i.body == "4711 then #\n";
    }));

    // Typed and left within the half second: the close saves it.
    editor->setBody("4712");
    // The clock has not moved since the last edit, so the timer cannot have saved it; destroying
    // the model does.
    editor.reset();
    EXPECT_TRUE(storedSoon(empty.localId, [](const JournalItem& i) { return i.body == "4712"; }));
}

TEST_F(JournalEditors, OpeningAndLeavingUnchangedWritesNothing) {
    JournalItem item = create(JournalKind::note);
    // The edit is newer than the created row the first sync pushes.
    anna->clock.advance(10);
    JournalItem::Changes changes;
    changes.title = QStringLiteral("Wifi");
    changes.body = QStringLiteral("quillo-guest");
    awaitTask(journal().saveItem(item.copyWith(changes)));
    // The editor opens on the item as the container shows it. Before the save is visible there it
    // would find an empty note and start in edit mode.
    ASSERT_TRUE(waitFor([&] {
        const auto shown = currentJournalItem(anna->container, item.localId);
        return shown && shown->title == "Wifi";
    }));
    // The stamp moves with each write, which makes it the measure for "nothing written". The clock
    // then goes 5 seconds on, so that a write would get a different value.
    const qint64 stamp = stored(item.localId)->updatedAtMs;
    anna->clock.advance(5000);
    {
        JournalNoteEditorScreenModel reading(anna->container, item.localId);
        EXPECT_FALSE(reading.editing());
        EXPECT_EQ(reading.viewTitle(), "Wifi");
        // Going into edit mode without typing is no change either; the model is closed at the end
        // of this block.
        reading.enterEditMode();
    }
    {
        // An empty note left without typing stays, untitled and unwritten.
        const JournalItem empty = create(JournalKind::note);
        const qint64 emptyStamp = stored(empty.localId)->updatedAtMs;
        anna->clock.advance(5000);
        { JournalNoteEditorScreenModel writing(anna->container, empty.localId); }
        drain();
        EXPECT_EQ(stored(empty.localId)->updatedAtMs, emptyStamp);
    }
    drain();
    EXPECT_EQ(stored(item.localId)->updatedAtMs, stamp);
}

TEST_F(JournalEditors, NothingIsWrittenAfterADeleteFromAnEditor) {
    const JournalItem note = create(JournalKind::note);
    const JournalItem list = create(JournalKind::checklist);
    const JournalItem ticket = create(JournalKind::ticket);
    {
        JournalNoteEditorScreenModel editor(anna->container, note.localId);
        // Leaves a delayed save waiting. The delete has to drop it, and the close at the end of
        // the block must not save either, since both would bring the note back.
        editor.setBody("typed just before the delete");
        editor.deleteItem();
        drain();
    }
    {
        JournalChecklistEditorScreenModel editor(anna->container, list.localId);
        editor.setTitle("renamed just before");
        editor.deleteItem();
        drain();
    }
    {
        JournalTicketDetailScreenModel editor(anna->container, ticket.localId);
        editor.setTitle("renamed just before");
        editor.deleteItem();
        drain();
    }
    // Well past the half second, so a timer that had outlived its editor would have written by
    // now.
    anna->clock.advance(2000);
    drain();
    for (const QString& id : {note.localId, list.localId, ticket.localId})
        EXPECT_FALSE(stored(id).has_value()) << id.toStdString();
}

TEST_F(JournalEditors, ChecklistEntriesSaveAtOnceAndTheNameWithThem) {
    const JournalItem list = create(JournalKind::checklist);
    auto editor =
        std::make_unique<JournalChecklistEditorScreenModel>(anna->container, list.localId);
    // Text that is blank after trimming is refused and takes no place in the list, so "milk" gets
    // index 0 and "tea" index 1.
    EXPECT_FALSE(editor->addItem("   "));
    EXPECT_TRUE(editor->addItem("  milk  "));
    EXPECT_TRUE(editor->addItem("tea"));
    editor->setTitle(" Groceries ");
    editor->toggle(1);
    // The tick's save already carries the new name, before its timer ran.
    ASSERT_TRUE(storedSoon(list.localId, [](const JournalItem& i) {
        return i.checklistItems.size() == 2 && i.checklistItems[1].checked;
    }));
    const JournalItem saved = *stored(list.localId);
    EXPECT_EQ(saved.title, "Groceries");
    ASSERT_EQ(saved.checklistItems.size(), 2);
    EXPECT_EQ(saved.checklistItems[0].text, "milk");
    EXPECT_TRUE(saved.checklistItems[1].checked);
    // Ticked entries over all entries: tea is ticked, milk is not.
    EXPECT_EQ(editor->progress(), "1 / 2");
    editor->removeItem(0);
    EXPECT_TRUE(storedSoon(list.localId,
                           [](const JournalItem& i) { return i.checklistItems.size() == 1; }));

    // Leaving unchanged still saves once, which lifts it to the top.
    const qint64 stamp = stored(list.localId)->updatedAtMs;
    // Without this step the save on close could carry the same stamp, and the comparison below
    // would not see it.
    anna->clock.advance(3000);
    editor.reset();
    EXPECT_TRUE(
        storedSoon(list.localId, [&](const JournalItem& i) { return i.updatedAtMs > stamp; }));
}

TEST_F(JournalEditors, TicketChoicesStoreAtOnce) {
    const JournalItem ticket = create(JournalKind::ticket);
    JournalTicketDetailScreenModel editor(anna->container, ticket.localId);
    // A new ticket starts in the category "other", without a date and without files.
    EXPECT_EQ(editor.category(), int(TicketCategory::other));
    EXPECT_FALSE(editor.hasDate());
    EXPECT_EQ(editor.countText(), "0 files");
    const qint64 stamp = stored(ticket.localId)->updatedAtMs;
    anna->clock.advance(1000);

    // Picking the category that is already set is not a change. The clock moved a second after the
    // stamp was taken, so a write would show.
    editor.setCategory(int(TicketCategory::other));
    drain();
    EXPECT_EQ(stored(ticket.localId)->updatedAtMs, stamp);

    editor.setTitle("Ferry to Split");
    // The choice is saved without moving the clock and takes along the title typed just before.
    editor.setCategory(int(TicketCategory::ferry));
    EXPECT_TRUE(storedSoon(ticket.localId, [](const JournalItem& i) {
        return i.title == "Ferry to Split" && i.ticketCategory == TicketCategory::ferry;
    }));

    const QDate day(2027, 7, 14);
    // An hour of -1 means a day without a time; it is stored as midnight local time of that day.
    editor.setDate(day, -1, 0);
    EXPECT_TRUE(storedSoon(ticket.localId, [&](const JournalItem& i) {
        return i.ticketDateMs == QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
    }));
    editor.clearDate();
    EXPECT_TRUE(storedSoon(ticket.localId, [](const JournalItem& i) { return !i.ticketDateMs; }));
    EXPECT_FALSE(editor.hasDate());

    editor.attachFile(pdfFile("booking.pdf"));
    // attachFile() returns before the copy is made, so the tile appears a little later.
    ASSERT_TRUE(waitFor([&] { return editor.attachments().size() == 1; }));
    EXPECT_EQ(editor.countText(), "1 files");
    const QVariantMap tile = editor.attachments().first().toMap();
    EXPECT_EQ(tile.value("fileName"), "booking.pdf");
    EXPECT_TRUE(tile.value("isPdf").toBool());
    EXPECT_EQ(stored(ticket.localId)->attachments.size(), 1);
}

TEST_F(JournalEditors, TheShareSheetGetsNamedCopiesAndTheText) {
    const JournalItem ticket = create(JournalKind::ticket);
    awaitTask(journal().addAttachment("boarding.pdf", ticket.localId, "application/pdf",
                                      pdfFile("one.pdf")));
    // The name has no extension and the source file is a PDF, yet the shared copy is called
    // seat.png: the declared MIME type decides.
    awaitTask(journal().addAttachment("seat", ticket.localId, "image/png", pdfFile("two.pdf")));
    // Read again because `ticket` was returned before the files were added and does not list them.
    const JournalItem withFiles = *stored(ticket.localId);
    awaitTask(shareJournalItem(&anna->container, withFiles, true));
    ASSERT_EQ(sharing->shared.size(), 1);
    const ShareRequest& request = sharing->shared.first();
    ASSERT_EQ(request.filePaths.size(), 2);
    EXPECT_EQ(QFileInfo(request.filePaths[0]).fileName(), "boarding.pdf");
    EXPECT_EQ(QFileInfo(request.filePaths[1]).fileName(), "seat.png");
    // The copy lies in another folder than the attachment, so the receiving application does not
    // get the journal's own file.
    EXPECT_NE(QFileInfo(request.filePaths[0]).absolutePath(),
              QFileInfo(withFiles.attachments[0].localPath).absolutePath());
    EXPECT_TRUE(request.text.contains("Category: other"));

    // The notes screen's share is the text alone.
    awaitTask(shareJournalItem(&anna->container, withFiles, false));
    ASSERT_EQ(sharing->shared.size(), 2);
    EXPECT_TRUE(sharing->shared[1].filePaths.isEmpty());
}

TEST_F(JournalEditors, ATicketSharedIntoAChatArrivesAsTextThenItsFirstFile) {
    // A second client watches the chat, so whatever it shows has been through the server.
    // `benceChat` is declared after `bence` and is therefore released first.
    auto bence = std::make_unique<ChatClient>(dir.path() + "/bence", server().baseUrl());
    ASSERT_TRUE(bence->signIn(demo::kBenceEmail));
    FamilyRef<ChatController> benceChat =
        bence->container.acquire(chatProvider, QString(demo::kDirectConversationId));

    JournalItem ticket = create(JournalKind::ticket);
    JournalItem::Changes changes;
    changes.title = QStringLiteral("Night train");
    awaitTask(journal().saveItem(ticket.copyWith(changes)));
    awaitTask(journal().addAttachment("ticket.pdf", ticket.localId, "application/pdf",
                                      pdfFile("night.pdf")));
    awaitTask(journal().addAttachment("second.pdf", ticket.localId, "application/pdf",
                                      pdfFile("other.pdf")));
    // The ticket with its new title and both files; `ticket` itself is still the untitled, empty
    // one.
    const JournalItem shared = *stored(ticket.localId);

    // This only opens the page where the chat is picked; nothing is sent until sendTo().
    shareJournalToChat(anna->container, shared, true);
    AppNavigator& navigator = anna->container.read(appNavigatorProvider);
    ASSERT_EQ(navigator.top().page.kind, "JournalShareToChatScreen");
    // No window shows the page here, so the test makes its model through the registry. It has no
    // parent and has to be deleted by hand.
    auto* picker = qobject_cast<JournalShareToChatScreenModel*>(
        PageRegistry::createModel(anna->container, navigator.top().page, nullptr));
    ASSERT_TRUE(picker);
    picker->sendTo(demo::kDirectConversationId, "Bence");
    // The picker goes away right after the choice, as its page would, and the upload and both
    // messages must carry on without it.
    delete picker;

    // Waits for exactly two messages, the text and one document, though the ticket has two files.
    // The longer limit leaves time for the upload.
    ASSERT_TRUE(waitFor(
        [&] {
            int found = 0;
            for (const Message& m : benceChat->state().messages)
                if (m.type == "document" || (m.text && m.text->startsWith("Night train"))) ++found;
            return found == 2;
        },
        30000));
    std::optional<Message> text, document;
    for (const Message& m : benceChat->state().messages) {
        if (m.type == "document") document = m;
        if (m.text && m.text->startsWith("Night train")) text = m;
    }
    ASSERT_TRUE(text && document);
    EXPECT_TRUE(text->text->contains("Category: other"));
    // The file sent is the one attached first; second.pdf stays behind.
    EXPECT_EQ(document->media->name.value_or(QString()), "ticket.pdf");
    // The text goes first; the file follows once uploaded.
    EXPECT_LE(text->createdAt, document->createdAt);
}

TEST_F(JournalEditors, AnEmptyNoteSharesNothing) {
    const JournalItem empty = create(JournalKind::note);
    // Asks the server as Bence with a new sign-in each time, so messages still waiting in the
    // admin's client are not counted.
    const auto serverCount = [&] {
        const QString token =
            server().signIn(demo::kBenceEmail).object().value("accessToken").toString();
        return server()
            .request("GET",
                     QString("/api/conversations/%1/messages?limit=100")
                         .arg(demo::kDirectConversationId),
                     QJsonValue(QJsonValue::Null), token)
            .object()
            .value("messages")
            .toArray()
            .size();
    };
    const auto before = serverCount();
    // The share of an untouched note, with no files beside it, so sendTo() has nothing to send and
    // must neither queue nor post a message.
    JournalShareToChatScreenModel picker(anna->container, {empty.shareText(), {}, {}, {}});
    picker.sendTo(demo::kDirectConversationId, "Bence");
    drain();
    // A text sent now would be in the outbox already.
    EXPECT_TRUE(awaitTask(anna->db().loadOutbox()).isEmpty());
    EXPECT_EQ(serverCount(), before);
}

TEST_F(JournalEditors, SettingsSwitchesActAtOnce) {
    // Both models read their preferences from one container. The notes screen has to follow a
    // switch at once, which is why the checks do not wait.
    SettingsJournalScreenModel settings(anna->container);
    NotesScreenModel notes(anna->container);
    EXPECT_TRUE(settings.remindersEnabled());
    EXPECT_TRUE(notes.showPhone());
    EXPECT_TRUE(notes.showAddress());
    settings.setShowPhone(false);
    EXPECT_FALSE(notes.showPhone());
    // The two switches are independent: hiding the phone leaves the address visible.
    EXPECT_TRUE(notes.showAddress());
    settings.setShowAddress(false);
    EXPECT_FALSE(notes.showAddress());
    settings.setShowPhone(true);
    EXPECT_TRUE(notes.showPhone());

    // A dated ticket reminds; switching the alerts off takes its reminders back.
    JournalItem ticket = create(JournalKind::ticket);
    JournalItem::Changes changes;
    // Six hours ahead, 21,600,000 ms, counted from the client's fake clock and not from the real
    // time.
    changes.ticketDateMs = anna->clock.now().toMSecsSinceEpoch() + 6 * 60 * 60 * 1000;
    awaitTask(journal().saveItem(ticket.copyWith(changes)));
    auto& reminders = anna->container.read(journalTicketRemindersProvider);
    // The sync's echo of the save may start the reminders' wait again after
    // the clock moved: time goes on until they are scheduled.
    ASSERT_TRUE(waitFor([&] {
        // Each round of the wait passes one whole debounce period, so a wait that was started
        // again still runs out.
        anna->clock.advance(JournalNotifier::kReminderDebounceMs);
        return reminders.trackedItems().contains(ticket.localId);
    }));
    settings.setRemindersEnabled(false);
    EXPECT_FALSE(settings.remindersEnabled());
    ASSERT_TRUE(waitFor([&] { return !reminders.trackedItems().contains(ticket.localId); }));
    // The cancelling reached the notification layer too; the ticket was not just dropped from the
    // tracked ones.
    EXPECT_FALSE(notifications->cancelled.isEmpty());
    // Switching the alerts on schedules the ticket again without another save of it.
    settings.setRemindersEnabled(true);
    EXPECT_TRUE(waitFor([&] { return reminders.trackedItems().contains(ticket.localId); }));
}

TEST_F(JournalEditors, ATappedTileOpensTheGalleryThePdfPageOrTheDefaultApp) {
    // Replaced before the first tile is opened, so no real application is started and each opened
    // path is recorded.
    auto* opener = &static_cast<RecordingFileOpener&>(anna->container.overrideWith(
        fileOpenerProvider, std::unique_ptr<FileOpener>(std::make_unique<RecordingFileOpener>())));
    const JournalItem ticket = create(JournalKind::ticket);
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(dir.path() + "/a.png", "PNG"));
    // The file on disk has no extension, while the attachment is named terms.docx; the opened copy
    // must carry the attachment's name.
    QFile docx(dir.path() + "/terms");
    ASSERT_TRUE(docx.open(QIODevice::WriteOnly));
    docx.write("PK\x03\x04 not really a document");
    // Closing writes the buffered bytes to disk before the file is attached.
    docx.close();
    const JournalAttachment picture = awaitTask(
        journal().addAttachment("a.png", ticket.localId, "image/png", dir.path() + "/a.png"));
    const JournalAttachment document = awaitTask(journal().addAttachment(
        "booking.pdf", ticket.localId, "application/pdf", pdfFile("booking.pdf")));
    const JournalAttachment other = awaitTask(journal().addAttachment(
        "terms.docx", ticket.localId, "application/octet-stream", dir.path() + "/terms"));
    const QList<JournalAttachment> all{picture, document, other};
    AppNavigator& navigator = anna->container.read(appNavigatorProvider);

    awaitTask(openJournalAttachmentViewer(&anna->container, all, picture));
    EXPECT_EQ(navigator.top().page.kind, "MediaGalleryScreen");
    // Goes back to where the test began, so the next check on the top page sees only what the next
    // tile opened.
    navigator.pop();
    awaitTask(openJournalAttachmentViewer(&anna->container, all, document));
    EXPECT_EQ(navigator.top().page.kind, "PdfViewerScreen");
    navigator.pop();
    awaitTask(openJournalAttachmentViewer(&anna->container, all, other));
    // One call after three tiles: the picture and the PDF were shown inside the app and did not
    // reach the opener.
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(QFileInfo(opener->opened.first()).fileName(), "terms.docx");
    // The other application gets a copy, not the file the journal keeps.
    EXPECT_NE(opener->opened.first(), other.localPath);
}
