// The household's lists as a user feels them: 200 people and 2,000
// conversations from the local snapshots to the first frame of the chat
// list (time and memory), and what one "presence:update" costs once the
// lists are on screen (only its row may change).

#include "core/base/clock.h"
#include "core/base/prefs.h"
#include "core/chat/conversations_notifier.h"
#include "core/db/local_db.h"
#include "core/net/api_client.h"
#include "core/net/socket_service.h"
#include "core/people/users_notifier.h"
#include "core/session/secure_storage.h"
#include "core/session/session.h"
#include "platform/credential_store.h"
#include "screens/chat/conversation_list_model.h"
#include "screens/people/people_list_model.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench_support.h"

namespace {

// Writes generated people and conversations into a temporary database as snapshots, then lets the
// list models load them through the providers of one container. One benchmark follows that path up
// to a drawn frame; the other waits for both lists to fill, sets the signed-in user and sends
// presence events through the socket service, counting the changes the models signal. The
// generators are tied together by userId: conversation members are always ids from the range of
// kPeople. Loading and updates need a running event loop, which waitUntil and QCoro::waitFor
// provide.
constexpr int kPeople = 200;
constexpr int kConversations = 2000;

QString userId(int i) {
    return QStringLiteral("u%1").arg(i);
}

// Even indices are administrators and multiples of three are online, so u0 and u42, the two people
// BM_OnePresenceUpdate relies on, are both administrators and both start online. Last-seen times
// lie 613 s apart, from now for u0 to about 34 hours ago for u199.
QJsonArray people() {
    QJsonArray list;
    for (int i = 0; i < kPeople; ++i) {
        list.append(QJsonObject{
            {"id", userId(i)},
            {"email", QStringLiteral("person%1@quillo.test").arg(i)},
            {"displayName", QStringLiteral("Person %1").arg(i)},
            // Administrators see each other's presence without a connection.
            {"role", i % 2 ? "user" : "admin"},
            {"isBot", false},
            {"avatarUrl", QStringLiteral("/media/avatars/%1.png").arg(i)},
            {"lastSeenAt", QDateTime::currentDateTimeUtc().addSecs(-i * 613).toString(Qt::ISODate)},
            {"online", i % 3 == 0},
            {"batteryPercent", 50},
            {"batteryCharging", false},
            {"createdAt", "2026-01-01T00:00:00Z"},
        });
    }
    return list;
}

QJsonArray conversations() {
    QJsonArray list;
    // Read once, so the last messages are exactly 97 s apart: c0 now, c1 97 s ago, c1999 about 54
    // hours ago. No two share a time, and the list is already newest first.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < kConversations; ++i) {
        const bool group = i % 4 == 0;
        // u0 belongs to each conversation. The remainders keep the others within u1 to u199 and
        // apart from each other for this number of conversations: c4 is a group of u0, u5 and u6,
        // while c5 is a direct chat of u0 and u6.
        QJsonArray members{userId(0), userId(1 + i % (kPeople - 1))};
        if (group) members.append(userId(2 + i % (kPeople - 2)));
        list.append(QJsonObject{
            {"id", QStringLiteral("c%1").arg(i)},
            {"type", group ? "group" : "direct"},
            {"members", members},
            {"name", group ? QJsonValue(QStringLiteral("Group %1").arg(i)) : QJsonValue()},
            {"avatarUrl", QJsonValue()},
            {"admins", QJsonArray{userId(0)}},
            {"createdBy", userId(0)},
            {"createdAt", "2026-01-01T00:00:00Z"},
            {"lastMessageAt", now.addSecs(-i * 97).toString(Qt::ISODateWithMs)},
            {"lastMessagePreview", QStringLiteral("The last message of conversation %1").arg(i)},
            {"lastMessageType", "text"},
            {"unreadCount", i % 7},
            {"e2eEnabled", i % 5 == 0},
            {"hiddenFromChats", false},
            {"clearedAt", QJsonValue()},
        });
    }
    return list;
}

// One installation whose snapshots hold the household; the server is not
// reachable, so the lists come from the snapshots alone.
struct Installation {
    // Declared before the container and therefore destroyed after it, so the folder with the
    // database is removed only once the container is gone.
    QTemporaryDir dir;
    ProviderContainer container;

    Installation() {
        // The override is static and holds for the whole process, so two installations must not
        // exist at the same time; the destructor takes it back.
        Prefs::overridePath(dir.filePath("prefs.ini"));
        LocalDbOptions options;
        options.path = dir.filePath("quillo.db");
        auto db = std::make_unique<LocalDb>(options);
        // Each step is waited for, so the tables exist before the snapshots are saved, and both
        // snapshots are stored before the database is handed over.
        QCoro::waitFor(db->init());
        QCoro::waitFor(db->saveSnapshot("users", people()));
        QCoro::waitFor(db->saveSnapshot("conversations", conversations()));
        // After this move db is null, so any further preparation of the database belongs above.
        // The overrides are in place before a model can read the container.
        container.overrideWith(localDbProvider, std::move(db));
        container.overrideWith(apiProvider, std::make_unique<ApiClient>("http://127.0.0.1:9"));
        container.overrideWith(appSecureStorageProvider,
                               std::make_unique<AppSecureStorage>(createPlatformCredentialStore(
                                   dir.filePath("secure_storage.dat"))));
    }
    ~Installation() { Prefs::overridePath({}); }
};

// A plain list view of the chat list, as the home screen shows it.
std::unique_ptr<QQuickWindow> showList(QQmlEngine& engine, QAbstractItemModel* model) {
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        ListView {
            width: 420; height: 900
            delegate: Column {
                width: ListView.view.width
                Text { text: title; font.bold: unreadCount > 0 }
                Text { text: lastMessagePreview + "  " + lastMessageTime }
            }
        })",
                      QUrl());
    // The model is passed as an initial property, so it is set before the creation of the view
    // completes.
    auto* view = qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{"model", QVariant::fromValue(model)}}));
    auto window = std::make_unique<QQuickWindow>();
    window->resize(420, 900);
    view->setParentItem(window->contentItem());
    window->show();
    return window;
}

void BM_SnapshotToFirstFrameOfTheChatList(benchmark::State& state) {
    double rssDelta = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new installation for each pass, built with the timer paused: writing the snapshots is
        // not measured, and nothing loaded by an earlier pass is reused.
        auto app = std::make_unique<Installation>();
        QQmlEngine engine;
        // Taken after the installation and the engine exist, so the difference covers the models,
        // the window and what they load.
        const double before = residentMb();
        state.ResumeTiming();

        ConversationListModel model(app->container);
        PeopleListModel peopleModel(app->container);
        auto window = showList(engine, &model);
        int frames = 0;
        QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&] { ++frames; });
        // The first frame that shows conversations.
        bool shown = waitUntil([&] { return model.rowCount() == kConversations; });
        // Frames counted so far may have shown an empty list. Starting again from 0 makes the next
        // wait end on a frame swapped after the rows arrived; if they never arrived, that wait is
        // skipped.
        frames = 0;
        shown = shown && waitUntil([&] { return frames > 0; });

        state.PauseTiming();
        // The people list is not waited for, only checked here, so it must have filled by the time
        // the chat list is drawn.
        if (!shown || peopleModel.rowCount() != kPeople) {
            state.SkipWithError("the lists did not show");
            return;
        }
        rssDelta += residentMb() - before;
        // Destroyed by hand while the timer is paused, and before the model its view shows and the
        // frame counter its handler refers to.
        window.reset();
        state.ResumeTiming();
    }
    state.counters["rss_delta_mb"] = rssDelta / double(state.iterations());
    state.counters["rss_mb"] = residentMb();
}
// Real time is used because much of the path is waiting in the event loop, which CPU time would
// miss. The number of passes is fixed, since the paused preparation does not count towards the
// library's target time.
BENCHMARK(BM_SnapshotToFirstFrameOfTheChatList)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void BM_OnePresenceUpdate(benchmark::State& state) {
    Installation app;
    ConversationListModel conversationsModel(app.container);
    PeopleListModel model(app.container);
    // Both lists must be full before the handlers are connected, or rows still loading would be
    // counted as presence changes. The look-up of u0 below also needs the people loaded, as its
    // result is dereferenced unchecked.
    waitUntil([&] { return model.rowCount() == kPeople; });
    waitUntil([&] { return conversationsModel.rowCount() == kConversations; });
    // Signed in as the household's first administrator.
    SessionNotifier& session = app.container.read(sessionProvider);
    // The session's own start is finished before the user is set by hand.
    QCoro::waitFor(session.whenStarted());
    session.updateMe(*app.container.read(usersProvider).userById(userId(0)));
    // Delivers changes already queued by the sign-in before counting begins.
    QCoreApplication::processEvents();

    SocketService& socket = app.container.read(socketProvider);
    QList<std::pair<int, int>> changed;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         changed.append({from.row(), to.row()});
                     });
    // Counts signals, not rows, and is reported as a total for the run rather than per event.
    int otherChanges = 0;
    QObject::connect(&conversationsModel, &QAbstractItemModel::dataChanged,
                     [&] { ++otherChanges; });
    // Matches the state u42 starts with, so the first event, which says offline, is already a real
    // change.
    bool online = true;
    qint64 changedRows = 0;
    for (auto _ : state) {
        changed.clear();
        // Switched each time, because repeating the same state could leave the list unchanged and
        // the wait below would run into its limit.
        online = !online;
        emit socket.onPresence().received(
            JsonNode::fromQJson(QJsonObject{{"userId", userId(42)}, {"online", online}}));
        // The row's change reaches the view in the next event-loop turn.
        if (!waitUntil([&] { return !changed.isEmpty(); }, 5000)) {
            state.SkipWithError("the presence update did not reach the list");
            return;
        }
        // Both ends are included: a signal for row 7 alone counts as 1, one for rows 7 to 9 as 3.
        // A row signalled twice counts twice.
        for (const auto& [from, to] : changed) changedRows += to - from + 1;
    }
    state.counters["rows_changed_per_event"] = double(changedRows) / double(state.iterations());
    state.counters["chat_rows_changed"] = double(otherChanges);
}
BENCHMARK(BM_OnePresenceUpdate)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    // Sends the standard data and settings locations to test folders, away from the user's own
    // files.
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
