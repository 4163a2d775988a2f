#pragma once
// Anna signed in against the dev server, with a second client on demand,
// image picks answered from fixture files, and helpers for the contact and
// group pages pushed through the app's navigator.
#include "chat_client_fixture.h"
#include "core/chat/contact_prefs.h"
#include "core/chat/conversations_notifier.h"
#include "core/people/users_notifier.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "services/media/media_dialogs.h"

#include <QImage>
#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

// The image picker of the tests: hands in the next fixture file (or cancels).
class FixtureImagePicker : public MediaDialogs {
public:
    QCoro::Task<std::optional<QString>> saveFile(QString, QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> chooseFolder(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> openImage(QString title) override {
        titles.append(title);
        co_return next;
    }
    std::optional<QString> next;
    QStringList titles;
};

class ContactsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = &DevServer::shared();
        ASSERT_TRUE(server->isRunning()) << server->startError().toStdString();
    }
    static void TearDownTestSuite() { server = nullptr; }
    void SetUp() override {
        server->control("reset");
        anna = std::make_unique<ChatClient>(annaDir.path(), server->baseUrl());
        picker = &static_cast<FixtureImagePicker&>(anna->container.overrideWith(
            mediaDialogsProvider, std::unique_ptr<MediaDialogs>(new FixtureImagePicker)));
        // Contact pictures in the test's own folder, not one that test
        // programs running side by side would share.
        anna->container.overrideWith(contactPrefsProvider,
                                     std::make_unique<ContactPrefs>(annaDir.filePath("avatars")));
        ASSERT_TRUE(signInAndLoad(*anna, demo::kAdminEmail));
    }
    void TearDown() override {
        bence.reset();
        anna.reset();
    }

    static bool signInAndLoad(ChatClient& client, const char* email) {
        if (!client.signIn(email)) return false;
        auto& list = client.container.read(conversationsProvider);
        auto& users = client.container.read(usersProvider);
        return waitFor([&] { return list.state().hasValue() && users.state().hasValue(); });
    }
    void startBence() {
        bence = std::make_unique<ChatClient>(benceDir.path(), server->baseUrl());
        ASSERT_TRUE(signInAndLoad(*bence, demo::kBenceEmail));
    }

    AppNavigator& navigator(ChatClient& c) { return c.container.read(appNavigatorProvider); }
    AppToast& toast(ChatClient& c) { return c.container.read(appToastProvider); }
    void setLocale(ChatClient& c, const char* locale) {
        c.container.read(appLocalizationsProvider).setLocale(QString::fromLatin1(locale));
    }
    template <class T>
    T* push(ChatClient& c, const QString& kind, const QVariantMap& args) {
        navigator(c).push(AppPage{kind, args});
        return qobject_cast<T*>(navigator(c).modelFor(navigator(c).top().id));
    }
    std::optional<Conversation> conversationOf(ChatClient& c, const QString& id) {
        return c.container.read(conversationsProvider).conversationById(id);
    }
    QString tokenOf(const char* email) {
        return server->signIn(QString::fromLatin1(email))
            .json.toObject()
            .value("accessToken")
            .toString();
    }
    // A group of Anna (admin) and Bence, so Csilla and the assistant can be added.
    QString makeGroup(const QString& name = "Trip") {
        const auto answer =
            server->request("POST", "/api/conversations/group",
                            QJsonObject{{"name", name}, {"memberIds", QJsonArray{demo::kBenceId}}},
                            tokenOf(demo::kAdminEmail));
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        const QString id = answer.json["conversation"]["id"].toString();
        EXPECT_TRUE(waitFor([&] { return conversationOf(*anna, id).has_value(); }));
        return id;
    }
    // A picture file of the given size, in the test's folder.
    QString fixtureImage(const QString& name, int width, int height, QColor color = Qt::red) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        const QString path = annaDir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    static inline DevServer* server = nullptr;
    QTemporaryDir annaDir;
    QTemporaryDir benceDir;
    std::unique_ptr<ChatClient> anna;
    std::unique_ptr<ChatClient> bence;
    FixtureImagePicker* picker = nullptr;
};

// Waits for the page's flow to end and says whether it succeeded.
inline bool awaitFinished(QSignalSpy& spy, int ms = 15000) {
    if (spy.isEmpty() && !spy.wait(ms)) return false;
    const QList<QVariant> last = spy.takeLast();
    return last.last().toBool();
}
