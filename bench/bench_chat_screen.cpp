// The chat screen over a conversation of 10,000 cached messages: the time to
// its first frame with the newest messages and the memory that adds, the
// frame times (median and 99th percentile) while scrolling back through the
// whole history (older pages load from the store as the list nears its
// oldest row), and the memory after 100 opens and closes of the screen.
// Run under `xvfb-run -a` for a real window (offscreen otherwise).

#include "core/base/prefs.h"
#include "core/chat/conversations_notifier.h"
#include "core/db/local_db.h"
#include "core/net/api_client.h"
#include "core/people/users_notifier.h"
#include "core/session/secure_storage.h"
#include "core/session/session.h"
#include "platform/credential_store.h"
#include "root/app_root.h"
#include "screens/chat/chat_message_list_model.h"
#include "screens/chat/chat_screen.h"

#include <QCoroTask>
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
#include "household_snapshots.h"

namespace {

const QString kConv = QStringLiteral("c-bench");
constexpr int kMessages = 10'000;

QJsonObject benchMessage(int i) {
    const QDateTime at = QDateTime::currentDateTimeUtc().addSecs(-(kMessages - i) * 90LL);
    return QJsonObject{
        {"id", QStringLiteral("m%1").arg(i)},
        {"conversationId", kConv},
        {"senderId", i % 3 ? "u1" : "u0"},
        {"type", "text"},
        {"text", QStringLiteral("A message of an ordinary length, number %1.").arg(i)},
        {"createdAt", at.toString(Qt::ISODateWithMs)},
        {"readBy", QJsonArray{QJsonObject{{"userId", "u1"}, {"at", at.toString(Qt::ISODate)}}}},
    };
}

QList<QJsonObject> benchMessages() {
    QList<QJsonObject> all;
    all.reserve(kMessages);
    for (int i = 0; i < kMessages; ++i) all << benchMessage(i);
    return all;
}

// Signed in from the local store; the server is not reachable.
struct ChatInstallation : HouseholdInstallation {
    ChatInstallation()
        : HouseholdInstallation(householdPeople(2), householdDirectChat(kConv), benchMessages()) {
        auto& conversations = container.read(conversationsProvider);
        waitUntil([&] { return conversations.state().hasValue(); });
        signInAs("u0");
        QCoreApplication::processEvents();
    }
};

struct ShownChat {
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> item;
    ChatScreenModel* model = nullptr;
    QQuickItem* list = nullptr;
    int frames = 0;
};

// The embedded chat in a window of a desktop panel's size.
std::unique_ptr<ShownChat> showChat(QQmlEngine& engine) {
    auto shown = std::make_unique<ShownChat>();
    shown->window = std::make_unique<QQuickWindow>();
    shown->window->resize(720, 900);
    QObject::connect(shown->window.get(), &QQuickWindow::frameSwapped,
                     [s = shown.get()] { ++s->frames; });
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Quillo
        ChatScreen { width: 720; height: 900; conversationId: "c-bench"; embedded: true })",
                      QUrl());
    auto* item = qobject_cast<QQuickItem*>(component.beginCreate(engine.rootContext()));
    if (!item) {
        qWarning() << component.errors();
        return shown;
    }
    item->setParentItem(shown->window->contentItem());
    component.completeCreate();
    shown->item.reset(item);
    shown->window->show();
    shown->model = item->property("model").value<ChatScreenModel*>();
    return shown;
}

QQuickItem* listOf(ShownChat& chat) {
    if (!chat.list) chat.list = chat.item->findChild<QQuickItem*>("chatMessageList");
    return chat.list;
}

bool waitForFirstPage(ShownChat& chat) {
    if (!waitUntil([&] { return listOf(chat) && chat.model && chat.model->listSettled(); }))
        return false;
    chat.frames = 0;
    return waitUntil([&] { return chat.frames > 0; });
}

void BM_ChatScreenOpenToFirstFrame(benchmark::State& state) {
    double rssDelta = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<ChatInstallation>();
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        const double before = residentMb();
        state.ResumeTiming();

        auto chat = showChat(engine);
        const bool shown = waitForFirstPage(*chat);

        state.PauseTiming();
        if (!shown) {
            state.SkipWithError("the chat did not show its messages");
            return;
        }
        rssDelta += residentMb() - before;
        chat.reset();
        state.ResumeTiming();
    }
    state.counters["rss_delta_mb"] = rssDelta / double(state.iterations());
}
BENCHMARK(BM_ChatScreenOpenToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// Scrolling back through the whole history, about three messages a frame;
// the screen loads the older pages itself as the list nears its oldest row.
// Each frame's time runs from the scroll step to the frame on screen.
void BM_ChatScreenScrollThroughHistory(benchmark::State& state) {
    ChatInstallation app;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    auto chat = showChat(engine);
    if (!waitForFirstPage(*chat)) {
        state.SkipWithError("the chat did not show");
        return;
    }
    QQuickItem* list = listOf(*chat);
    ChatMessageListModel* messages = chat->model->messages();
    const double before = residentMb();
    std::vector<double> frameMs;
    QElapsedTimer clock;
    for (auto _ : state) {
        frameMs.clear();
        while (true) {
            const qreal top = list->property("originY").toReal();
            const qreal y = list->property("contentY").toReal();
            if (y <= top + 0.5 && !messages->hasMore() && !messages->loadingMore()) break;
            chat->frames = 0;
            clock.start();
            scrollTo(list, std::max(top, y - 180));
            if (!waitUntil([&] { return chat->frames > 0; }, 5000)) {
                state.SkipWithError("no frame");
                return;
            }
            frameMs.push_back(double(clock.nsecsElapsed()) / 1e6);
            // At the oldest loaded row the next page is on its way: wait for it
            // rather than count frames of a list that cannot move.
            if (y <= top + 0.5) waitUntil([&] { return !messages->loadingMore(); }, 5000);
        }
    }
    reportFrameTimes(state, frameMs);
    state.counters["rss_growth_mb"] = residentMb() - before;
    state.counters["loaded_messages"] = double(messages->rowCount());
    auto* content = list->property("contentItem").value<QQuickItem*>();
    state.counters["delegates"] = content ? double(content->childItems().size()) : -1;
}
BENCHMARK(BM_ChatScreenScrollThroughHistory)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Opening and closing the screen 100 times: what stays behind.
void BM_ChatScreenHundredOpenCloseCycles(benchmark::State& state) {
    ChatInstallation app;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    {
        auto warm = showChat(engine);
        waitForFirstPage(*warm);
    }
    QCoreApplication::processEvents();
    const double before = residentMb();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            auto chat = showChat(engine);
            if (!waitForFirstPage(*chat)) {
                state.SkipWithError("the chat did not show");
                return;
            }
            chat.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    engine.collectGarbage();
    QCoreApplication::processEvents();
    state.counters["rss_after_100_cycles_mb"] = residentMb() - before;
}
BENCHMARK(BM_ChatScreenHundredOpenCloseCycles)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
