// The group page against the dev server: each change is one request and a
// reload of the list, a second member's client sees it, non-admins get no
// controls and the server's refusal reaches them as an error toast.
#include "contacts_fixture.h"
#include "screens/contacts/group_info_screen.h"

namespace {

// The shortcuts shared by the tests below. ContactsTest resets the server and signs Anna in before
// a test body runs, so a test starts from the server's seed data plus whatever it makes itself.
class GroupInfoTest : public ContactsTest {
protected:
    // Null when the model behind the new top page is of another type, because push ends in a
    // qobject_cast. The navigator used is that of the client passed in, so a test can open the
    // page for Anna or for Bence.
    GroupInfoScreenModel* open(ChatClient& c, const QString& id) {
        return push<GroupInfoScreenModel>(c, "GroupInfoScreen", {{"conversationId", id}});
    }
    static QStringList memberIds(GroupInfoScreenModel* page) {
        QStringList ids;
        for (const QVariant& row : page->members()) ids << row.toMap()["userId"].toString();
        return ids;
    }
};

TEST_F(GroupInfoTest, AnAdminRenamesAddsInTickOrderAndRemovesWhileBenceSeesEachChange) {
    // The group is made before Bence's client starts, so it is already on the server when his list
    // loads. The waits below dereference conversationOf(*bence, id) and need the group to be in
    // that list.
    const QString id = makeGroup();
    startBence();
    auto* page = open(*anna, id);
    ASSERT_NE(page, nullptr);
    // One spy serves the three changes below. It has to exist before the first of them, and
    // awaitFinished takes the result out again, so a later wait cannot be answered by an earlier
    // change.
    QSignalSpy done(page, &GroupInfoScreenModel::actionFinished);
    EXPECT_TRUE(page->isAdmin());
    EXPECT_EQ(page->texts()["title"].toString(), "Group info");
    EXPECT_EQ(page->membersText(), "2 members");

    page->rename();
    ASSERT_TRUE(page->dialog()["open"].toBool());
    EXPECT_EQ(page->dialog()["title"].toString(), "Rename group");
    // The field starts with the current name, here the default of makeGroup.
    EXPECT_EQ(page->dialog()["field"].toString(), "Trip");
    // The blanks around the name are dropped before it is stored: "  Weekend trip  " becomes
    // "Weekend trip".
    page->setDialogField("  Weekend trip  ");
    page->answerDialog("ok");
    ASSERT_TRUE(awaitFinished(done));
    EXPECT_EQ(page->displayName(), "Weekend trip");
    // Nothing is asked of Bence's client here; the wait polls its list until the new name has
    // arrived by itself.
    EXPECT_TRUE(waitFor([&] { return conversationOf(*bence, id)->name == "Weekend trip"; }));

    // Candidates in the user list's order; the request keeps the order of ticking.
    EXPECT_EQ(page->addCandidateIds(), (QStringList{demo::kCsillaId, demo::kBotId}));
    page->addMembers();
    ASSERT_EQ(page->dialog()["options"].toList().size(), 2);
    // Ticked in the reverse of the candidate order. With Csilla listed first and the assistant
    // second, a request built by walking the options would send them the wrong way round and fail
    // the check below.
    page->setDialogOption(demo::kBotId, true);
    page->setDialogOption(demo::kCsillaId, true);
    page->answerDialog("ok");
    ASSERT_TRUE(awaitFinished(done));
    const QJsonObject added =
        lastRequest(*server, "POST", QString("/api/conversations/%1/members").arg(id));
    EXPECT_EQ(added["body"]["memberIds"].toArray(), (QJsonArray{demo::kBotId, demo::kCsillaId}));
    // Two members from makeGroup plus the two just added.
    EXPECT_EQ(page->membersText(), "4 members");
    EXPECT_FALSE(page->canAddMembers());  // everyone active is in
    EXPECT_TRUE(waitFor([&] { return conversationOf(*bence, id)->members.size() == 4; }));

    // Roles, and no remove button on one's own row.
    for (const QVariant& row : page->members()) {
        const QVariantMap m = row.toMap();
        const QString uid = m["userId"].toString();
        EXPECT_EQ(m["removable"].toBool(), uid != demo::kAdminId) << uid.toStdString();
        // Anna's id is tested first, then the assistant's; whoever is left, here Bence and Csilla,
        // is a plain member.
        const QString role = uid == demo::kAdminId ? "Group admin"
                             : uid == demo::kBotId ? "AI Member"
                                                   : "Member";
        EXPECT_EQ(m["subtitle"].toString(), role) << uid.toStdString();
    }

    page->removeMember(demo::kCsillaId);
    // Only the start of the title is compared, so the test does not depend on how the member is
    // named in it.
    EXPECT_TRUE(page->dialog()["title"].toString().startsWith("Remove "));
    page->answerDialog("ok");
    ASSERT_TRUE(awaitFinished(done));
    EXPECT_FALSE(memberIds(page).contains(demo::kCsillaId));
    EXPECT_TRUE(
        waitFor([&] { return !conversationOf(*bence, id)->members.contains(demo::kCsillaId); }));
}

TEST_F(GroupInfoTest, CancelledOrEmptyAnswersMakeNoRequest) {
    const QString id = makeGroup();
    auto* page = open(*anna, id);
    // A name of nothing but blanks counts as empty, even though the dialog is confirmed.
    page->rename();
    page->setDialogField("   ");
    page->answerDialog("ok");
    page->rename();
    // The reverse case: a usable name, but a dismissed dialog, so the typed text must be dropped.
    page->setDialogField("Other");
    page->answerDialog("");  // dismissed
    page->addMembers();
    page->answerDialog("ok");  // nothing ticked
    page->removeMember(demo::kBenceId);
    page->answerDialog("");
    page->leave();
    page->answerDialog("");
    // A request that should not happen gives no signal to wait for. Running the event loop for a
    // moment lets a wrong one reach the server before its log is read.
    QTest::qWait(200);
    int changes = 0;
    for (const auto& r : server->requests()) {
        const QString path = r.toObject()["path"].toString();
        const QString method = r.toObject()["method"].toString();
        // The POST of makeGroup went to /api/conversations/group and so does not match this
        // prefix. Reads are left out because loading the group is no change.
        if (path.startsWith(QString("/api/conversations/%1").arg(id)) && method != "GET") ++changes;
    }
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(page->displayName(), "Trip");
}

TEST_F(GroupInfoTest, AMemberGetsNoControlsAndTheServerRefusesAChangeWithAnErrorToast) {
    // The first client is destroyed before the next one opens the same folder. The new client has
    // none of the overrides from SetUp, and picker still refers to the old client's, so this test
    // must not use it.
    anna.reset();
    anna = std::make_unique<ChatClient>(annaDir.path(), server->baseUrl());
    ASSERT_TRUE(signInAndLoad(*anna, demo::kBenceEmail));  // Bence: a member of "Family"
    auto* page = open(*anna, demo::kGroupConversationId);
    QSignalSpy done(page, &GroupInfoScreenModel::actionFinished);
    EXPECT_FALSE(page->isAdmin());
    EXPECT_FALSE(page->canAddMembers());
    EXPECT_FALSE(page->canRemovePhoto());
    for (const QVariant& row : page->members()) EXPECT_FALSE(row.toMap()["removable"].toBool());
    EXPECT_EQ(page->membersText(), "3 members");

    // The server holds the line even where the page would not offer it.
    page->rename();
    page->setDialogField("Mine now");
    page->answerDialog("ok");
    // awaitFinished gives false for a timeout as well as for a failed change. The toast text
    // checked next is what shows that the server answered with a refusal.
    ASSERT_FALSE(awaitFinished(done));
    EXPECT_EQ(toast(*anna).text(), "Only group admins can change the group");
    EXPECT_EQ(page->displayName(), "Family");

    page->removeMember(demo::kCsillaId);
    page->answerDialog("ok");
    ASSERT_FALSE(awaitFinished(done));
    // The wording differs from the refusal above, so a toast left over from the rename could not
    // pass here.
    EXPECT_EQ(toast(*anna).text(), "Only group admins can remove members");
    EXPECT_EQ(page->membersText(), "3 members");
}

TEST_F(GroupInfoTest, ThePictureIsUploadedAndRemovedAndRemoveIsOfferedOnlyWhileThereIsOne) {
    const QString id = makeGroup();
    startBence();
    auto* page = open(*anna, id);
    QSignalSpy done(page, &GroupInfoScreenModel::actionFinished);
    EXPECT_FALSE(page->canRemovePhoto());

    picker->next = std::nullopt;  // cancelled: nothing happens
    page->changeAvatar();
    QTest::qWait(100);
    EXPECT_FALSE(page->avatarBusy());
    EXPECT_EQ(requestCount(*server, "POST", "/api/media/upload"), 0);

    picker->next = fixtureImage("group.png", 64, 48);
    QSignalSpy changed(page, &GroupInfoScreenModel::changed);
    page->changeAvatar();
    // The picker is asked first and the upload comes after it, so the test waits for the busy flag
    // before calling again. Without the wait the second call might come before the flag is set.
    ASSERT_TRUE(waitFor([&] { return page->avatarBusy(); }));
    page->changeAvatar();  // a second upload cannot start
    ASSERT_TRUE(awaitFinished(done, 30000));
    EXPECT_FALSE(page->avatarBusy());
    EXPECT_EQ(toast(*anna).text(), "Group photo updated");
    EXPECT_FALSE(page->avatarUrl().isEmpty());
    EXPECT_TRUE(page->canRemovePhoto());
    const QString url = page->avatarUrl();
    // Compared with the address Anna's page shows, so Bence must have this very picture and not
    // just some picture.
    EXPECT_TRUE(waitFor([&] { return conversationOf(*bence, id)->avatarUrl == url; }));

    page->removeAvatar();
    EXPECT_EQ(page->dialog()["body"].toString(), "The group photo will be removed.");
    page->answerDialog("ok");
    ASSERT_TRUE(awaitFinished(done));
    EXPECT_EQ(toast(*anna).text(), "Group photo removed");
    EXPECT_TRUE(page->avatarUrl().isEmpty());
    EXPECT_FALSE(page->canRemovePhoto());  // stays hidden once the picture is gone
    // A missing address and an empty one both count as no picture.
    EXPECT_TRUE(
        waitFor([&] { return conversationOf(*bence, id)->avatarUrl.value_or("").isEmpty(); }));
}

TEST_F(GroupInfoTest, AFailedUploadShowsTheErrorAndFreesTheButtons) {
    const QString id = makeGroup();
    setLocale(*anna, "hu");
    auto* page = open(*anna, id);
    QSignalSpy done(page, &GroupInfoScreenModel::actionFinished);
    // The fault covers up to five requests under /api/media/, so an attempt made again would meet
    // it too. The 400 carries an error text of its own for the toast.
    server->control("fail-next", {{"path", "/api/media/*"},
                                  {"status", 400},
                                  {"body", QJsonObject{{"error", "Upload refused"}}},
                                  {"count", 5}});
    picker->next = fixtureImage("group.png", 32, 32);
    page->changeAvatar();
    ASSERT_FALSE(awaitFinished(done, 60000));
    // Drops whatever is left of the five faults.
    server->control("clear-faults");
    EXPECT_FALSE(page->avatarBusy());
    // The server's text is shown as it came, although the page itself is in Hungarian, as the
    // title below shows.
    EXPECT_EQ(toast(*anna).text(), "Upload refused");
    EXPECT_TRUE(page->avatarUrl().isEmpty());
    EXPECT_EQ(page->texts()["title"].toString(), "Csoport adatai");
}

// A refused attempt is tried again after a wait on the app's clock: nothing
// happens while real time passes, and the retry goes out once that clock moves.
TEST_F(GroupInfoTest, AnUploadRetriesOnTheAppsClock) {
    const QString id = makeGroup();
    auto* page = open(*anna, id);
    QSignalSpy done(page, &GroupInfoScreenModel::actionFinished);
    // The fault is used up by the first upload; the second one gets through.
    server->control("fail-next", {{"path", "/api/media/upload"}, {"status", 503}});
    picker->next = fixtureImage("group.png", 40, 40);
    page->changeAvatar();
    // Waits until the first attempt has reached the server, so that the pause below measures the
    // time before the retry and not the time before the first try.
    ASSERT_TRUE(waitFor([&] { return requestCount(*server, "POST", "/api/media/upload") == 1; }));
    QTest::qWait(1500);  // three times the first wait, in real time
    EXPECT_EQ(requestCount(*server, "POST", "/api/media/upload"), 1);
    EXPECT_TRUE(page->avatarBusy());
    EXPECT_TRUE(done.isEmpty());
    // Covers the first wait of 500 ms exactly. The retry is then the second upload the server
    // counts, and the flow ends in success.
    anna->clock.advance(500);
    ASSERT_TRUE(awaitFinished(done, 30000));
    EXPECT_EQ(requestCount(*server, "POST", "/api/media/upload"), 2);
    EXPECT_EQ(toast(*anna).text(), "Group photo updated");
    EXPECT_FALSE(page->avatarUrl().isEmpty());
}

TEST_F(GroupInfoTest, LeavingClosesEverythingAboveTheHomeAndBenceSeesAnnaGone) {
    const QString id = makeGroup();
    startBence();
    // Makes sure Bence's list has shown Anna as a member, so the last check of the test sees a
    // real change.
    ASSERT_TRUE(waitFor([&] {
        const auto group = conversationOf(*bence, id);
        return group && group->members.contains(demo::kAdminId);
    }));
    // Taken before two pages are pushed, so leaving must close both the group page and the
    // settings below it: from home + 2 back to home.
    const int home = navigator(*anna).depth();
    navigator(*anna).push(AppPage{"SettingsScreen", {}});
    auto* page = open(*anna, id);
    QSignalSpy done(page, &GroupInfoScreenModel::actionFinished);
    page->leave();
    EXPECT_EQ(page->dialog()["title"].toString(), "Leave this group?");
    page->answerDialog("ok");
    ASSERT_TRUE(awaitFinished(done));
    // The group page has left the navigator by now, so nothing from here on reads page.
    EXPECT_EQ(navigator(*anna).depth(), home);
    EXPECT_FALSE(conversationOf(*anna, id).has_value());
    // Asked with Bence's token, since he is the member who remains.
    const auto members = server->request("GET", QString("/api/conversations/%1").arg(id), {},
                                         tokenOf(demo::kBenceEmail));
    EXPECT_EQ(members.json["conversation"]["members"].toArray(), QJsonArray{demo::kBenceId});
    // Bence's client, signed in all along, follows.
    EXPECT_TRUE(waitFor([&] {
        const auto group = conversationOf(*bence, id);
        return group && group->members == QStringList{demo::kBenceId};
    }));
}

TEST_F(GroupInfoTest, RemovedWhileThePageIsOpenShowsTheNoLongerAMemberText) {
    startBence();
    auto* page = open(*bence, demo::kGroupConversationId);
    ASSERT_FALSE(page->gone());
    const int depth = navigator(*bence).depth();
    // Sent straight to the server with Anna's token. Bence's page takes no action of its own, so
    // it can learn of the removal only through its client's updates.
    const auto answer = server->request(
        "DELETE",
        QString("/api/conversations/%1/members/%2").arg(demo::kGroupConversationId, demo::kBenceId),
        {}, tokenOf(demo::kAdminEmail));
    ASSERT_EQ(answer.status, 200);
    ASSERT_TRUE(waitFor([&] { return page->gone(); }));
    EXPECT_EQ(page->texts()["gone"].toString(), "You are no longer in this group");
    EXPECT_EQ(navigator(*bence).depth(), depth);  // stays until the user goes back
}

}  // namespace
