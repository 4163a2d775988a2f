#pragma once
// The client's entry point, called by the engine when a view controller
// starts: it sets up the QML engine of the view and loads the root view.

#include <QStringList>

#include <functional>

class AppRoot;
class EngineMessenger;
class ProviderContainer;
class QQuickView;

struct ClientContext {
    QQuickView* view = nullptr;
    EngineMessenger* messenger = nullptr;
    QStringList arguments;  // the runner's command line, program name excluded
    // The client sets it; the engine runs it once, when the runner has hosted
    // the view and is about to show its window for the first time.
    std::function<void()>* beforeFirstShow = nullptr;
};

// False when the root view could not be loaded; the engine then reports that
// it has no engine and the runner ends with exit code 1.
bool clientMain(const ClientContext& context);

// Loads the root view into `view` over the started `root` (image provider,
// colours, file dialogs): what clientMain shows, for the journeys to show the
// same. False when the root view could not be loaded.
bool loadRootView(QQuickView* view, ProviderContainer& container, AppRoot& root);

// The arguments the client was last started with.
QStringList clientArguments();

// Test hook: when QUILLO_TEST_ARGS_FILE names a file, the client writes its
// arguments there as a JSON array of strings and quits as soon as the event
// loop runs. Used by the runner's tests to prove what `quillo a b` hands over.
inline constexpr char kTestArgsFileVariable[] = "QUILLO_TEST_ARGS_FILE";

// Benchmark hook: when QUILLO_STARTUP_PROBE is set, the client prints
// "QUILLO_FIRST_FRAME" after its first frame and "QUILLO_SIGN_IN_SHOWN" once
// the sign-in screen is drawn, then quits.
inline constexpr char kStartupProbeVariable[] = "QUILLO_STARTUP_PROBE";

// The runner hosts the client's view inside its own top-level window, which
// is what window placement (size, position, maximise) must act on. Until the
// view is hosted, and when it runs on its own, that is the view itself.
class QWindow;
QWindow* topLevelWindowOf(QWindow* view);
