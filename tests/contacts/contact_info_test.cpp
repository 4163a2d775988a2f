// The contact page against the dev server: what is chosen on this device
// stays here, what changes on the server is seen by the other client, and
// every action ends in its toast (success or error) in both languages.
#include "contacts_fixture.h"
#include "core/chat/chat_wallpaper.h"
#include "core/chat/connections_notifier.h"
#include "core/chat/contact_media.h"
#include "core/chat/contact_prefs.h"
#include "core/location/kitten_battery.h"
#include "core/media/media_cache.h"
#include "core/people/privacy_settings.h"
#include "core/prefs/nivora_routine_prefs.h"
#include "e2e/e2e_service.h"
#include "screens/chat/chat_header.h"
#include "screens/chat/conversation_list_model.h"
#include "screens/contacts/avatar_pages.h"
#include "screens/contacts/contact_info_screen.h"
#include "screens/contacts/group_info_screen.h"
#include "screens/people/people_list_model.h"

#include <QFileInfo>
#include <QImageReader>

namespace {

// Drives the contact page through its model, without drawing it, and checks the outcome in the
// page, the stored preferences, the server and Bence's client. A test opens the page, calls an
// action, answers its dialogs by key ("ok", or an empty key to cancel), waits for actionFinished
// and then reads the toast. The signal spy has to exist before the action starts, or an early
// finish would be missed. A false result from awaitFinished stands for a failed action, which the
// error tests expect. The helpers here open pages, fill the chat with media and look into the
// media cache.
class ContactInfoTest : public ContactsTest {
protected:
    // Pushes the page on the given client's navigator and returns its model. Both ids are passed
    // because the page deals with the person as well as with the chat.
    ContactInfoScreenModel* open(ChatClient& c, const QString& userId,
                                 const QString& conversationId) {
        return push<ContactInfoScreenModel>(
            c, "ContactInfoScreen", {{"userId", userId}, {"conversationId", conversationId}});
    }
    ContactInfoScreenModel* openBence() {
        return open(*anna, demo::kBenceId, demo::kDirectConversationId);
    }
    // Looks once, without waiting. A list that has not loaded also gives false, so a false result
    // alone does not prove that the chat is hidden.
    bool isVisibleInChats(ChatClient& c, const QString& id) {
        const auto& visible = c.container.read(visibleChatsProvider).state();
        if (!visible.hasValue()) return false;
        for (const Conversation& conv : *visible.value)
            if (conv.id == id) return true;
        return false;
    }
    // The ids of the conversation's photos and videos as the server lists them.
    QSet<QString> photoAndVideoIds(const char* email) {
        // Asks with the token of the given account, so the listings of the two members can be
        // compared. Only one request is made, with a limit of 200, which leaves room for the 77
        // messages added below.
        const auto answer = server->request(
            "GET",
            QString("/api/conversations/%1/media?limit=200").arg(demo::kDirectConversationId), {},
            tokenOf(email));
        QSet<QString> ids;
        // Voice messages are in the same listing and are left out here.
        for (const QJsonValue& item : answer.json["items"].toArray())
            if (item["type"] == "image" || item["type"] == "video")
                ids.insert(item["messageId"].toString());
        return ids;
    }
    // 70 photos (the last ten sharing one millisecond), 4 videos and 3 voice
    // messages: more than one page of the media listing.
    QStringList addManyMedia() {
        QJsonArray messages;
        // Two days back keeps all added messages in the past, even the photos dated up to an hour
        // after this moment.
        const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-2);
        auto add = [&](const QString& type, const QString& file, const QDateTime& at) {
            messages.append(QJsonObject{
                {"senderId", demo::kBenceId},
                {"type", type},
                {"createdAt", at.toString(Qt::ISODateWithMs)},
                {"media", QJsonObject{{"url", "/api/media/file/" + file},
                                      {"thumbUrl", "/api/media/file/" + file + "_t.png"},
                                      {"name", file}}}});
        };
        // Photos 0 to 59 are a minute apart, so number 59 is at 3540 seconds; numbers 60 to 69 all
        // fall on 3600. Time alone cannot put those ten in order.
        for (int i = 0; i < 70; ++i)
            add("image", QString("gen-p%1.png").arg(i), base.addSecs(i < 60 ? i * 60 : 3600));
        // Videos lie ten minutes before the oldest photo and voice messages twenty, so from newest
        // to oldest the photos come first and the videos reach a later page.
        for (int i = 0; i < 4; ++i)
            add("video", QString("gen-v%1.mp4").arg(i), base.addSecs(-600 - i));
        // The voice references are returned so that a test can check that deleting photos and
        // videos leaves them cached.
        QStringList voices;
        for (int i = 0; i < 3; ++i) {
            add("audio", QString("gen-a%1.bin").arg(i), base.addSecs(-1200 - i));
            voices << QString("/api/media/file/gen-a%1.bin").arg(i);
        }
        const auto answer = server->control(
            "add-messages",
            {{"conversationId", demo::kDirectConversationId}, {"messages", messages}});
        // 70 + 4 + 3 = 77. This is an EXPECT because an ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_EQ(answer["messages"].toArray().size(), 77);
        return voices;
    }
    // Cache entries are looked up by absolute address, so the server-relative reference is first
    // resolved against Anna's API.
    bool cached(const QString& reference) {
        MediaCache& cache = MediaCache::instance();
        return cache.manager()
            .fileFromCache(cache.absoluteUrl(&anna->api(), reference))
            .has_value();
    }
};

TEST_F(ContactInfoTest, TheNicknameIsStoredTrimmedHereOnlyAndBlanksRemoveIt) {
    setLocale(*anna, "hu");
    auto* page = openBence();
    ASSERT_NE(page, nullptr);
    // The name without a nickname, kept to compare with once the nickname is removed again.
    const QString name = page->displayName();
    page->editNickname();
    EXPECT_EQ(page->dialog()["title"].toString(), "Becenév");
    EXPECT_EQ(page->dialog()["hint"].toString(), "Megjelenített név ehhez a csevegéshez");
    EXPECT_EQ(page->dialog()["field"].toString(), name);
    page->setDialogField("  Benny  ");
    page->answerDialog("ok");
    EXPECT_EQ(page->displayName(), "Benny");
    // The stored preference is read as well, since a page that merely displayed the new name would
    // pass the check above.
    EXPECT_EQ(anna->container.read(contactPrefsProvider).nickname(demo::kBenceId), "Benny");

    page->editNickname();
    EXPECT_EQ(page->dialog()["field"].toString(), "Benny");
    page->setDialogField("Other");
    page->answerDialog("");  // cancelled: unchanged
    EXPECT_EQ(page->displayName(), "Benny");

    page->editNickname();
    // Three blanks trim to nothing, and that removes the entry: the preference then holds no value
    // at all, not an empty nickname.
    page->setDialogField("   ");
    page->answerDialog("ok");
    EXPECT_EQ(page->displayName(), name);
    EXPECT_FALSE(anna->container.read(contactPrefsProvider).nickname(demo::kBenceId).has_value());
    // Never sent anywhere.
    for (const auto& r : server->requests())
        EXPECT_FALSE(r.toObject()["body"].toVariant().toString().contains("Benny"));
}

// The screens that show Bence's name follow a nickname set on the contact
// page at once, without fetching any list again.
TEST_F(ContactInfoTest, ANicknameReachesTheChatListTheChatHeaderAndPeopleWithoutAReload) {
    // The three models are created before the nickname is set, so they can only show it by
    // following the change.
    ConversationListModel chats(anna->container);
    PeopleListModel people(anna->container);
    ChatHeaderModel header(anna->container, demo::kDirectConversationId);
    // Finds a row by its id, which both list models keep under the first user role. The result is
    // empty when there is no such row, and the wait below uses that to tell that a list is still
    // loading.
    const auto titleIn = [](const QAbstractItemModel& model, const QString& id, int role) {
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            if (model.data(index, Qt::UserRole + 1).toString() == id)
                return model.data(index, role).toString();
        }
        return QString();
    };
    const auto chatTitle = [&] {
        return titleIn(chats, demo::kDirectConversationId, ConversationListModel::TitleRole);
    };
    const auto personName = [&] {
        return titleIn(people, demo::kBenceId, PeopleListModel::NameRole);
    };
    // Both lists must have loaded before the requests are counted, or their first fetches would
    // look like reloads.
    ASSERT_TRUE(waitFor([&] { return !chatTitle().isEmpty() && !personName().isEmpty(); }));
    const QString name = chatTitle();
    EXPECT_EQ(header.title(), name);
    EXPECT_EQ(personName(), name);
    // Requests from this index on were made after the lists had loaded; only those are examined at
    // the end.
    const qsizetype fetches = server->requests().size();

    auto* page = openBence();
    page->editNickname();
    page->setDialogField("  Benny ");
    page->answerDialog("ok");
    // The header must change within the call itself, while the two lists are given time to follow.
    EXPECT_EQ(header.title(), "Benny");
    EXPECT_TRUE(waitFor([&] { return chatTitle() == "Benny" && personName() == "Benny"; }))
        << chatTitle().toStdString() << " / " << personName().toStdString();

    // A second page of the same contact, opened later, shows the same name.
    navigator(*anna).popAppRoute();
    page = openBence();
    EXPECT_EQ(page->displayName(), "Benny");

    page->editNickname();
    page->setDialogField("   ");  // blanks: back to the server's name everywhere
    page->answerDialog("ok");
    // Removing the nickname has to travel the same way as setting it, again at once for the
    // header.
    EXPECT_EQ(header.title(), name);
    EXPECT_TRUE(waitFor([&] { return chatTitle() == name && personName() == name; }));
    // The other chats keep their titles.
    EXPECT_EQ(titleIn(chats, demo::kGroupConversationId, ConversationListModel::TitleRole),
              "Family");

    const QJsonArray requests = server->requests();
    for (qsizetype i = fetches; i < requests.size(); ++i) {
        const QJsonObject r = requests[i].toObject();
        // The query is cut off and the path compared whole: "/api/users?x=1" counts as a reload of
        // the list, while "/api/users/ID/clients", which the contact page asks for, does not.
        const QString path = r["path"].toString().section(u'?', 0, 0);
        EXPECT_FALSE(r["method"] == "GET" && (path == "/api/conversations" || path == "/api/users"))
            << path.toStdString();
    }
}

// The success toasts of the contact and group pages in Hungarian, one flow
// each through the page (the English ones are asserted with their flows).
TEST_F(ContactInfoTest, EveryPagesSuccessToastInHungarian) {
    setLocale(*anna, "hu");
    const QString group = makeGroup();
    // Wraps an action into a flow that is run later. The action is captured by value because the
    // parameter is gone by the time the flow runs.
    const auto contactFlow = [&](std::function<void(ContactInfoScreenModel*)> act) {
        return [this, act] {
            auto* page = openBence();
            QSignalSpy done(page, &ContactInfoScreenModel::actionFinished);
            act(page);
            return awaitFinished(done, 30000);
        };
    };
    // The same for a group, except that the flow closes the page itself, so the next case does not
    // start on top of it.
    const auto groupFlow = [&](std::function<void(GroupInfoScreenModel*)> act) {
        return [this, act, group] {
            auto* page =
                push<GroupInfoScreenModel>(*anna, "GroupInfoScreen", {{"conversationId", group}});
            // Created before the action, which may finish before the call returns.
            QSignalSpy done(page, &GroupInfoScreenModel::actionFinished);
            act(page);
            const bool ok = awaitFinished(done, 30000);
            navigator(*anna).popAppRoute();
            return ok;
        };
    };
    struct Case {
        const char* what;
        std::function<bool()> run;
        const char* toast;
    };
    // The order matters. Media is deleted while the chat still has some, then the chat is emptied,
    // then deleted; and the group needs its photo set before that photo can be removed.
    const std::vector<Case> cases{
        {"delete all media", contactFlow([&](ContactInfoScreenModel* page) {
             // A failed ASSERT leaves only this lambda. The deletion is then never started, so the
             // flow cannot report success and the case fails in the loop below.
             ASSERT_TRUE(waitFor([&] { return page->mediaState() == "data"; }));
             page->deleteAllMedia();
             page->answerDialog("ok");
         }),
         "Média eltávolítva erről az eszközről"},
        {"empty chat", contactFlow([](ContactInfoScreenModel* page) {
             page->emptyChat();
             page->answerDialog("ok");
         }),
         "Csevegés ürítve a te eszközödről"},
        {"delete conversation", contactFlow([](ContactInfoScreenModel* page) {
             page->deleteConversation();
             // Deleting a conversation asks twice, so two answers are given in a row.
             page->answerDialog("ok");
             page->answerDialog("ok");
         }),
         "Csevegés törölve a te eszközödről"},
        {"group photo", groupFlow([&](GroupInfoScreenModel* page) {
             // What the picker hands back the next time the page asks for a picture.
             picker->next = fixtureImage("group.png", 32, 32);
             page->changeAvatar();
         }),
         "Csoportfotó frissítve"},
        {"group photo removed", groupFlow([](GroupInfoScreenModel* page) {
             ASSERT_TRUE(page->canRemovePhoto());
             page->removeAvatar();
             page->answerDialog("ok");
         }),
         "Csoportfotó eltávolítva"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.run());
        EXPECT_EQ(toast(*anna).text(), QString::fromUtf8(c.toast));
    }
}

TEST_F(ContactInfoTest, ALocalPictureIsPickedCroppedAndStoredWithoutUploading) {
    auto* page = openBence();
    QSignalSpy done(page, &ContactInfoScreenModel::actionFinished);
    picker->next = fixtureImage("wide.png", 300, 200, Qt::blue);
    page->changeAvatar();
    // The crop page is opened by the contact page after the picker has answered, so it is awaited
    // and not expected at once.
    ASSERT_TRUE(waitFor([&] { return navigator(*anna).top().page.kind == "AvatarCropScreen"; }));
    // The test did not push this page, so its model is looked up through the id of the top entry.
    // The cast gives null if another kind of page is there.
    auto* crop =
        qobject_cast<AvatarCropScreenModel*>(navigator(*anna).modelFor(navigator(*anna).top().id));
    ASSERT_NE(crop, nullptr);
    // Writes the framed square to a file and returns its path, which is empty on failure. The
    // contact page then makes its own copy.
    const QString framed = crop->done();
    ASSERT_FALSE(framed.isEmpty());
    ASSERT_TRUE(awaitFinished(done));
    EXPECT_EQ(navigator(*anna).top().page.kind, "ContactInfoScreen");
    // The page gives the picture as a URL, while the file checks need a plain path.
    const QString local = QUrl(page->localAvatar()).toLocalFile();
    ASSERT_TRUE(QFileInfo::exists(local));
    EXPECT_EQ(QImageReader(local).size(), QSize(300, 300));  // the framing circle's square
    EXPECT_FALSE(QFileInfo::exists(framed));                 // the stored copy is all that stays
    EXPECT_EQ(requestCount(*server, "POST", "/api/media/upload"), 0);

    // Leaving the crop page keeps the picture as it was.
    picker->next = fixtureImage("other.png", 50, 50);
    page->changeAvatar();
    ASSERT_TRUE(waitFor([&] { return navigator(*anna).top().page.kind == "AvatarCropScreen"; }));
    // Closing the crop page without calling done() is how a user cancels.
    navigator(*anna).popAppRoute();
    // A cancelled pick has no result to wait for, so a wrong late change gets a moment to show
    // itself.
    QTest::qWait(100);
    EXPECT_EQ(QUrl(page->localAvatar()).toLocalFile(), local);
}

TEST_F(ContactInfoTest, HidingFromChatsAndShowingAgainInBothLanguages) {
    // Both passes use the same client and chat. Each must therefore end with the chat shown again
    // and the page closed, or the first check of the next pass fails.
    for (const char* locale : {"en", "hu"}) {
        SCOPED_TRACE(locale);
        setLocale(*anna, locale);
        const bool hu = QByteArray(locale) == "hu";
        auto* page = openBence();
        QSignalSpy done(page, &ContactInfoScreenModel::actionFinished);
        // The switch has no known value until the state has loaded from the server.
        ASSERT_TRUE(waitFor([&] { return !page->meStateLoading(); }));
        EXPECT_FALSE(page->hiddenFromChats());
        page->setHiddenFromChats(true);
        // Busy is set before the call returns, so the page can show it immediately.
        EXPECT_TRUE(page->busy());
        ASSERT_TRUE(awaitFinished(done));
        EXPECT_EQ(toast(*anna).text(),
                  hu ? "Elrejtve a Csevegések listában" : "Hidden from Chats list");
        // The switch may follow a little after the action has finished, hence a wait and not a
        // direct check.
        ASSERT_TRUE(waitFor([&] { return page->hiddenFromChats(); }));
        EXPECT_FALSE(isVisibleInChats(*anna, demo::kDirectConversationId));
        page->setHiddenFromChats(false);
        ASSERT_TRUE(awaitFinished(done));
        EXPECT_EQ(toast(*anna).text(),
                  hu ? "Újra látható a Csevegések listában" : "Shown in Chats list again");
        EXPECT_TRUE(isVisibleInChats(*anna, demo::kDirectConversationId));
        EXPECT_FALSE(page->busy());
        navigator(*anna).popAppRoute();
    }
}

TEST_F(ContactInfoTest, EmptyingClearsTheChatHereOnlyAndClosesThePage) {
    startBence();
    // Taken before the page is pushed, so reaching the same depth again means the page has closed.
    const int depth = navigator(*anna).depth();
    auto* page = openBence();
    QSignalSpy done(page, &ContactInfoScreenModel::actionFinished);
    page->emptyChat();
    EXPECT_EQ(page->dialog()["title"].toString(), "Empty this chat?");
    page->answerDialog("ok");
    ASSERT_TRUE(awaitFinished(done));
    EXPECT_EQ(toast(*anna).text(), "Chat emptied on your device");
    EXPECT_EQ(navigator(*anna).depth(), depth);
    // Emptying keeps the chat in the list; only deleting takes it out.
    EXPECT_TRUE(conversationOf(*anna, demo::kDirectConversationId).has_value());
    // The same address is asked with each member's token: Anna must get no messages while Bence
    // still gets his.
    const auto mine = server->request(
        "GET", QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId), {},
        tokenOf(demo::kAdminEmail));
    EXPECT_TRUE(mine.json["messages"].toArray().isEmpty());
    const auto his = server->request(
        "GET", QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId), {},
        tokenOf(demo::kBenceEmail));
    EXPECT_FALSE(his.json["messages"].toArray().isEmpty());
}

TEST_F(ContactInfoTest, DeletingAsksTwiceAndFromTheHomePanelOnlyThisPageCloses) {
    const int home = navigator(*anna).depth();
    auto* page = openBence();
    QSignalSpy done(page, &ContactInfoScreenModel::actionFinished);
    page->deleteConversation();
    EXPECT_EQ(page->dialog()["title"].toString(), "Delete this conversation?");
    // The first "ok" sends nothing; it only replaces the dialog with the second question.
    page->answerDialog("ok");
    EXPECT_EQ(page->dialog()["title"].toString(), "Are you sure?");
    page->answerDialog("");  // the second dialog cancelled: nothing happens
    // Gives a request that should not exist the time to reach the server before the count is
    // taken.
    QTest::qWait(100);
    EXPECT_EQ(requestCount(
                  *server, "POST",
                  QString("/api/conversations/%1/delete-for-me").arg(demo::kDirectConversationId)),
              0);

    page->deleteConversation();
    page->answerDialog("ok");
    page->answerDialog("ok");
    ASSERT_TRUE(awaitFinished(done));
    EXPECT_EQ(toast(*anna).text(), "Conversation deleted on your device");
    EXPECT_EQ(navigator(*anna).depth(), home);  // the home stays
    EXPECT_FALSE(conversationOf(*anna, demo::kDirectConversationId).has_value());
}

TEST_F(ContactInfoTest, DeletingFromAChatPageClosesBothPages) {
    const int home = navigator(*anna).depth();
    // Puts a chat page under the contact page, two levels above the home, so deleting has to close
    // both.
    navigator(*anna).push(AppPage{"ChatScreen", {{"conversationId", demo::kDirectConversationId}}});
    auto* page = openBence();
    QSignalSpy done(page, &ContactInfoScreenModel::actionFinished);
    page->deleteConversation();
    page->answerDialog("ok");
    page->answerDialog("ok");
    ASSERT_TRUE(awaitFinished(done));
    // The chat page may close after the action has already reported its end, so the depth is
    // awaited.
    ASSERT_TRUE(waitFor([&] { return navigator(*anna).depth() == home; }));
    QTest::qWait(200);  // a late close of the chat page must not take the home
    EXPECT_EQ(navigator(*anna).depth(), home);
}

TEST_F(ContactInfoTest, EncryptionNeedsThePartnersKeysThenGoesOnAndOff) {
    // These passes come before Bence's client is started: no keys of his are on the server yet,
    // and each attempt must fail with the explanation.
    for (const char* locale : {"en", "hu"}) {
        setLocale(*anna, locale);
        auto* page = openBence();
        QSignalSpy done(page, &ContactInfoScreenModel::actionFinished);
        page->setEncryption(true);
        // Key work gets up to 30 seconds here and below. The action must end in failure, not
        // merely leave the switch off.
        ASSERT_FALSE(awaitFinished(done, 30000));
        EXPECT_EQ(toast(*anna).text(),
                  QByteArray(locale) == "hu"
                      ? "A partnered még nem nyitotta meg a Quillo-t. Kérd meg, hogy "
                        "jelentkezzen be, majd kapcsold be újra a titkosítást."
                      : "Your contact has not opened Quillo yet. Ask them to sign in, then "
                        "turn encryption on again.");
        EXPECT_FALSE(page->encrypted());
        navigator(*anna).popAppRoute();
    }
    startBence();
    // The upload is awaited, so the keys are certain to be there when Anna tries again.
    awaitTask(bence->container.read(e2eServiceProvider).uploadDeviceKeys());
    auto* page = openBence();
    QSignalSpy done(page, &ContactInfoScreenModel::actionFinished);
    page->setEncryption(true);
    ASSERT_TRUE(awaitFinished(done, 30000));
    EXPECT_TRUE(waitFor([&] { return page->encrypted(); }));
    // Encryption belongs to the conversation and not to this device, so Bence's client must see it
    // turned on too.
    EXPECT_TRUE(
        waitFor([&] { return conversationOf(*bence, demo::kDirectConversationId)->e2eEnabled; }));
    page->setEncryption(false);
    ASSERT_TRUE(awaitFinished(done, 30000));
    EXPECT_TRUE(waitFor([&] { return !page->encrypted(); }));
}

TEST_F(ContactInfoTest, HidingOnesPresenceFromBenceTakesItOffHisClient) {
    startBence();
    // Looks Anna up anew on each call, so every wait below sees the current state of Bence's list
    // and not an old copy.
    auto annaAsBenceSees = [&] {
        return bence->container.read(usersProvider).userById(demo::kAdminId);
    };
    // She must first be seen online; otherwise finding her offline later would prove nothing.
    ASSERT_TRUE(waitFor([&] { return annaAsBenceSees()->online; }));
    auto* page = openBence();
    QSignalSpy done(page, &ContactInfoScreenModel::actionFinished);
    ASSERT_TRUE(waitFor([&] { return !page->hideSeenLoading(); }));
    EXPECT_FALSE(page->hideSeen());
    page->setHideSeen(true);
    ASSERT_TRUE(awaitFinished(done));
    EXPECT_TRUE(page->hideSeen());
    // No refresh is asked for here: the change has to reach his running client by itself.
    EXPECT_TRUE(waitFor([&] { return !annaAsBenceSees()->online; }));
    // A fresh load of his user list does not give it back either.
    awaitTask(bence->container.read(usersProvider).refreshUsers());
    // After a full reload these values come from the server, so they show that it withholds both
    // the online state and the time last seen, and that his client does not merely hide them.
    EXPECT_FALSE(annaAsBenceSees()->online);
    EXPECT_FALSE(annaAsBenceSees()->lastSeenAt.has_value());

    page->setHideSeen(false);
    ASSERT_TRUE(awaitFinished(done));
    EXPECT_FALSE(page->hideSeen());
    EXPECT_TRUE(waitFor([&] { return annaAsBenceSees()->online; }));
}

TEST_F(ContactInfoTest, AFailedPrivacySwitchEndsInAnErrorToastAndKeepsTheValue) {
    auto* page = openBence();
    QSignalSpy done(page, &ContactInfoScreenModel::actionFinished);
    // Waits for the real value, so the final check compares with a loaded setting and not with a
    // default.
    ASSERT_TRUE(waitFor([&] { return !page->hideSeenLoading(); }));
    // Only a PATCH on this path is refused, so reading the setting is unaffected. The error text
    // in the body is what the toast must show word for word.
    server->control("fail-next", {{"path", "/api/users/me/privacy"},
                                  {"method", "PATCH"},
                                  {"status", 400},
                                  {"body", QJsonObject{{"error", "Privacy is closed"}}}});
    page->setHideSeen(true);
    ASSERT_FALSE(awaitFinished(done));
    EXPECT_EQ(toast(*anna).text(), "Privacy is closed");
    // The switch must be back at its old value, since the server never took the new one.
    EXPECT_FALSE(page->hideSeen());
}

TEST_F(ContactInfoTest, DeleteAllMediaHidesEveryPhotoAndVideoOfEveryPageAndFreesTheirCache) {
    const QStringList voices = addManyMedia();
    startBence();
    // Taken from the server before anything is deleted, as the full set that must end up hidden.
    const QSet<QString> expected = photoAndVideoIds(demo::kAdminEmail);
    ASSERT_GT(expected.size(), 60);  // more than the first page
    // Some of the files are on this device already.
    const QStringList warm{"/api/media/file/gen-p0.png", "/api/media/file/gen-p69.png",
                           "/api/media/file/gen-v3.mp4", voices.first()};
    // The set covers the oldest and the newest photo, a video and a voice message. The oldest
    // photo and the video lie beyond the first page of 60, so clearing only that page's files
    // would be noticed.
    for (const QString& ref : warm) awaitTask(MediaCache::instance().getFile(&anna->api(), ref));
    // Without this check, a file that was never cached would later pass as one that was freed.
    for (const QString& ref : warm) ASSERT_TRUE(cached(ref)) << ref.toStdString();

    auto* page = openBence();
    QSignalSpy done(page, &ContactInfoScreenModel::actionFinished);
    ASSERT_TRUE(waitFor([&] { return page->mediaState() == "data"; }));
    // Four tiles and a rest of 56 make the 60 items of one page; the deletion has to fetch further
    // pages itself.
    EXPECT_EQ(page->mediaTiles().size(), 4);
    EXPECT_EQ(page->mediaRest(), 56);  // the first page of 60 only
    EXPECT_NE(page->cacheText(), "Calculating…");

    page->deleteAllMedia();
    EXPECT_EQ(page->dialog()["title"].toString(), "Delete media from this device?");
    page->answerDialog("ok");
    ASSERT_TRUE(awaitFinished(done, 30000));
    EXPECT_EQ(toast(*anna).text(), "Media removed from this device");
    const QSet<QString> hidden =
        anna->container.read(contactPrefsProvider).hiddenMessageIds(demo::kDirectConversationId);
    // The sets must be equal, so a photo left visible fails the test and so does a voice message
    // hidden by mistake.
    EXPECT_EQ(hidden, expected);
    EXPECT_FALSE(cached(warm[0]));
    EXPECT_FALSE(cached(warm[1]));
    EXPECT_FALSE(cached(warm[2]));
    EXPECT_TRUE(cached(voices.first()));  // voice messages are not photos or videos
    // The other side still has them all.
    EXPECT_EQ(photoAndVideoIds(demo::kBenceEmail), expected);

    auto* again = openBence();
    // Waits for any state other than loading, so a wrong result is reported by the next line with
    // its name and not as a timeout.
    ASSERT_TRUE(waitFor([&] { return again->mediaState() != "loading"; }));
    EXPECT_EQ(again->mediaState(), "empty");
}

TEST_F(ContactInfoTest, ADeleteAllMediaThatFailsPartWaySaysSoAndKeepsWhatWasDone) {
    addManyMedia();
    auto* page = openBence();
    QSignalSpy done(page, &ContactInfoScreenModel::actionFinished);
    // The preview's own request must be over before the failure is set up; otherwise it would use
    // up the one request that is let through.
    ASSERT_TRUE(waitFor([&] { return page->mediaState() == "data"; }));
    // The preview's page is already loaded: the first page of the deletion
    // passes, the second fails.
    server->control(
        "fail-next",
        {{"path", QString("/api/conversations/%1/media").arg(demo::kDirectConversationId)},
         {"status", 400},
         {"skip", 1},
         {"body", QJsonObject{{"error", "Media listing failed"}}}});
    page->deleteAllMedia();
    page->answerDialog("ok");
    // A failure on a later page makes the whole action fail, although the first page has been
    // dealt with.
    ASSERT_FALSE(awaitFinished(done, 30000));
    EXPECT_EQ(toast(*anna).text(), "Media listing failed");
    // The running mark must be cleared after a failure as well, and the page stays open so that
    // the user can try again.
    EXPECT_FALSE(page->deletingMedia());
    EXPECT_EQ(navigator(*anna).top().page.kind, "ContactInfoScreen");
    // What was hidden before the failure is not rolled back: 60 of the 74 added photos and videos
    // at most are hidden, and at least 14 remain.
    const int hidden = anna->container.read(contactPrefsProvider)
                           .hiddenMessageIds(demo::kDirectConversationId)
                           .size();
    EXPECT_EQ(hidden, 60);  // the first page, all photos
}

TEST_F(ContactInfoTest, TheAssistantsPageHasItsOwnSwitchesAndNoPersonRows) {
    // The chat with the assistant is opened on the server first, because the page needs its
    // conversation id.
    const QString id = server->openDirectChat(demo::kAdminEmail, demo::kBotId);
    auto* page = open(*anna, demo::kBotId, id);
    EXPECT_TRUE(page->isBot());
    EXPECT_TRUE(page->presenceText().isEmpty());
    EXPECT_TRUE(page->morningRoutine());
    page->setMorningRoutine(false);
    EXPECT_FALSE(page->morningRoutine());
    // The preference is loaded anew, which shows that the switch was stored and not only changed
    // in the page.
    EXPECT_FALSE(morningRoutineEnabledPreference().load());
    page->editNickname();
    EXPECT_FALSE(page->dialog()["open"].toBool());  // no nickname for the assistant
    page->deleteConversation();
    EXPECT_FALSE(page->dialog()["open"].toBool());
    // The page does not open the picker itself; it sends a request with the conversation id, and
    // the spy listens for that.
    QSignalSpy wallpaper(&anna->container.read(chatWallpaperPickerRequestsProvider),
                         &ChatWallpaperPickerRequests::requested);
    page->openWallpaper();
    // An ASSERT, because reading the first entry of an empty spy below would not be valid.
    ASSERT_EQ(wallpaper.size(), 1);
    EXPECT_EQ(wallpaper.first().first().toString(), id);
}

TEST_F(ContactInfoTest, ClientLabelsAreTrimmedAndUnknownOnesDropped) {
    // A label that is blank after trimming is dropped, and so is "unknown" in any case. The
    // remaining labels keep their order, and an empty list stays empty.
    const struct {
        QStringList in;
        QStringList out;
    } cases[] = {
        {{" ", "UNKNOWN", "Quillo Desktop "}, {"Quillo Desktop"}},
        {{"unknown"}, {}},
        {{"a", "b"}, {"a", "b"}},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(usefulClientLabels(c.in), c.out) << c.in.join('|').toStdString();
}

TEST_F(ContactInfoTest, BytesAndBatteryLevelsReadAsShown) {
    // The unit changes exactly at 1024: below it the bytes are shown whole, from there on with one
    // decimal, so 1536 / 1024 reads as 1.5 KB.
    const std::pair<qint64, const char*> bytes[] = {
        {0, "0 B"}, {1023, "1023 B"}, {1024, "1.0 KB"}, {1536, "1.5 KB"}, {1048576, "1.0 MB"}};
    for (const auto& [n, text] : bytes) EXPECT_EQ(formatCacheBytes(n), text) << n;
    // The pairs sit on both sides of each limit: the colour changes at 14, 35 and 65. Levels
    // outside 0 to 100 are accepted and take the colour of the nearest end, so -5 looks like 13
    // and 150 like 65.
    const std::pair<qint64, QRgb> levels[] = {{-5, 0xFFE53935}, {13, 0xFFE53935}, {14, 0xFFE65100},
                                              {34, 0xFFE65100}, {35, 0xFFFF9800}, {64, 0xFFFF9800},
                                              {65, 0xFF43A047}, {150, 0xFF43A047}};
    for (const auto& [level, colour] : levels)
        EXPECT_EQ(kittenBatteryColor(level).rgba(), colour) << level;
}

TEST_F(ContactInfoTest, BencesConnectedClientShowsUnderActiveClients) {
    // Presence is shown to connected people: with the connections known.
    auto& connections = anna->container.read(connectionsProvider);
    ASSERT_TRUE(waitFor([&] { return connections.state().hasValue(); }));
    // Bence has to be connected before Anna's user list is refreshed, so that the refreshed list
    // already has him online.
    startBence();
    awaitTask(anna->container.read(usersProvider).refreshUsers());
    auto* page = openBence();
    ASSERT_TRUE(waitFor([&] { return page->clientsHeaderVisible(); }));
    EXPECT_FALSE(page->clientsText().isEmpty());
    EXPECT_EQ(page->presenceText(), "Online");
    EXPECT_TRUE(page->presenceOnline());
    // Shows that the page asked the server for his clients, and did not fill the row from the
    // presence it already knew.
    EXPECT_EQ(
        lastRequest(*server, "GET", QString("/api/users/%1/clients").arg(demo::kBenceId)).isEmpty(),
        false);
}

}  // namespace
