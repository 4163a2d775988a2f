// The home with 200 people and 500 conversations (from the local snapshots;
// the server is not reachable, so the activity card shows its placeholder):
// the time from the moment the user is signed in to the home's first full
// frame (header, people strip, rail avatars and cards), and the memory the
// home costs.

#include "core/base/prefs.h"
#include "core/chat/conversations_notifier.h"
#include "core/db/local_db.h"
#include "core/net/api_client.h"
#include "core/people/users_notifier.h"
#include "core/session/secure_storage.h"
#include "core/session/session.h"
#include "platform/credential_store.h"
#include "root/app_root.h"
#include "screens/home/home_screen.h"
#include "screens/home/windows_home_tab.h"
#include "widgets/home/desktop_left_rail_model.h"

#include <QCoroTask>
#include <QElapsedTimer>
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

constexpr int kPeople = 200;
constexpr int kConversations = 500;

// The household's snapshots are loaded; signing in is part of what is measured.
struct Installation : HouseholdInstallation {
    Installation() : HouseholdInstallation(kPeople, kConversations) {
        auto& conversations = container.read(conversationsProvider);
        // Waits for the conversations here, in the constructor, so that loading them falls into
        // the untimed setup.
        waitUntil([&] { return conversations.state().hasValue(); });
        QCoreApplication::processEvents();
    }
};

// Searches depth first through the visual children and returns the first match, or null.
// Visibility is not checked, so a caller that needs it asks the item itself.
QQuickItem* findItem(QQuickItem* from, const QString& name) {
    if (!from) return nullptr;
    if (from->objectName() == name) return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

void BM_HomeFromSignInToFullFirstFrame(benchmark::State& state) {
    double rssDelta = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration gets its own installation, engine and window, so no loaded component or
        // signed-in state carries over.
        auto app = std::make_unique<Installation>();
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQuickWindow window;
        window.resize(1120, 780);
        window.show();
        // Read once the installation and the window exist, so the difference covers only signing
        // in and the home.
        const double before = residentMb();
        state.ResumeTiming();

        app->signIn();
        auto* home = new HomeScreenModel(app->container);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Quillo
            HomeScreen { width: 1120; height: 780 })",
                          QUrl());
        // The model is passed as an initial property so that it is set before the component
        // completes. The result is null when creation fails or the root is no QQuickItem.
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{"model", QVariant::fromValue(home)}})));
        if (!item) {
            state.SkipWithError(qPrintable(component.errorString()));
            return;
        }
        // Until here the model has no owner; from now on it is deleted with the item.
        home->setParent(item.get());
        // Puts the item into the window's scene so it gets drawn; the unique_ptr still owns it.
        item->setParentItem(window.contentItem());
        int frames = 0;
        QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { ++frames; });
        // Complete means that the first person's chip is visible, the rail has more than four rows
        // and the new group action exists.
        const bool complete = waitUntil([&] {
            QQuickItem* chip = findItem(item.get(), QStringLiteral("personChip_u1"));
            return chip && chip->isVisible() && home->rail()->body()->rowCount() > 4 &&
                   findItem(item.get(), QStringLiteral("newGroupAction"));
        });
        // Frames drawn so far may show a half-filled home, so the count starts over and the next
        // wait needs one swapped after completion.
        frames = 0;
        const bool drawn = complete && waitUntil([&] { return frames > 0; });

        state.PauseTiming();
        if (!drawn) {
            state.SkipWithError("the home did not show its people, rail and cards");
            return;
        }
        state.counters["people"] = home->tab()->people()->rowCount();
        state.counters["rail_rows"] = home->rail()->body()->rowCount();
        // Added up while the home still exists, and divided by the iterations after the loop.
        rssDelta += residentMb() - before;
        // Deletes the item and its model before the clock resumes.
        item.reset();
        state.ResumeTiming();
    }
    state.counters["rss_delta_mb"] = rssDelta / double(state.iterations());
}
// Wall-clock time, because much of the span may be spent waiting for frames, which CPU time would
// miss.
BENCHMARK(BM_HomeFromSignInToFullFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // Offscreen is only the default here; a platform set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Sends the standard paths to Qt's test locations, away from the user's own data, before any
    // benchmark runs.
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
