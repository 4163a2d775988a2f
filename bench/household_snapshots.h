#pragma once
// A large household as the server's snapshots hold it, for the benchmarks that
// sign in without a server: people without pictures (their initials draw at
// once) and conversations newest first with a spread of unread counts.

#include "core/base/prefs.h"
#include "core/db/local_db.h"
#include "core/net/api_client.h"
#include "core/people/users_notifier.h"
#include "core/session/secure_storage.h"
#include "core/session/session.h"
#include "platform/credential_store.h"
#include "root/app_root.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "bench_support.h"

inline QString householdUserId(int i) {
    return QStringLiteral("u%1").arg(i);
}

inline QJsonArray householdPeople(int count) {
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        list.append(QJsonObject{
            {"id", householdUserId(i)},
            {"email", QStringLiteral("person%1@quillo.test").arg(i)},
            {"displayName", QStringLiteral("Person %1").arg(i)},
            {"role", i % 2 ? "user" : "admin"},
            {"isBot", false},
            {"avatarUrl", QJsonValue()},
            {"online", i % 3 == 0},
            {"createdAt", "2026-01-01T00:00:00Z"},
        });
    }
    return list;
}

// Every conversation includes the first person, the one the benchmarks sign in as.
inline QJsonArray householdConversations(int count, int people) {
    QJsonArray list;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < count; ++i) {
        const bool group = i % 4 == 0;
        QJsonArray members{householdUserId(0), householdUserId(1 + i % (people - 1))};
        if (group) members.append(householdUserId(2 + i % (people - 2)));
        list.append(QJsonObject{
            {"id", QStringLiteral("c%1").arg(i)},
            {"type", group ? "group" : "direct"},
            {"members", members},
            {"name", group ? QJsonValue(QStringLiteral("Group %1").arg(i)) : QJsonValue()},
            {"avatarUrl", QJsonValue()},
            {"admins", QJsonArray{householdUserId(0)}},
            {"createdBy", householdUserId(0)},
            {"createdAt", "2026-01-01T00:00:00Z"},
            {"lastMessageAt", now.addSecs(-i * 97).toString(Qt::ISODateWithMs)},
            {"lastMessagePreview", QStringLiteral("Message %1").arg(i)},
            {"lastMessageType", "text"},
            {"unreadCount", i % 7 == 0 ? 120 : i % 7},
            {"e2eEnabled", false},
            {"hiddenFromChats", i % 50 == 49},
            {"clearedAt", QJsonValue()},
        });
    }
    return list;
}

// One direct conversation of the first two people, nothing unread: the
// chat a benchmark opens.
inline QJsonArray householdDirectChat(const QString& id) {
    return QJsonArray{QJsonObject{{"id", id},
                                  {"type", "direct"},
                                  {"members", QJsonArray{householdUserId(0), householdUserId(1)}},
                                  {"admins", QJsonArray{householdUserId(0)}},
                                  {"createdAt", "2026-01-01T00:00:00Z"},
                                  {"unreadCount", 0},
                                  {"e2eEnabled", false},
                                  {"hiddenFromChats", false}}};
}

// One installation whose snapshots hold the household; the server is not
// reachable. The session has started but nobody is signed in yet.
struct HouseholdInstallation {
    QTemporaryDir dir;
    ProviderContainer container;
    std::unique_ptr<AppRoot> root;

    HouseholdInstallation(int people, int conversations)
        : HouseholdInstallation(householdPeople(people),
                                householdConversations(conversations, people)) {}
    // The given snapshots and cached messages, for benchmarks with a
    // household of their own.
    HouseholdInstallation(const QJsonArray& users, const QJsonArray& conversations,
                          const QList<QJsonObject>& messages = {}) {
        Prefs::overridePath(dir.filePath("prefs.ini"));
        LocalDbOptions options;
        options.path = dir.filePath("quillo.db");
        auto db = std::make_unique<LocalDb>(options);
        QCoro::waitFor(db->init());
        QCoro::waitFor(db->saveSnapshot("users", users));
        QCoro::waitFor(db->saveSnapshot("conversations", conversations));
        if (!messages.isEmpty()) QCoro::waitFor(db->upsertMessages(messages));
        container.overrideWith(localDbProvider, std::move(db));
        container.overrideWith(apiProvider, std::make_unique<ApiClient>("http://127.0.0.1:9"));
        container.overrideWith(appSecureStorageProvider,
                               std::make_unique<AppSecureStorage>(createPlatformCredentialStore(
                                   dir.filePath("secure_storage.dat"))));
        root = std::make_unique<AppRoot>(container);
        AppRoot::setInstance(root.get());
        auto& notifier = container.read(usersProvider);
        waitUntil([&] { return notifier.state().hasValue(); });
        QCoro::waitFor(container.read(sessionProvider).whenStarted());
    }
    HouseholdInstallation(const HouseholdInstallation&) = delete;
    HouseholdInstallation& operator=(const HouseholdInstallation&) = delete;
    ~HouseholdInstallation() {
        AppRoot::setInstance(nullptr);
        root.reset();
        Prefs::overridePath({});
    }

    // The first administrator is signed in: what the sign-in page does once
    // the server said yes.
    void signIn() { signInAs(householdUserId(0)); }
    void signInAs(const QString& userId) {
        SessionNotifier& session = container.read(sessionProvider);
        session.updateMe(*container.read(usersProvider).userById(userId));
    }
};
