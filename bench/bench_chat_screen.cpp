// The chat screen over a conversation of 10,000 cached messages: the time to
// its first frame with the newest messages and the memory that adds, the
// frame times (median, 95th and 99th percentile) while scrolling back
// through the whole history (older pages load from the store as the list
// nears its oldest row) and the private memory the scroll added once the
// rows that left are freed, beside the same figures of a bare Qt Quick list
// of 10,000 two-line rows scrolled the same way in the same run (and of the
// chat scrolled with a list that makes and frees every row that passes),
// and the memory after 100 opens and closes of the screen. The chat's memory
// is read once it has given back, at rest, what the scroll freed.
// As in the app, the chat opens in a window that is already on screen and
// whose engine creates the rows beyond the visible ones between frames (the
// window's incubation controller, as QQuickView sets it). The opening is
// measured twice: as the first chat of a fresh engine (the chat's QML types
// are loaded then) and again once the engine has them; the conversation's
// controller goes with the screen, so both read the newest page from the store.
// The warm opening is also broken down into its phases (when the screen was
// made, the page read, the rows' first frame, the list settled) with the CPU
// time it took.
// Run under `xvfb-run -a` for a real window (offscreen otherwise).

#include "core/base/prefs.h"
#include "core/chat/conversations_notifier.h"
#include "core/db/local_db.h"
#include "core/net/api_client.h"
#include "core/people/users_notifier.h"
#include "core/session/secure_storage.h"
#include "core/session/session.h"
#include "platform/credential_store.h"
#include "platform/process_stats.h"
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
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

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

// A window of a desktop panel's size, on screen with its first frame drawn,
// its incubation controller given to the engine as the app's view does.
struct ChatWindow {
    std::unique_ptr<QQuickWindow> window = std::make_unique<QQuickWindow>();
    int frames = 0;

    explicit ChatWindow(QQmlEngine& engine) {
        window->resize(720, 900);
        engine.setIncubationController(window->incubationController());
        QObject::connect(window.get(), &QQuickWindow::frameSwapped, [this] { ++frames; });
        window->show();
        waitUntil([this] { return frames > 0; });
    }
};

struct ShownChat {
    std::unique_ptr<ChatWindow> ownWindow;
    ChatWindow* window = nullptr;
    std::unique_ptr<QQuickItem> item;
    ChatScreenModel* model = nullptr;
    QQuickItem* list = nullptr;
};

// The embedded chat in `window`, or in a window of its own.
std::unique_ptr<ShownChat> showChat(QQmlEngine& engine, ChatWindow* window = nullptr) {
    auto shown = std::make_unique<ShownChat>();
    if (!window) {
        shown->ownWindow = std::make_unique<ChatWindow>(engine);
        window = shown->ownWindow.get();
    }
    shown->window = window;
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
    item->setParentItem(window->window->contentItem());
    component.completeCreate();
    shown->item.reset(item);
    shown->model = item->property("model").value<ChatScreenModel*>();
    return shown;
}

// Closes the chat and frees what it made, as leaving it in the app does.
void closeChat(std::unique_ptr<ShownChat>& chat) {
    chat.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QQuickItem* listOf(ShownChat& chat) {
    if (!chat.list) chat.list = chat.item->findChild<QQuickItem*>("chatMessageList");
    return chat.list;
}

bool waitForFirstPage(ShownChat& chat) {
    if (!waitUntil([&] { return listOf(chat) && chat.model && chat.model->listSettled(); }))
        return false;
    chat.window->frames = 0;
    return waitUntil([&] { return chat.window->frames > 0; });
}

// CPU time in ms of this process (every thread) and of the calling thread.
double cpuMs(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Turns the event loop, sleeping while it has nothing to do (waitUntil
// spins, which would count as CPU time of the opening), until the condition
// holds; false after `ms`.
bool waitSleeping(const std::function<bool()>& condition, int ms = 20000) {
    bool late = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&late] { late = true; });
    limit.start(ms);
    while (!condition()) {
        if (late) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// When the phases of one opening ended, in ms from its start: the screen
// made (QML and its model), the newest page in the list model, the first
// frame after that (the rows on screen), the list settled at its newest
// end, and the frame after that, where the opening's clock stops.
struct OpeningPhases {
    QElapsedTimer clock;
    double created = 0;
    double page = 0;
    double rowsFrame = 0;
    double settled = 0;
    double shown = 0;
    double processCpu = 0;
    double guiCpu = 0;
    // At the rows' first frame: the list's distance from its newest end and
    // the delegates it had made.
    double rowsOffset = 0;
    double rowsBuilt = 0;
    OpeningPhases& operator+=(const OpeningPhases& o) {
        created += o.created;
        page += o.page;
        rowsFrame += o.rowsFrame;
        settled += o.settled;
        shown += o.shown;
        processCpu += o.processCpu;
        guiCpu += o.guiCpu;
        rowsOffset += o.rowsOffset;
        rowsBuilt += o.rowsBuilt;
        return *this;
    }
};

double sinceMs(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

// Opens the chat in `window` and waits for the frame after it settled,
// noting when each phase ended; null when it did not show its messages.
std::unique_ptr<ShownChat> openTimed(QQmlEngine& engine, ChatWindow& window,
                                     OpeningPhases& phases) {
    const double processCpu = cpuMs(RUSAGE_SELF);
    const double guiCpu = cpuMs(RUSAGE_THREAD);
    // Frames may come on the render thread: counted on ours, where the
    // waiting loop wakes for them.
    int frames = 0;
    QMetaObject::Connection frameCount = QObject::connect(
        window.window.get(), &QQuickWindow::frameSwapped, qApp, [&frames] { ++frames; },
        Qt::QueuedConnection);
    phases.clock.start();
    auto chat = showChat(engine, &window);
    phases.created = sinceMs(phases.clock);
    bool ok = chat->model != nullptr;
    ok = ok && waitSleeping([&] {
             return chat->model->messages() && chat->model->messages()->rowCount() > 0;
         });
    phases.page = sinceMs(phases.clock);
    frames = 0;
    ok = ok && waitSleeping([&] { return frames > 0; });
    phases.rowsFrame = sinceMs(phases.clock);
    if (QQuickItem* list = listOf(*chat)) {
        phases.rowsOffset = list->property("offsetFromNewest").toReal();
        auto* content = list->property("contentItem").value<QQuickItem*>();
        phases.rowsBuilt = content ? double(content->childItems().size()) : 0;
    }
    ok = ok && waitSleeping([&] { return listOf(*chat) && chat->model->listSettled(); });
    phases.settled = sinceMs(phases.clock);
    frames = 0;
    ok = ok && waitSleeping([&] { return frames > 0; });
    phases.shown = sinceMs(phases.clock);
    phases.processCpu = cpuMs(RUSAGE_SELF) - processCpu;
    phases.guiCpu = cpuMs(RUSAGE_THREAD) - guiCpu;
    QObject::disconnect(frameCount);
    if (!ok) return nullptr;
    return chat;
}

// The time and memory from creating the screen to the frame that shows the
// newest messages; the benchmark's time is the opening with the types
// loaded, `cold_ms` / `cold_rss_delta_mb` the first chat of a fresh engine.
void BM_ChatScreenOpenToFirstFrame(benchmark::State& state) {
    double rssDelta = 0;
    double coldMs = 0;
    double coldRss = 0;
    OpeningPhases warm;
    for (auto _ : state) {
        state.PauseTiming();
        // Made and torn down while the clock is paused: only the opening counts.
        auto app = std::make_unique<ChatInstallation>();
        auto engineOwner = std::make_unique<QQmlEngine>();
        QQmlEngine& engine = *engineOwner;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        auto windowOwner = std::make_unique<ChatWindow>(engine);
        ChatWindow& window = *windowOwner;
        double before = residentMb();
        OpeningPhases coldPhases;
        auto cold = openTimed(engine, window, coldPhases);
        coldMs += coldPhases.shown;
        coldRss += residentMb() - before;
        if (!cold) {
            state.SkipWithError("the first chat did not show its messages");
            return;
        }
        closeChat(cold);
        // What closing leaves for the event loop (the saved position's
        // write) is done before the next chat opens, as between two opens
        // by hand.
        QCoreApplication::processEvents();
        before = residentMb();
        state.ResumeTiming();

        OpeningPhases phases;
        auto chat = openTimed(engine, window, phases);

        state.PauseTiming();
        if (!chat) {
            state.SkipWithError("the chat did not show its messages");
            return;
        }
        warm += phases;
        rssDelta += residentMb() - before;
        closeChat(chat);
        windowOwner.reset();
        engineOwner.reset();
        app.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    const auto n = double(state.iterations());
    state.counters["rss_delta_mb"] = rssDelta / n;
    state.counters["cold_ms"] = coldMs / n;
    state.counters["cold_rss_delta_mb"] = coldRss / n;
    // Where the warm opening's time goes (ms from its start, see OpeningPhases).
    state.counters["created_ms"] = warm.created / n;
    state.counters["page_ms"] = warm.page / n;
    state.counters["rows_frame_ms"] = warm.rowsFrame / n;
    state.counters["settled_ms"] = warm.settled / n;
    state.counters["rows_offset_px"] = warm.rowsOffset / n;
    state.counters["rows_built"] = warm.rowsBuilt / n;
    state.counters["cpu_ms"] = warm.processCpu / n;
    state.counters["gui_cpu_ms"] = warm.guiCpu / n;
}
BENCHMARK(BM_ChatScreenOpenToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// Going from one open chat straight to the next, as choosing another
// conversation in the home's panel does: the first chat is closed and the
// next made in the same turn of the event loop, so what closing leaves for
// the loop (the saved position's write) comes before the next chat's
// frames. Here the next chat is the same conversation again, opened afresh.
void BM_ChatScreenSwitchToFirstFrame(benchmark::State& state) {
    auto app = std::make_unique<ChatInstallation>();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    ChatWindow window(engine);
    OpeningPhases first;
    auto chat = openTimed(engine, window, first);
    if (!chat) {
        state.SkipWithError("the chat did not show its messages");
        return;
    }
    OpeningPhases total;
    for (auto _ : state) {
        closeChat(chat);
        OpeningPhases phases;
        chat = openTimed(engine, window, phases);
        if (!chat) {
            state.SkipWithError("the chat did not show its messages");
            return;
        }
        total += phases;
    }
    const auto n = double(state.iterations());
    state.counters["rows_frame_ms"] = total.rowsFrame / n;
    state.counters["gui_cpu_ms"] = total.guiCpu / n;
    closeChat(chat);
}
BENCHMARK(BM_ChatScreenSwitchToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

// Scrolls `list` (a ListView from the bottom) from its newest end to its
// oldest row, 180 px a step, about three messages a frame; each step's time
// runs from the scroll step to the frame on screen. `more` tells whether
// older rows are still to come (a page on its way) when the list is at its
// top. Waits for the frame through `frames`, which the window counts.
std::vector<double> scrollToOldest(QQuickItem* list, int& frames,
                                   const std::function<bool()>& more) {
    std::vector<double> frameMs;
    QElapsedTimer clock;
    while (true) {
        const qreal top = list->property("originY").toReal();
        const qreal y = list->property("contentY").toReal();
        if (y <= top + 0.5 && !more()) break;
        frames = 0;
        clock.start();
        scrollTo(list, std::max(top, y - 180));
        if (!waitUntil([&] { return frames > 0; }, 5000)) return {};
        frameMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        // At the oldest loaded row the next page is on its way: wait for it
        // rather than count frames of a list that cannot move.
        if (y <= top + 0.5) waitUntil([&] { return !more(); }, 5000);
    }
    return frameMs;
}

// What the rows that left the screen still hold once the loop has freed
// what they let go of.
void freeReleasedRows(QQmlEngine& engine) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    engine.collectGarbage();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The private memory before a scroll, with what opening the screen freed
// handed back first: the chat gives its freed heap back at rest after the
// scroll, so a baseline that still held the opening's freed blocks made the
// scroll look as if it had given back more than it took.
double baselinePrivateMb() {
    releaseFreedHeapMemory();
    return privateMb();
}

// The figures of the two scrolls, for the comparison printed at the end.
struct ScrollFigures {
    double p99 = 0;
    double median = 0;
    double addedMb = 0;
    bool done = false;
};
ScrollFigures& chatScroll() {
    static ScrollFigures figures;
    return figures;
}
ScrollFigures& bareScroll() {
    static ScrollFigures figures;
    return figures;
}
ScrollFigures& unpooledScroll() {
    static ScrollFigures figures;
    return figures;
}

void reportScroll(benchmark::State& state, const std::vector<double>& frameMs, double beforeMb,
                  double beforeRss, ScrollFigures& figures) {
    reportFrameTimes(state, frameMs);
    figures.addedMb = privateMb() - beforeMb;
    figures.p99 = percentile(frameMs, 0.99);
    figures.median = percentile(frameMs, 0.5);
    figures.done = true;
    state.counters["private_added_mb"] = figures.addedMb;
    state.counters["rss_growth_mb"] = residentMb() - beforeRss;
}

// Scrolling back through the whole history; the screen loads the older
// pages itself as the list nears its oldest row. The memory the scroll
// added is read at the oldest end, once the rows that left are freed.
// `pooled` false makes and frees every row that passes instead of handing
// rows that leave to the rows that come (what the list did before it kept
// a pool), for the comparison in the same run.
void scrollThroughHistory(benchmark::State& state, bool pooled, ScrollFigures& figures) {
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
    if (!pooled) list->setProperty("reuseItems", false);
    freeReleasedRows(engine);
    const double before = baselinePrivateMb();
    const double beforeRss = residentMb();
    std::vector<double> frameMs;
    for (auto _ : state) {
        frameMs = scrollToOldest(list, chat->window->frames,
                                 [&] { return messages->hasMore() || messages->loadingMore(); });
        if (frameMs.empty()) {
            state.SkipWithError("no frame");
            return;
        }
    }
    freeReleasedRows(engine);
    // Once no page has come for a while the screen gives back (on a worker)
    // what the pages' passing freed: the figure is what stays after that.
    waitSleeping([] { return false; }, ChatScreenModel::kHeapReleaseDelayMs + 500);
    QThreadPool::globalInstance()->waitForDone();
    reportScroll(state, frameMs, before, beforeRss, figures);
    state.counters["loaded_messages"] = double(messages->rowCount());
    auto* content = list->property("contentItem").value<QQuickItem*>();
    state.counters["delegates"] = content ? double(content->childItems().size()) : -1;
}
void BM_ChatScreenScrollThroughHistory(benchmark::State& state) {
    scrollThroughHistory(state, true, chatScroll());
}
BENCHMARK(BM_ChatScreenScrollThroughHistory)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
void BM_ChatScreenScrollWithoutPool(benchmark::State& state) {
    scrollThroughHistory(state, false, unpooledScroll());
}
BENCHMARK(BM_ChatScreenScrollWithoutPool)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The yardstick: a bare Qt Quick list of 10,000 two-line rows (a name and
// the message's text) in a window of the same size, scrolled the same way.
void BM_BareListScrollThroughRows(benchmark::State& state) {
    QQmlEngine engine;
    ChatWindow window(engine);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        ListView {
            width: 720; height: 900
            verticalLayoutDirection: ListView.BottomToTop
            model: 10000
            delegate: Column {
                required property int index
                width: ListView.view.width
                padding: 8
                Text { text: index % 3 ? "Bence" : "Anna"; font.bold: true }
                Text {
                    width: parent.width - 16
                    wrapMode: Text.Wrap
                    text: "A message of an ordinary length, number " + (10000 - index) + "."
                }
            }
        })",
                      QUrl());
    std::unique_ptr<QQuickItem> list(qobject_cast<QQuickItem*>(component.create()));
    if (!list) {
        state.SkipWithError("the bare list did not load");
        return;
    }
    list->setParentItem(window.window->contentItem());
    window.frames = 0;
    waitUntil([&] { return window.frames > 0; });
    freeReleasedRows(engine);
    const double before = baselinePrivateMb();
    const double beforeRss = residentMb();
    std::vector<double> frameMs;
    for (auto _ : state) {
        frameMs = scrollToOldest(list.get(), window.frames, [] { return false; });
        if (frameMs.empty()) {
            state.SkipWithError("no frame");
            return;
        }
    }
    freeReleasedRows(engine);
    reportScroll(state, frameMs, before, beforeRss, bareScroll());
}
BENCHMARK(BM_BareListScrollThroughRows)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Opening and closing the screen 100 times: what stays behind.
void BM_ChatScreenHundredOpenCloseCycles(benchmark::State& state) {
    ChatInstallation app;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    ChatWindow window(engine);
    {
        auto warm = showChat(engine, &window);
        waitForFirstPage(*warm);
        closeChat(warm);
    }
    QCoreApplication::processEvents();
    const double before = residentMb();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            auto chat = showChat(engine, &window);
            if (!waitForFirstPage(*chat)) {
                state.SkipWithError("the chat did not show");
                return;
            }
            closeChat(chat);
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
    const ScrollFigures& chat = chatScroll();
    const ScrollFigures& bare = bareScroll();
    if (chat.done && bare.done && bare.p99 > 0) {
        std::printf(
            "\nscrolling 10,000 rows, same run: frame p99 %.1f ms (chat) vs %.1f ms "
            "(bare list), %.2fx; median %.1f vs %.1f ms; private memory added %.1f MB "
            "vs %.1f MB\n",
            chat.p99, bare.p99, chat.p99 / bare.p99, chat.median, bare.median, chat.addedMb,
            bare.addedMb);
    }
    const ScrollFigures& unpooled = unpooledScroll();
    if (unpooled.done && bare.done && bare.p99 > 0) {
        // Its memory is only its own when it ran alone: after the pooled
        // scroll it reuses the heap that one grew and freed.
        std::printf(
            "without the pool, same run: frame p99 %.1f ms, %.2fx the bare list; median %.1f "
            "ms; private memory added %.1f MB%s\n",
            unpooled.p99, unpooled.p99 / bare.p99, unpooled.median, unpooled.addedMb,
            chat.done ? " (after the pooled scroll, in its freed heap: not comparable)" : "");
    }
    return 0;
}
