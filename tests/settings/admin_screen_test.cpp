// The administrator menu and the admin panel against the dev server: the
// bodies the server receives, the reloaded list, the toasts and the role
// checks of both sides.
#include "screens/settings/admin_screen.h"
#include "screens/settings/settings_admin_screen.h"

#include "chat_client_fixture.h"
#include "core/people/users_notifier.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "dev_server_view_fixture.h"
#include "services/media/media_dialogs.h"

#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The file picker of the tests: hands in prepared paths (or cancels).
class ScriptedFilePicker : public MediaDialogs {
public:
    QCoro::Task<std::optional<QString>> saveFile(QString, QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> chooseFolder(QString) override { co_return std::nullopt; }
    // Returns whatever the test put into `next`. An empty list is what the model gets from a
    // cancelled dialog. The counter and the remembered extensions let a test see whether and how
    // the dialog was opened.
    QCoro::Task<QStringList> openFiles(QString, QStringList extensions) override {
        ++asked;
        askedExtensions = extensions;
        co_return next;
    }
    QStringList next;
    QStringList askedExtensions;
    int asked = 0;
};

// Owns one signed-in client at a time and the models shown over it. Tests call showPanel(), run
// changes through act(), and then compare the rows with the requests the dev server recorded.
class AdminScreenTest : public DevServerViewTest {
protected:
    void SetUp() override {
        DevServerViewTest::SetUp();
        signInAs(demo::kAdminEmail);
    }
    void TearDown() override {
        // The order matters: the view goes first because its QML uses the models, then the models
        // because they were built over the client's container, and the client last.
        closeView();
        delete panel;
        panel = nullptr;
        delete menu;
        menu = nullptr;
        client.reset();
        ViewTest::TearDown();
    }

    // Replaces the client by a new one with its own empty folder, so nothing saved by an earlier
    // client is found. The folders stay in `dirs` until the test ends, as the client keeps its
    // files there.
    void signInAs(const char* email) {
        client.reset();
        dirs.push_back(std::make_unique<QTemporaryDir>());
        client = std::make_unique<ChatClient>(dirs.back()->path(), server->baseUrl());
        // The override comes before the sign-in and before any model is built, so that the panel
        // gets this picker. The container takes ownership; `picker` only borrows it and becomes
        // invalid when the client is reset.
        picker = &static_cast<ScriptedFilePicker&>(client->container.overrideWith(
            mediaDialogsProvider, std::unique_ptr<MediaDialogs>(new ScriptedFilePicker)));
        ASSERT_TRUE(client->signIn(QString::fromLatin1(email)));
        auto& users = client->container.read(usersProvider);
        // Waits for the people to be loaded, so a model built afterwards starts from a filled
        // list.
        ASSERT_TRUE(waitFor([&] { return users.state().hasValue(); }));
    }

    void showPanel() {
        panel = new AdminScreenModel(client->container);
        show("screens/settings/AdminScreen.qml", {{"model", QVariant::fromValue(panel)}});
        view->resize(560, 760);
        // Three is the number of people without bots that the dev server starts with. A test that
        // adds someone therefore has to do so after this call.
        ASSERT_TRUE(waitFor([&] { return panel->users()->rowCount() == 3; }));
        settle(50);
    }

    // The pointer leads into the model's own list, so look the row up again after an action that
    // reloads it. Null means that nobody with this id is listed.
    const AdminUserListModel::Row* rowOf(const QString& id) const {
        for (const auto& row : panel->users()->rows())
            if (row.user.id == id) return &row;
        return nullptr;
    }
    // The values in menu order, without their translated labels, so the comparison holds in every
    // language. The id has to be in the list.
    QStringList actionValues(const QString& id) const {
        QStringList values;
        for (const QVariant& a : rowOf(id)->actions)
            values.append(a.toMap().value("value").toString());
        return values;
    }

    // Runs one panel action and waits until it ended.
    void act(const std::function<void()>& action) {
        // The spy must exist before the action starts; otherwise an end signalled inside the call
        // would be missed and the wait below would run its full 20 seconds.
        QSignalSpy finished(panel, &AdminScreenModel::actionFinished);
        action();
        // A cancelled file dialog may end the action before it returns.
        if (finished.count() == 0) ASSERT_TRUE(finished.wait(20000));
    }
    // Gives an empty object when the recorded request has no object as its body, so a comparison
    // with an expected body fails instead of crashing.
    QJsonObject lastBody(const QString& method, const QString& path) {
        return lastRequest(*server, method, path).value("body").toObject();
    }
    AppToast& toast() { return client->container.read(appToastProvider); }

    // Declared before the client so that it is destroyed after it: the folders outlive the files'
    // user.
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    std::unique_ptr<ChatClient> client;
    // Borrowed from the client's container, see signInAs().
    ScriptedFilePicker* picker = nullptr;
    AdminScreenModel* panel = nullptr;
    SettingsAdminScreenModel* menu = nullptr;
};

}  // namespace

TEST_F(AdminScreenTest, ListsPeopleWithoutBotsMarksTheFounderAndReadsYouOnTheOwnRow) {
    showPanel();
    const auto& rows = panel->users()->rows();
    ASSERT_EQ(rows.size(), 3);
    for (const auto& row : rows) EXPECT_FALSE(row.user.isBot) << row.user.id.toStdString();
    EXPECT_EQ(rowOf(demo::kAdminId)->subtitle, "anna@quillo.test - founder admin");
    EXPECT_TRUE(rowOf(demo::kAdminId)->isSelf);
    // The signed-in person can do nothing to their own row, which is also why the menu button is
    // missing from it below.
    EXPECT_TRUE(rowOf(demo::kAdminId)->actions.isEmpty());
    EXPECT_EQ(rowOf(demo::kBenceId)->subtitle, "bence@quillo.test");
    EXPECT_EQ(actionValues(demo::kBenceId), QStringList({"deactivate", "promote", "reset"}));

    EXPECT_EQ(textOf("adminUserYou"), "You");
    EXPECT_FALSE(shown(QStringLiteral("adminUserMenu_") + demo::kAdminId));
    EXPECT_TRUE(shown(QStringLiteral("adminUserMenu_") + demo::kBenceId));
    grab("admin_panel_en.png");

    // The switch has to rewrite the rows that are already there: the subtitle changes although the
    // test starts no reload.
    client->container.read(appLocalizationsProvider).setLocale("hu");
    settle(50);
    EXPECT_EQ(rowOf(demo::kAdminId)->subtitle, "anna@quillo.test - alap\u00EDt\u00F3 admin");
    EXPECT_EQ(textOf("adminUserYou"), "Te");
    grab("admin_panel_hu.png");
}

// Checks the two row functions on their own, without a server or a view. They know nothing of who
// is signed in: the founder still gets "deactivate" here, while the list test finds no action at
// all on the founder's own row.
TEST(AdminUserRows, MarksAndActionsFollowRoleFounderAndActiveState) {
    LocalizationsNotifier en("en");
    struct Case {
        const char* name;
        AppUser user;
        const char* subtitle;
        QStringList actions;
    };
    // Every user shares the same id and email, so a difference in the result can only come from
    // role, active state or founder mark.
    const auto user = [](QString role, bool active, bool founder) {
        AppUser u;
        u.id = "u-x";
        u.email = "x@q.test";
        u.role = std::move(role);
        u.isActive = active;
        u.isFounder = founder;
        return u;
    };
    // The subtitle is the email, then the role mark, then "deactivated", joined by " - ". A
    // founder can be neither promoted nor demoted. The last case pins the exact comparison of the
    // role: "Admin" is not "admin", so it gets no mark and is offered "promote".
    const Case cases[] = {
        {"plain user", user("user", true, false), "x@q.test", {"deactivate", "promote", "reset"}},
        {"inactive admin",
         user("admin", false, false),
         "x@q.test - admin - deactivated",
         {"activate", "demote", "reset"}},
        {"founder", user("admin", true, true), "x@q.test - founder admin", {"deactivate", "reset"}},
        {"other case of admin",
         user("Admin", true, false),
         "x@q.test",
         {"deactivate", "promote", "reset"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(adminUserSubtitle(c.user, en), c.subtitle) << c.name;
        QStringList values;
        for (const QVariant& a : adminUserActions(c.user, en))
            values.append(a.toMap().value("value").toString());
        EXPECT_EQ(values, c.actions) << c.name;
    }
}

TEST_F(AdminScreenTest, EachActionSendsItsBodyAndTheListReloads) {
    showPanel();
    const QString path = QStringLiteral("/api/users/") + demo::kBenceId;
    struct Step {
        const char* action;
        QJsonObject body;
        const char* subtitle;
    };
    // The steps build on each other and cannot be reordered alone. Bence is deactivated first, so
    // the promotion shows "admin - deactivated"; activating leaves "admin", and demoting leads
    // back to the bare email he started with.
    const Step steps[] = {
        {"deactivate", {{"isActive", false}}, "bence@quillo.test - deactivated"},
        {"promote", {{"role", "admin"}}, "bence@quillo.test - admin - deactivated"},
        {"activate", {{"isActive", true}}, "bence@quillo.test - admin"},
        {"demote", {{"role", "user"}}, "bence@quillo.test"},
    };
    for (const Step& step : steps) {
        // Counted anew for each step, so the reload found below belongs to this action and not to
        // an earlier one.
        const int usersBefore = requestCount(*server, "GET", "/api/users");
        act([&] { panel->runAction(demo::kBenceId, step.action); });
        // The whole body is compared: only the field that changes may be sent.
        EXPECT_EQ(lastBody("PATCH", path), step.body) << step.action;
        EXPECT_GT(requestCount(*server, "GET", "/api/users"), usersBefore) << step.action;
        EXPECT_EQ(rowOf(demo::kBenceId)->subtitle, step.subtitle) << step.action;
    }
    // Four steps, four requests: no action sends its change twice.
    EXPECT_EQ(requestCount(*server, "PATCH", path), 4);
    EXPECT_FALSE(toast().kind() == AppToast::Error && toast().isVisible());
}

TEST_F(AdminScreenTest, PasswordResetSendsThePasswordAsTypedAndBlankSendsNothing) {
    showPanel();
    const QString path = QStringLiteral("/api/users/") + demo::kCsillaId;
    // Called directly and not through act(), which fails unless an actionFinished signal arrives.
    panel->resetPassword(demo::kCsillaId, "   ");
    panel->resetPassword(demo::kCsillaId, "");
    // Gives a request sent by mistake the time to reach the server before the count of zero is
    // checked.
    settle(50);
    EXPECT_EQ(requestCount(*server, "PATCH", path), 0);

    act([&] { panel->resetPassword(demo::kCsillaId, "  new secret  "); });
    EXPECT_EQ(lastBody("PATCH", path), QJsonObject({{"password", "  new secret  "}}));
    EXPECT_EQ(toast().text(), "Password updated");
    // The password set is the one typed, spaces and all.
    EXPECT_EQ(server->signIn(demo::kCsillaEmail, "  new secret  ").status, 200);
    // The trimmed form must be refused, which shows that the spaces are part of the stored
    // password.
    EXPECT_NE(server->signIn(demo::kCsillaEmail, "new secret").status, 200);
}

TEST_F(AdminScreenTest, AddingAPersonTrimsNameAndEmailAndARefusalShowsTheServersText) {
    showPanel();
    act([&] { panel->addUser("  Dora ", " dora@quillo.test ", " pass-word "); });
    // Name and email lose their outer spaces, the password keeps its own.
    EXPECT_EQ(lastBody("POST", "/api/users"), QJsonObject({{"displayName", "Dora"},
                                                           {"email", "dora@quillo.test"},
                                                           {"password", " pass-word "}}));
    EXPECT_EQ(toast().text(), "User added");
    // One more than the three people showPanel() waited for. It polls, so the new row may arrive a
    // little after the action ended.
    ASSERT_TRUE(waitFor([&] { return panel->users()->rowCount() == 4; }));

    // Five characters, where the server wants eight. The panel sends it anyway and shows the
    // server's own sentence in the toast.
    act([&] { panel->addUser("Ed", "ed@quillo.test", "short"); });
    EXPECT_EQ(toast().kind(), AppToast::Error);
    EXPECT_EQ(toast().text(), "Password must be at least 8 characters");
    EXPECT_EQ(panel->users()->rowCount(), 4);
}

TEST_F(AdminScreenTest, AStickerPackGoesUpAsOneFormWithPartsNamedByTheirFiles) {
    QTemporaryDir files;
    QStringList paths;
    for (const char* name : {"one.png", "two.gif", "three.webp"}) {
        // The nested folders are there for the check of the file names below: only "one.png" may
        // be sent, not "deep/folder/one.png".
        const QString path = files.filePath(QStringLiteral("deep/folder/") + name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("sticker ") + name);
        paths.append(path);
    }
    // Set before the upload starts, because the picker hands out the list at the moment it is
    // asked.
    picker->next = paths;
    showPanel();

    // A blank name stops before the file dialog.
    panel->uploadStickers("   ");
    settle(50);
    EXPECT_EQ(picker->asked, 0);

    act([&] { panel->uploadStickers("  Birds "); });
    EXPECT_EQ(picker->askedExtensions, QStringList({"png", "gif", "webp"}));
    const QJsonArray uploads = server->get("/api/test/sticker-uploads").value("uploads").toArray();
    // Three files but one upload: the whole pack travels in a single form.
    ASSERT_EQ(uploads.size(), 1);
    const QJsonObject upload = uploads.first().toObject();
    // The pack name is the only plain field of the form, and it arrives trimmed: "  Birds "
    // becomes "Birds".
    EXPECT_EQ(upload.value("fields").toArray(),
              QJsonArray({QJsonObject{{"name", "name"}, {"value", "Birds"}}}));
    QStringList names;
    for (const QJsonValue& part : upload.value("files").toArray()) {
        // Each file part uses the same field name and differs by its file name; the order of the
        // picker is kept.
        EXPECT_EQ(part.toObject().value("name").toString(), "files");
        names.append(part.toObject().value("fileName").toString());
    }
    EXPECT_EQ(names, QStringList({"one.png", "two.gif", "three.webp"}));
    EXPECT_EQ(toast().text(), "Uploaded pack \"Birds\"");

    // Cancelling the file dialog sends nothing.
    picker->next.clear();
    act([&] { panel->uploadStickers("Fish"); });
    // Still the one upload of "Birds": the server has seen nothing of "Fish".
    EXPECT_EQ(server->get("/api/test/sticker-uploads").value("uploads").toArray().size(), 1);
}

namespace {
// Bence, who is no administrator.
class AdminScreenAsUserTest : public AdminScreenTest {
protected:
    // Starts from DevServerViewTest and leaves out the SetUp() of AdminScreenTest, which would
    // sign in the administrator first. The inherited TearDown() fits both.
    void SetUp() override {
        DevServerViewTest::SetUp();
        signInAs(demo::kBenceEmail);
    }
};
}  // namespace

TEST_F(AdminScreenAsUserTest, TheServerRefusesSomeoneWhoIsNotAnAdministrator) {
    // The panel model itself opens for Bence too and lists the same three people, so the refusal
    // tested here is the server's.
    showPanel();
    act([&] { panel->runAction(demo::kCsillaId, "deactivate"); });
    EXPECT_EQ(toast().kind(), AppToast::Error);
    EXPECT_EQ(toast().text(), "Only administrators can do that");
    // A deactivated account could not prove itself this way: a successful sign-in shows that
    // Csilla is still active.
    EXPECT_EQ(server->signIn(demo::kCsillaEmail).status, 200) << "nothing changed";
}

TEST_F(AdminScreenTest, TheMenuShowsItsToolsToAnAdministrator) {
    // Deleted in TearDown(), after the view that shows it.
    menu = new SettingsAdminScreenModel(client->container);
    show("screens/settings/SettingsAdminScreen.qml", {{"model", QVariant::fromValue(menu)}});
    view->resize(520, 640);
    settle(50);
    EXPECT_TRUE(shown("adminMenuPanel"));
    EXPECT_TRUE(shown("adminMenuLabels"));
    EXPECT_TRUE(shown("adminMenuNivora"));
    EXPECT_TRUE(shown("adminMenuCrashes"));
    // The dash stands in place of the tools, so the two are never expected together.
    EXPECT_FALSE(shown("settingsAdminDash"));
    grab("admin_menu_en.png");
    client->container.read(appLocalizationsProvider).setLocale("hu");
    settle(50);
    EXPECT_EQ(textOf("diagnosticsTitle"), "Adminisztr\u00E1tor");
    grab("admin_menu_hu.png");
}

TEST_F(AdminScreenAsUserTest, TheMenuShowsADashToSomeoneWhoIsNotAnAdministrator) {
    menu = new SettingsAdminScreenModel(client->container);
    show("screens/settings/SettingsAdminScreen.qml", {{"model", QVariant::fromValue(menu)}});
    settle(50);
    // The model's own role check decides what the page shows; no request has to be refused first.
    EXPECT_FALSE(menu->isAdmin());
    EXPECT_TRUE(shown("settingsAdminDash"));
    EXPECT_EQ(textOf("settingsAdminDash"), "\u2014");
    EXPECT_FALSE(shown("adminMenuPanel"));
}
