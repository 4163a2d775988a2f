// The media bank screen's model against the dev server: picked files become
// upload jobs (the first in the foreground), selection and the bulk actions
// with their dialogs and toasts, the two confirmations of "Remove all", the
// item menu's rows, and the composer's strip sending an item without an
// upload.
#include "screens/media/media_bank_screen.h"
#include "chat_client_fixture.h"
#include "core/chat/chat_controller.h"
#include "core/media/media_bank_notifier.h"
#include "core/media/media_cache.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "services/media/media_dialogs.h"
#include "services/upload/media_service.h"
#include "view_fixture.h"
#include "widgets/composer/composer_model.h"
#include "widgets/media/media_bank_picker.h"
#include "widgets/media/media_image_provider.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQuickView>

#include <deque>

namespace {

// Answers the app's file questions from values a test sets beforehand, and logs each question in
// `asked` as kind, title and detail joined by colons. The bodies await nothing, so an answer is
// ready as soon as the question is put.
struct BankDialogs : MediaDialogs {
    // Handed out unchanged on each openFiles call; unlike `folders`, it isn't used up.
    QStringList picked;
    // One entry is consumed per chooseFolder call, front first. Once the queue is empty the answer
    // is nullopt, the same as an entry that holds nullopt.
    std::deque<std::optional<QString>> folders;
    QStringList asked;
    // Gives no path whatever is proposed, so a test can check that the question was asked but not
    // a file written through it.
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString proposed) override {
        asked << "save:" + title + ":" + proposed;
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> chooseFolder(QString title) override {
        asked << "folder:" + title;
        std::optional<QString> answer;
        if (!folders.empty()) {
            answer = folders.front();
            folders.pop_front();
        }
        co_return answer;
    }
    QCoro::Task<QStringList> openFiles(QString title, QStringList extensions) override {
        asked << "open:" + title + ":" + extensions.join(',');
        co_return picked;
    }
};

}  // namespace

class MediaBankScreenTest : public DevServerTest {
protected:
    // The client's data directory; the media cache sits in its "cache" subfolder.
    QTemporaryDir dir;
    // Holds the source files that file() writes for uploads.
    QTemporaryDir files;
    // The target folder for saved items. EmptyAndFailedBanks uses it as the data directory of its
    // second client instead.
    QTemporaryDir out;
    std::unique_ptr<ChatClient> anna;
    std::unique_ptr<MediaCache> cache;
    // Borrowed: the container inside `anna` owns the object, so this pointer is good just as long
    // as that client lives.
    BankDialogs* dialogs = nullptr;

    // The base set-up has to come first, because the client is built from the server's address.
    // Both overrides are in place before a test signs in or builds a model, so nothing has asked
    // for these services yet.
    void SetUp() override {
        DevServerTest::SetUp();
        anna = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
        anna->container.overrideWith(mediaBankUploaderProvider, std::unique_ptr<MediaBankUploader>(
                                                                    new MediaServiceBankUploader));
        // overrideWith hands back the object now stored in the container. The cast keeps its
        // concrete type, so tests can fill `picked` and `folders` and read `asked`.
        dialogs = &static_cast<BankDialogs&>(anna->container.overrideWith(
            mediaDialogsProvider, std::unique_ptr<MediaDialogs>(new BankDialogs)));
    }
    // The cache goes first because it was given a pointer to the client's API object.
    void TearDown() override {
        cache.reset();
        anna.reset();
    }
    // Sets the language before signing in, then waits until the bank has stopped loading, so a
    // test starts with a settled list. An ASSERT that fails here leaves this helper and not the
    // calling test.
    void signIn(const char* locale = "en") {
        anna->container.read(appLocalizationsProvider).setLocale(locale);
        ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
        ASSERT_TRUE(waitFor([&] { return !bank().state().isLoading(); }));
    }
    // Builds the model without any QML around it; `true` is the embedded flag that showBank passes
    // in the same place. The cache is made on the first call and shared by later ones. Since the
    // model gets a bare pointer to it, the model must go before TearDown drops the cache, which a
    // local in the test body does.
    std::unique_ptr<MediaBankScreenModel> screen() {
        auto model = std::make_unique<MediaBankScreenModel>(anna->container, true);
        MediaCache::Options options;
        options.supportDir = dir.path() + "/cache";
        if (!cache) {
            cache = std::make_unique<MediaCache>(options);
            cache->setApiClient(&anna->api());
        }
        model->setMediaCache(cache.get());
        return model;
    }
    MediaBankNotifier& bank() { return anna->container.read(mediaBankProvider); }
    AppToast& toast() { return anna->container.read(appToastProvider); }
    // Keeps the bank's own order, so it serves for counting as well as for membership checks. The
    // local list hides the fixture's `out` directory inside this method.
    QStringList ids() {
        QStringList out;
        for (const MediaBankItem& item : bank().current().items) out << item.id;
        return out;
    }
    // Writes 4096 identical bytes, so the name is the one thing that tells two test files apart.
    // The QFile closes when the method returns, which puts the bytes on disk before the path is
    // used.
    QString file(const QString& name) {
        const QString path = files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(4096, 'x'));
        return path;
    }
    // Moves the client's clock on by the queue's publish interval before reading the state. The
    // step is a side effect of each call, so polling through this method also drives the queue,
    // and some callers want just that.
    QList<MediaUploadJobState> jobs() {
        anna->clock.advance(MediaUploadQueueNotifier::kPublishMs);
        return anna->container.read(mediaUploadQueueProvider).state();
    }
    static QString dialogTitle(const MediaBankScreenModel& model) {
        return model.dialog().value("title").toString();
    }
};

// Follows three files from the dialog through the queue into the bank: the first is moved to the
// background, the last is cancelled while waiting, and two finish.
TEST_F(MediaBankScreenTest, ThreePickedFilesMakeOneForegroundAndTwoBackgroundJobs) {
    signIn();
    auto model = screen();
    // The first upload waits at the server, so the queue can be looked at.
    server().control("delay-next", {{"path", "/api/media-bank"}, {"method", "POST"}, {"ms", 1500}});
    dialogs->picked = {file("one.png"), file("two.jpg"), file("three.mp4")};
    model->pickAndUpload();
    ASSERT_TRUE(waitFor([&] { return jobs().size() == 3; }));
    // Pins the whole question: its title, and the accepted file endings in their order.
    EXPECT_EQ(dialogs->asked.value(0), "open:Add media:jpg,jpeg,png,webp,gif,mp4,mov,webm,mkv");
    QList<MediaUploadJobState> queued = jobs();
    EXPECT_EQ(queued[0].foregroundKey, QString("media-bank"));
    EXPECT_EQ(queued[1].foregroundKey, std::nullopt);
    EXPECT_EQ(queued[2].foregroundKey, std::nullopt);
    for (const auto& job : queued) EXPECT_EQ(job.scope, kMediaBankScope);
    EXPECT_EQ(queued[0].label, "one.png");
    // The three files have the same contents, so the video kind can come from nothing but the name
    // three.mp4.
    EXPECT_EQ(queued[2].kind, MediaUploadKind::video);

    // "Background" moves the first one to the background section; cancel
    // ends the last one before it starts.
    model->foregroundToBackground();
    // Called for its clock step; the returned list isn't needed.
    jobs();
    // Must have no effect. If it still reached the first job, the isActive() check below would
    // fail.
    model->cancelForegroundUpload();  // nothing in the foreground now
    auto& queue = anna->container.read(mediaUploadQueueProvider);
    // The id comes from the earlier snapshot, which still names the same job after the queue has
    // moved on.
    queue.cancel(queued[2].id);
    queued = jobs();
    EXPECT_EQ(queued[0].foregroundKey, std::nullopt);
    EXPECT_TRUE(queued[0].isActive());
    // A cancelled job stays in the list at its old place, so index 2 is still valid here.
    EXPECT_EQ(queued[2].phase, MediaUploadPhase::cancelled);

    // The two left arrive in front of the bank, newest first; the file name
    // is the file's own.
    ASSERT_TRUE(waitFor([&] { return ids().size() == 8; }, 20000));
    // Eight items are the six seeded ones plus two uploads; the cancelled three.mp4 adds none. The
    // uploads run in queue order, so two.jpg is the later one and comes first.
    EXPECT_EQ(bank().current().items[0].media.name, QString("two.jpg"));
    EXPECT_EQ(bank().current().items[1].media.name, QString("one.png"));
    EXPECT_EQ(model->itemCount(), 8);
}

TEST_F(MediaBankScreenTest, AFailedBulkDeleteKeepsTheListAndSaysWhy) {
    signIn();
    auto model = screen();
    model->enterSelection();
    EXPECT_TRUE(model->selecting());
    model->toggleSelect("mb-seed-1");
    model->toggleSelect("mb-seed-3");
    EXPECT_EQ(model->selectionTitle(), "2 selected");
    // Just one of the two deletes is set to fail, with its reason in the "error" field of the
    // reply. That text must reach the toast, and the count must still be six afterwards.
    server().control("fail-next", {{"path", "/api/media-bank/mb-seed-3"},
                                   {"method", "DELETE"},
                                   {"status", 500},
                                   {"body", QJsonObject{{"error", "Disk busy"}}}});
    model->deleteSelected();
    // Checked without waiting: the dialog has to be open by the time deleteSelected returns.
    ASSERT_TRUE(model->dialogOpen());
    EXPECT_EQ(dialogTitle(*model), "Delete selected?");
    EXPECT_EQ(model->dialog().value("body").toString(), "Delete 2 items from Media Bank?");
    model->answerDialog("delete");
    // Selection mode ends with the answer, before the server has replied, so a failed delete
    // doesn't bring it back.
    EXPECT_FALSE(model->selecting());
    ASSERT_TRUE(waitFor([&] { return toast().text() == "Disk busy"; }));
    EXPECT_EQ(toast().kind(), AppToast::Error);
    EXPECT_EQ(model->itemCount(), 6);
}

TEST_F(MediaBankScreenTest, ABulkDeleteToastsTheCountAndDecliningChangesNothing) {
    signIn("hu");
    auto model = screen();
    model->enterSelection("mb-seed-2");
    model->toggleSelect("mb-seed-4");
    // The unknown id counts as selected but not as deletable: selectedCount() gives 3 below, while
    // the dialog and the toast speak of 2.
    model->toggleSelect("gone-elsewhere");  // not in the bank: left out
    model->deleteSelected();
    EXPECT_EQ(model->dialog().value("body").toString(), "Törlöd a(z) 2 elemet a média bankból?");
    model->answerDialog("");  // dismissed
    // An empty answer stands for dismissal. It keeps the mode and the selection, so the second
    // deleteSelected can start from the same three ids.
    EXPECT_TRUE(model->selecting());
    EXPECT_EQ(model->selectedCount(), 3);
    EXPECT_EQ(requestCount(server(), "DELETE", "/api/media-bank/mb-seed-2"), 0);

    model->deleteSelected();
    model->answerDialog("delete");
    ASSERT_TRUE(waitFor([&] { return toast().text() == "2 elem törölve"; }));
    EXPECT_EQ(toast().kind(), AppToast::Success);
    EXPECT_FALSE(ids().contains("mb-seed-2"));
    EXPECT_FALSE(ids().contains("mb-seed-4"));

    // Everything selected has left the bank meanwhile: no dialog.
    model->enterSelection("mb-seed-2");
    // The one selected id was deleted above, which leaves nothing to ask about; the call ends
    // selection mode by itself.
    model->deleteSelected();
    EXPECT_FALSE(model->dialogOpen());
    EXPECT_FALSE(model->selecting());
}

TEST_F(MediaBankScreenTest, TogglingTheOnlyItemOffKeepsSelectionModeAndBackLeavesIt) {
    signIn();
    auto model = screen();
    // The same call has two meanings: outside selection mode it would open a menu, which needs a
    // view, and inside it toggles the item. The null view shows that the first case does nothing
    // and the second doesn't need one.
    model->pressCell(nullptr, "mb-seed-1", {});  // no view: no menu
    EXPECT_FALSE(model->selecting());
    model->enterSelection("mb-seed-1");
    model->pressCell(nullptr, "mb-seed-1", {});  // a long press toggles
    EXPECT_TRUE(model->selecting());
    EXPECT_EQ(model->selectedCount(), 0);
    EXPECT_EQ(model->selectionTitle(), "0 selected");
    // While selecting, a tap selects the cell too. The second argument is its position in the
    // list: mb-seed-5 is at index 4.
    model->tapCell("mb-seed-5", 4);
    EXPECT_EQ(model->selectedIdList(), QStringList{"mb-seed-5"});
    model->rightClickCell(nullptr, "mb-seed-6", {});  // nothing while selecting
    EXPECT_EQ(model->selectedIdList(), QStringList{"mb-seed-5"});
    // True means that the press was used up by leaving selection mode. The second call finds
    // nothing to leave and returns false, so the press is left to the caller.
    EXPECT_TRUE(model->back());
    EXPECT_FALSE(model->selecting());
    EXPECT_EQ(model->selectedCount(), 0);
    EXPECT_FALSE(model->back());
}

TEST_F(MediaBankScreenTest, RemoveAllDeletesOnlyAfterBothConfirmations) {
    signIn();
    auto model = screen();
    // The first round dismisses the opening dialog; the second accepts it and dismisses the one
    // that follows. Neither may send a delete.
    for (const char* declined : {"first", "second"}) {
        SCOPED_TRACE(declined);
        model->confirmRemoveAll(6);
        EXPECT_EQ(dialogTitle(*model), "Remove all from Media Bank?");
        EXPECT_EQ(model->dialog().value("body").toString(),
                  "Every photo and video in your Media Bank will be deleted on all devices.");
        if (QString(declined) == "first") {
            model->answerDialog("");
        } else {
            // The accepting answer swaps in the second dialog at once, so its title can be read on
            // the next line. The 6 in its text is the count given to confirmRemoveAll.
            model->answerDialog("removeAll");
            EXPECT_EQ(dialogTitle(*model), "Delete everything?");
            EXPECT_EQ(model->dialog().value("body").toString(),
                      "This cannot be undone. 6 items will be permanently deleted.");
            model->answerDialog("");
        }
        EXPECT_FALSE(model->dialogOpen());
        // Lets the event loop run for a moment, so that a request sent by mistake would have been
        // counted before the check.
        QTest::qWait(50);
        EXPECT_EQ(requestCount(server(), "DELETE", "/api/media-bank"), 0);
    }
    model->confirmRemoveAll(6);
    model->answerDialog("removeAll");
    // Both dialogs use the same answer key, so it has to be given twice.
    model->answerDialog("removeAll");
    ASSERT_TRUE(waitFor([&] { return model->itemCount() == 0; }));
    // Six items go with a single request on the whole bank. The count covers the declined rounds
    // as well, so they sent none.
    EXPECT_EQ(requestCount(server(), "DELETE", "/api/media-bank"), 1);
    EXPECT_EQ(model->phase(), MediaBankScreenModel::Phase::Empty);
}

TEST_F(MediaBankScreenTest, SavingSeveralToAFolderToastsTheCount) {
    signIn();
    auto model = screen();
    // One folder is queued for three items, so the app has to ask once and reuse the answer; a
    // second question would get nullopt.
    dialogs->folders.push_back(out.path());
    model->enterSelection("mb-seed-1");
    model->toggleSelect("mb-seed-3");
    model->toggleSelect("mb-seed-4");
    model->downloadSelected();
    EXPECT_FALSE(model->selecting());
    ASSERT_TRUE(waitFor([&] { return toast().text() == "Saved 3 files"; }));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(dialogs->asked.value(0), "folder:Choose folder");

    // One item goes through the save dialog alone, without the count.
    toast().hide();
    model->enterSelection("mb-seed-1");
    model->downloadSelected();
    // The log now holds two entries: the folder question from before and this save question.
    ASSERT_TRUE(waitFor([&] { return dialogs->asked.size() == 2; }));
    EXPECT_TRUE(dialogs->asked.value(1).startsWith("save:"))
        << dialogs->asked.value(1).toStdString();
    QTest::qWait(50);
    // The save dialog gave no path, so nothing was saved, and the wait above gives a late toast
    // time to show up.
    EXPECT_NE(toast().text(), "Saved 1 files");
}

TEST_F(MediaBankScreenTest, TheItemMenuHasRemoveAllOnlyWithMoreThanOneItem) {
    signIn("hu");
    auto model = screen();
    QStringList rows;
    // Flattens each row to icon, colon and label, with "!" marking a destructive one, so a single
    // comparison covers order, text and style.
    for (const auto& action : model->itemMenuActions("mb-seed-2"))
        rows << action.icon + ":" + action.label + (action.destructive ? "!" : "");
    EXPECT_EQ(rows, (QStringList{"checklist:Kijelölés", "download:Mentés az eszközre",
                                 "content_copy:Másolás a vágólapra", "delete_outline:Törlés!",
                                 "delete_sweep:Összes törlése!"}));
    // "Select" starts selection mode with the item.
    model->itemMenuActions("mb-seed-2").first().onTap();
    EXPECT_EQ(model->selectedIdList(), QStringList{"mb-seed-2"});
    // "Delete" asks first, in red text.
    model->itemMenuActions("mb-seed-2")[3].onTap();
    EXPECT_EQ(dialogTitle(*model), "Törlöd a média bankból?");
    const QVariantList actions = model->dialog().value("actions").toList();
    // The last action is the confirming one; it must not be a filled button.
    EXPECT_FALSE(actions.last().toMap().value("filled").toBool());
    model->answerDialog("delete");
    ASSERT_TRUE(waitFor([&] { return !ids().contains("mb-seed-2"); }));

    // Replaces the bank on the server with one generated item. The client sees it after the
    // refresh, and the menu then drops from five rows to four.
    server().control("media-bank", {{"userId", demo::kAdminId}, {"generate", 1}});
    awaitTask(bank().refresh());
    EXPECT_EQ(model->itemMenuActions("mb-gen-0").size(), 4);
}

TEST_F(MediaBankScreenTest, TheComposerStripSendsTheBanksMediaWithoutAnUpload) {
    signIn();
    ComposerModel composer(anna->container, demo::kDirectConversationId);
    // Entry 0 of the attach menu opens the bank strip, and the picker is taken from the composer
    // once that panel is open.
    composer.attachAction(0);
    ASSERT_EQ(composer.panel(), ComposerModel::Panel::MediaBank);
    MediaBankPickerModel* picker = composer.mediaBankPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(waitFor([&] { return picker->phase() == MediaBankPickerModel::Phase::Items; }));
    ASSERT_EQ(picker->items()->rowCount(), 6);
    // A video's tile shows its thumbnail; a picture without one its file.
    EXPECT_EQ(picker->items()->data(picker->items()->index(1), MediaBankStripModel::ThumbRole),
              "/api/media/file/video-1_thumb.png");
    EXPECT_EQ(picker->items()->data(picker->items()->index(0), MediaBankStripModel::ThumbRole),
              "/api/media/file/photo-1.png");

    // A sign-in apart from the client's, so the messages can be read straight from the server and
    // not from what the client believes it sent.
    const QString token =
        server().signIn(demo::kAdminEmail).object().value("accessToken").toString();
    // Newest first.
    auto newest = [&] {
        const QJsonArray list =
            server()
                .request("GET",
                         QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId),
                         QJsonValue(QJsonValue::Null), token)
                .object()
                .value("messages")
                .toArray();
        // With no messages this gives an empty object, whose lookups yield empty values, so the
        // waits below can simply poll again.
        return list.isEmpty() ? QJsonObject() : list.first().toObject();
    };
    // The baseline counts both upload routes. Comparing with it afterwards shows that sending a
    // bank item added no request to either.
    const int uploads = requestCount(server(), "POST", "/api/media/upload") +
                        requestCount(server(), "POST", "/api/media-bank");
    picker->pick("mb-seed-2");
    // Picking closes the panel straight away, before the message has reached the server.
    EXPECT_EQ(composer.panel(), ComposerModel::Panel::None);
    ASSERT_TRUE(waitFor([&] { return newest().value("type").toString() == "video"; }));
    QJsonObject sent = newest();
    EXPECT_EQ(sent.value("media").toObject().value("url").toString(),
              "/api/media/file/video-1.mp4");
    // Both an explicit null and an absent field count as "not a reply".
    EXPECT_TRUE(sent.value("replyTo").isNull() || sent.value("replyTo").isUndefined());
    EXPECT_EQ(requestCount(server(), "POST", "/api/media/upload") +
                  requestCount(server(), "POST", "/api/media-bank"),
              uploads);

    // While replying, the item answers that message.
    // Once the chat's history is in.
    ASSERT_TRUE(waitFor([&] {
        // startReply has no effect until the message is loaded, so it is tried again on each poll
        // until the composer reports a reply.
        composer.startReply("m-ab-3");
        return composer.replying();
    }));
    composer.attachAction(0);
    // The picker is fetched again here, because the panel was closed and reopened since the first
    // pick.
    composer.mediaBankPicker()->pick("mb-seed-3");
    ASSERT_TRUE(waitFor([&] {
        return newest().value("media").toObject().value("url").toString() ==
               "/api/media/file/photo-2.png";
    }));
    sent = newest();
    EXPECT_EQ(sent.value("replyTo").toObject().value("messageId").toString(), "m-ab-3");
    // Sending the item also ends the reply, so the next message would be an ordinary one.
    EXPECT_FALSE(composer.replying());
}

TEST_F(MediaBankScreenTest, AFailedBankLooksEmptyInTheStrip) {
    // Set before signing in, so that the very first load of the bank is the one that fails.
    server().control("fail-next",
                     {{"path", "/api/media-bank"}, {"method", "GET"}, {"status", 500}});
    anna->container.read(appLocalizationsProvider).setLocale("hu");
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    MediaBankPickerModel picker(anna->container, [](const MediaBankItem&) {});
    ASSERT_TRUE(waitFor([&] { return picker.phase() != MediaBankPickerModel::Phase::Loading; }));
    // The strip shows a failed load as an empty bank, while the screen model below reports the
    // same failure as an error.
    EXPECT_EQ(picker.phase(), MediaBankPickerModel::Phase::Empty);
    EXPECT_EQ(picker.emptyText(), "Még nincs elem a média bankban.");
    EXPECT_EQ(picker.title(), "Média bank");
    // The screen says why, with Retry.
    auto model = screen();
    EXPECT_EQ(model->phase(), MediaBankScreenModel::Phase::ErrorOnly);
    // The failure was set up without a body, so the text is the standard phrase for status 500 and
    // not a message of its own.
    EXPECT_EQ(model->errorText(), "Internal Server Error");
}

namespace {

// The screen in a window of its own: what it shows over the dev server's
// bank, with screenshots (QUILLO_SCREENSHOT_DIR) in English and Hungarian.
class MediaBankViews : public MediaBankScreenTest {
protected:
    std::unique_ptr<QmlWarningCatcher> catcher;
    std::unique_ptr<QQuickView> view;
    // Borrowed: showBank makes the model a child of the page, so it is deleted together with the
    // view.
    MediaBankScreenModel* model = nullptr;

    void SetUp() override {
        MediaBankScreenTest::SetUp();
        catcher = std::make_unique<QmlWarningCatcher>();
    }
    // The view goes first, while the cache and client that its image provider uses still exist.
    // Events are then processed before the check, so warnings raised during the shutdown count as
    // well.
    void TearDown() override {
        view.reset();
        QCoreApplication::processEvents();
        EXPECT_TRUE(catcher->warnings().isEmpty()) << catcher->warnings().join('\n').toStdString();
        catcher.reset();
        MediaBankScreenTest::TearDown();
    }
    // Builds the page by hand in a bare window. A previous view must be gone before this is called
    // again, since its image provider refers to the cache that is replaced here.
    void showBank(bool embedded) {
        MediaCache::Options options;
        options.supportDir = dir.path() + "/cache";
        cache = std::make_unique<MediaCache>(options);
        ApiClient* client = &anna->api();
        cache->setApiClient(client);
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The engine takes ownership of the provider. The provider in turn holds a reference to
        // the cache and a bare client pointer, so both must outlive the view.
        view->engine()->addImageProvider(
            QLatin1String(MediaImageProvider::kId),
            new MediaImageProvider(*cache, [client] { return client; }));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(560, 680);
        QQmlComponent component(view->engine(),
                                QUrl("qrc:/qt/qml/Quillo/screens/media/MediaBankScreen.qml"));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        model = new MediaBankScreenModel(anna->container, embedded);
        model->setMediaCache(cache.get());
        // Passing the model as an initial property means that the page's bindings never run
        // without one.
        auto* page = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{"model", QVariant::fromValue(model)}, {"embedded", embedded}}));
        ASSERT_NE(page, nullptr);
        model->setParent(page);
        // The parent item places the page in the scene, while the QObject parent on the next line
        // makes the window own it. The component itself can go at the end of this method.
        page->setParentItem(view->contentItem());
        page->setParent(view->contentItem());
        // The page isn't the view's root object, so the resize mode set above doesn't size it.
        page->setSize(view->size());
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    // Searches the visual tree depth first, parent before children, and returns the first visible
    // match. A null result therefore means either absent or hidden. A null start is allowed, so a
    // lookup that failed can be passed straight in.
    static QQuickItem* findIn(QQuickItem* item, const QString& name) {
        if (!item) return nullptr;
        if (item->objectName() == name && item->isVisible()) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = findIn(child, name)) return found;
        return nullptr;
    }
    QQuickItem* find(const QString& name) const { return findIn(view->contentItem(), name); }
    // A missing item gives an empty string, so a comparison fails or a wait polls again without
    // touching a null pointer.
    QString textOf(const QString& name) const {
        QQuickItem* item = find(name);
        return item ? item->property("text").toString() : QString();
    }
    void shoot(const QString& name) {
        // The pause comes before the folder check, so the timing is the same whether or not
        // pictures are saved.
        QTest::qWait(500);
        const QString folder = qEnvironmentVariable("QUILLO_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        view->grabWindow().save(QDir(folder).filePath(name + ".png"));
    }
    // Returns false while the cell or its picture doesn't exist yet, which makes it fit for
    // polling.
    bool picturesShown() {
        QQuickItem* cell = find("bankCell_mb-seed-3");
        QQuickItem* picture = cell ? findIn(cell, "mediaCellPicture") : nullptr;
        return picture && picture->property("status").toInt() == 2;
    }
    void sectionsSelectionAndBar(const char* locale, const char* today, const char* selected);
};

}  // namespace

// The shared body of the English and Hungarian tests, which pass in the expected texts as UTF-8.
// It visits the grid, the upload bar, selection and the dialogs in one window. Each dialog is
// declined, so the upload is the one change left at the end.
void MediaBankViews::sectionsSelectionAndBar(const char* locale, const char* today,
                                             const char* selected) {
    signIn(locale);
    showBank(false);
    ASSERT_TRUE(waitFor([&] { return find("bankCell_mb-seed-1") != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return picturesShown(); }));
    EXPECT_EQ(textOf("bankDayHeading"), QString::fromUtf8(today));
    EXPECT_NE(find("mediaBankAddFab"), nullptr);
    // An upload held at the server: its bar over the grid.
    server().control("delay-next", {{"path", "/api/media-bank"}, {"method", "POST"}, {"ms", 4000}});
    // The four-second hold keeps this upload running long enough for the bar to appear and be
    // photographed.
    model->uploadPaths({file("garden.png")});
    ASSERT_TRUE(waitFor([&] {
        // The clock is moved on in each poll, since the bar depends on the queue publishing its
        // state.
        anna->clock.advance(MediaUploadQueueNotifier::kPublishMs);
        return find("mediaBankUploadBar") != nullptr;
    }));
    shoot(QString("media_bank_%1").arg(locale));

    model->enterSelection("mb-seed-1");
    model->toggleSelect("mb-seed-3");
    ASSERT_TRUE(waitFor([&] { return find("mediaBankSelectionBar") != nullptr; }));
    EXPECT_EQ(textOf("mediaBankSelectionTitle"), QString::fromUtf8(selected));
    EXPECT_EQ(find("mediaBankAddFab"), nullptr);
    QQuickItem* first = find("bankCell_mb-seed-1");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(findIn(first, "bankCellSelected"), nullptr);
    EXPECT_EQ(findIn(find("bankCell_mb-seed-2"), "bankCellSelected"), nullptr);
    shoot(QString("media_bank_selection_%1").arg(locale));
    model->deleteSelected();
    ASSERT_TRUE(waitFor([&] { return find("infoDialogTitle") != nullptr; }));
    shoot(QString("media_bank_delete_dialog_%1").arg(locale));
    model->answerDialog("");
    // Dismissing the delete dialog leaves the selection in place, so the mode has to be ended
    // separately.
    model->exitSelection();
    model->confirmRemoveAll(6);
    model->answerDialog("removeAll");
    // The first dialog's text has no number in it, so a "6" shows that the second one is on
    // screen.
    ASSERT_TRUE(waitFor([&] { return textOf("infoDialogBody").contains("6"); }));
    shoot(QString("media_bank_remove_all_%1").arg(locale));
    model->answerDialog("");
    // Six seeded items plus the upload make seven. The limit is generous because the server holds
    // the upload for four seconds.
    ASSERT_TRUE(waitFor([&] { return model->itemCount() == 7; }, 20000));
}

TEST_F(MediaBankViews, SectionsSelectionUploadBarAndDialogsEnglish) {
    sectionsSelectionAndBar("en", "Today", "2 selected");
}

TEST_F(MediaBankViews, SectionsSelectionUploadBarAndDialogsHungarian) {
    sectionsSelectionAndBar("hu", "Ma", "2 kijelölve");
}

TEST_F(MediaBankViews, EmptyAndFailedBanks) {
    for (const char* locale : {"en", "hu"}) {
        SCOPED_TRACE(locale);
        // Taken down from the user to the used: the view refers to the cache, and the cache to the
        // client.
        view.reset();
        cache.reset();
        anna.reset();
        server().control("reset");
        // Each language gets its own data directory, so the Hungarian client doesn't start with
        // what the English one stored.
        anna = std::make_unique<ChatClient>(QString(locale) == "en" ? dir.path() : out.path(),
                                            server().baseUrl());
        // The new client has a new container, so the override made in SetUp has to be repeated.
        anna->container.overrideWith(mediaBankUploaderProvider, std::unique_ptr<MediaBankUploader>(
                                                                    new MediaServiceBankUploader));
        // The bank is emptied before signing in, so the first load already finds no items.
        server().control("media-bank", {{"userId", demo::kAdminId}, {"items", QJsonArray{}}});
        signIn(locale);
        showBank(true);
        ASSERT_TRUE(waitFor([&] { return find("mediaBankEmpty") != nullptr; }));
        EXPECT_EQ(textOf("mediaBankEmpty"),
                  QString(locale) == "en"
                      ? "Add photos or videos here — they sync to all your devices."
                      : "Ide tehetsz fotókat és videókat — minden eszközödön megjelennek.");
        EXPECT_NE(find("mediaBankAdd"), nullptr);  // the embedded "Add media" pill
        shoot(QString("media_bank_empty_%1").arg(locale));

        server().control("fail-next", {{"path", "/api/media-bank"},
                                       {"method", "GET"},
                                       {"status", 500},
                                       {"body", QJsonObject{{"error", "The bank is closed"}}}});
        // The refresh fails while the list is empty, so the error fills the page and offers Retry
        // instead of appearing as a banner.
        awaitTask(bank().refresh());
        ASSERT_TRUE(waitFor([&] { return find("mediaBankRetry") != nullptr; }));
        EXPECT_EQ(textOf("mediaBankError"), "The bank is closed");
        EXPECT_EQ(textOf("mediaBankRetry"), QString(locale) == "en" ? "Retry" : "Újra");
        shoot(QString("media_bank_error_%1").arg(locale));

        // Items back with the error still set: the banner over the grid.
        awaitTask(bank().uploadFile(file("back.png"), std::make_shared<ApiCancelToken>(),
                                    std::nullopt, {}));
        ASSERT_TRUE(waitFor([&] { return find("mediaBankBanner") != nullptr; }));
        EXPECT_EQ(textOf("mediaBankBannerText"), "The bank is closed");
        EXPECT_EQ(find("mediaBankError"), nullptr);
        shoot(QString("media_bank_banner_%1").arg(locale));
    }
}
