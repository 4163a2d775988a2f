// The home's left rail with 2,000 conversations (and 200 people) from the
// local snapshots: the time to its first frame with the avatars, the memory
// that costs, and the time of one frame while the list scrolls.

#include "core/base/prefs.h"
#include "core/chat/conversations_notifier.h"
#include "core/db/local_db.h"
#include "core/net/api_client.h"
#include "core/people/users_notifier.h"
#include "core/session/secure_storage.h"
#include "core/session/session.h"
#include "platform/credential_store.h"
#include "root/app_root.h"
#include "widgets/home/desktop_left_rail_model.h"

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
#include "household_snapshots.h"

namespace {

// Shows the left rail over a signed-in household and times first its appearance, then its
// scrolling. showRail builds model, window and QML item and returns without waiting for rows or a
// frame, so each benchmark turns the event loop itself until they are there. Both count
// frameSwapped signals and clear the counter before a wait, which is how a new frame is told from
// an earlier one. The first benchmark uses a new installation and engine per iteration, while the
// second keeps one rail for all its steps.
constexpr int kPeople = 200;
constexpr int kConversations = 2000;

// Signed in as the household's first administrator.
struct Installation : HouseholdInstallation {
    Installation() : HouseholdInstallation(kPeople, kConversations) {
        signIn();
        // Lets events posted by the sign-in be handled here rather than inside a measured section.
        QCoreApplication::processEvents();
    }
};

// Destroyed item first, model last: the items read the model to the end.
struct ShownRail {
    std::unique_ptr<DesktopLeftRailModel> model;
    std::unique_ptr<QQuickWindow> window;
    // Owns the item: the window's content item is only its visual parent and does not delete it.
    std::unique_ptr<QQuickItem> item;
    // Points into item, so it is valid only as long as item lives, and is null when no child has
    // the expected object name.
    QQuickItem* list = nullptr;
};

// The rail in a window of the home's height, as the home shows it.
ShownRail showRail(QQmlEngine& engine, ProviderContainer& container) {
    ShownRail shown;
    shown.model = std::make_unique<DesktopLeftRailModel>(container);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Quillo
        Item {
            id: host
            width: 110; height: 780
            required property DesktopLeftRailModel railModel
            DesktopChromeState { id: chrome }
            DesktopLeftRail {
                anchors { top: parent.top; bottom: parent.bottom }
                model: host.railModel
                chromeState: chrome
            }
        })",
                      QUrl());
    // railModel is a required property, so it has to be supplied during creation; setting it
    // afterwards would be too late.
    auto* item = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{"railModel", QVariant::fromValue(shown.model.get())}}));
    if (!item) qWarning() << component.errors();
    shown.window = std::make_unique<QQuickWindow>();
    shown.window->resize(110, 780);
    item->setParentItem(shown.window->contentItem());
    // Shown only after the item is attached, so the window's first frame can already include the
    // rail.
    shown.window->show();
    shown.item.reset(item);
    shown.list = item->findChild<QQuickItem*>("railList");
    // Moving the struct moves only the pointers; the objects stay where they are, so list and the
    // model pointer held by QML remain valid.
    return shown;
}

void BM_RailFromSnapshotToFirstFrame(benchmark::State& state) {
    double rssDelta = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<Installation>();
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The engine exists by now but has not loaded the rail, so loading its QML counts towards
        // both the time and the memory.
        const double before = residentMb();
        state.ResumeTiming();

        ShownRail rail = showRail(engine, app->container);
        int frames = 0;
        QObject::connect(rail.window.get(), &QQuickWindow::frameSwapped, [&] { ++frames; });
        bool shown = waitUntil([&] { return rail.model->body()->rowCount() > 4; });
        // Frames drawn before the rows arrived are discarded; the next one is the first that can
        // show them.
        frames = 0;
        shown = shown && waitUntil([&] { return frames > 0; });

        state.PauseTiming();
        if (!shown || !rail.list || !rail.list->isVisible()) {
            state.SkipWithError("the rail did not show its avatars");
            return;
        }
        // Assigned rather than summed, so it reports the last iteration.
        state.counters["rows"] = rail.model->body()->rowCount();
        rssDelta += residentMb() - before;
        // Closed while the timer is paused, and before the frame counter its signal writes to goes
        // out of scope. The item survives this, since rail.item owns it.
        rail.window.reset();
        state.ResumeTiming();
    }
    state.counters["rss_delta_mb"] = rssDelta / double(state.iterations());
}
BENCHMARK(BM_RailFromSnapshotToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// One frame of scrolling: the list moves by two avatars and the window draws.
void BM_RailScrollFrame(benchmark::State& state) {
    // Everything up to the loop is setup outside the measured time, as the timer starts with the
    // first iteration.
    Installation app;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    ShownRail rail = showRail(engine, app.container);
    int frames = 0;
    QObject::connect(rail.window.get(), &QQuickWindow::frameSwapped, [&] { ++frames; });
    if (!waitUntil([&] { return rail.model->body()->rowCount() > 4 && frames > 0; }) ||
        !rail.list) {
        state.SkipWithError("the rail did not show");
        return;
    }
    const double before = residentMb();
    qreal y = 0;
    // The furthest contentY at which the list still fills its height, read once before the loop.
    const qreal end = rail.list->property("contentHeight").toReal() - rail.list->height();
    for (auto _ : state) {
        // Returns to the top instead of passing the end. With a content height of 1,000 and a list
        // height of 780, end is 220: y goes from 0 to 130, and since 260 is beyond 220, the next
        // step goes back to 0. The content must exceed the list's height by at least 130, or y
        // stays at 0 and no movement asks for a frame.
        y = y + 130 > end ? 0 : y + 130;
        // Cleared before the move, so a frame counted earlier cannot end the wait.
        frames = 0;
        rail.list->setProperty("contentY", y);
        if (!waitUntil([&] { return frames > 0; }, 5000)) {
            state.SkipWithError("no frame");
            return;
        }
    }
    // The growth over the whole scroll, not an average per frame.
    state.counters["rss_growth_mb"] = residentMb() - before;
    // Counts the items that exist under the list's content item, which shows how many rows are
    // instantiated at once as opposed to how many the model has; -1 means the content item could
    // not be read.
    auto* content = rail.list->property("contentItem").value<QQuickItem*>();
    state.counters["delegates"] = content ? double(content->childItems().size()) : -1;
}
// At 130 pixels a step, 300 iterations travel up to 39,000 pixels before any return to the top.
BENCHMARK(BM_RailScrollFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);

}  // namespace

int main(int argc, char** argv) {
    // Has to precede QGuiApplication, and leaves a platform set in the environment alone, so the
    // rail can also be measured in a real window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
