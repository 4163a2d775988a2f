// Client entry: the engine calls clientMain when the runner starts it in a
// view, with the runner's command-line arguments.

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QWindow>

#include "core/base/async.h"
#include "core/base/log_handler.h"
#include "core/base/startup_trace.h"
#include "core/media/media_cache.h"
#include "core/prefs/screen_security_prefs.h"
#include "engine/client_entry.h"
#include "engine/engine_messenger.h"
#include "platform/window_channel.h"
#include "root/app_root.h"
#include "services/diagnostics/device_issue_log.h"
#include "widgets/media/media_image_provider.h"
#include "widgets/media/quick_media_dialogs.h"

#include <QCoroTask>
#include <QTimer>

#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcClient, "quillo.client")

namespace {

QStringList& receivedArguments() {
    static QStringList arguments;
    return arguments;
}

const QUrl kRootView(QStringLiteral("qrc:/qt/qml/Quillo/root/Root.qml"));

bool writeArgumentsForTest(const QString& path, const QStringList& arguments) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    file.write(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact));
    return true;
}

// Start-up benchmark hook: prints when the first frame is on screen (and the
// size it was laid out at) and when the sign-in screen is, with the private
// memory then, and quits. Nothing else changes.
void installStartupProbe(QQuickView* view, AppRoot* root) {
    auto say = [](const char* line) {
        fprintf(stdout, "%s\n", line);
        fflush(stdout);
    };
    // The size the first frame is laid out at, read while the scene is
    // synchronised for it (the GUI thread waits meanwhile).
    auto firstFrameSize = std::make_shared<QSize>();
    QObject::connect(
        view, &QQuickWindow::afterSynchronizing, root,
        [view, firstFrameSize] {
            if (view->rootObject()) *firstFrameSize = view->rootObject()->size().toSize();
        },
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
    QObject::connect(
        view, &QQuickWindow::frameSwapped, root,
        [say, firstFrameSize] {
            say("QUILLO_FIRST_FRAME");
            std::printf("QUILLO_FIRST_FRAME_SIZE %dx%d\n", firstFrameSize->width(),
                        firstFrameSize->height());
            std::fflush(stdout);
        },
        Qt::SingleShotConnection);
    auto check = [view, root, say] {
        if (!root->initialized() || root->loggedIn()) return;
        QObject::connect(
            view, &QQuickWindow::frameSwapped, root,
            [say] {
                markStartupPhase("sign_in_frame");
                say("QUILLO_SIGN_IN_SHOWN");
                std::printf("QUILLO_PRIVATE_KB %ld\n", processPrivateKilobytes());
                QCoreApplication::exit(0);
            },
            Qt::SingleShotConnection);
        view->update();
    };
    QObject::connect(root, &AppRoot::sessionChanged, root, check);
    check();
}

}  // namespace

bool loadRootView(QQuickView* view, ProviderContainer& container, AppRoot& root) {
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view->engine()->addImageProvider(QLatin1String(MediaImageProvider::kId),
                                     new MediaImageProvider(MediaCache::instance()));
    view->setTitle(root.title());
    view->setColor(QColor(0xF7, 0xF5, 0xFF));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setSource(kRootView);
    markStartupPhase("root_view_loaded");
    if (view->status() != QQuickView::Ready) {
        for (const auto& error : view->errors()) qCWarning(lcClient) << error.toString();
        return false;
    }
    container.overrideWith(mediaDialogsProvider, std::unique_ptr<MediaDialogs>(
                                                     new QuickMediaDialogs(view->contentItem())));
    return true;
}

QStringList clientArguments() {
    return receivedArguments();
}

bool clientMain(const ClientContext& context) {
    receivedArguments() = context.arguments;

    const QString argsFile = qEnvironmentVariable(kTestArgsFileVariable);
    if (!argsFile.isEmpty()) {
        if (!writeArgumentsForTest(argsFile, context.arguments)) {
            qCWarning(lcClient) << "client could not write its arguments to" << argsFile;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }

    QQuickView* view = context.view;
    if (!view) return false;

    installLogHandler(&DeviceIssueLog::recordFrameworkError);
    setUncaughtErrorHook([](const QString& where, const QString& error) {
        qCWarning(lcClient).noquote() << "Uncaught async error:" << where << error;
        DeviceIssueLog::recordZoneError(error, where);
    });
    MediaCache::setIssueRecorder(
        [](const QString& error, const QString& source, const QString& stack) {
            DeviceIssueLog::record(error, source, stack);
        });
    // The cache's index is local and small: ready before the first frame.
    QCoro::waitFor(MediaCache::instance().ensureReady());
    markStartupPhase("media_cache_ready");

    // The one container lives as long as the process.
    static ProviderContainer* container = new ProviderContainer;
    static AppRoot* root = nullptr;
    if (!root) {
        root = new AppRoot(*container, QCoreApplication::instance());
        AppRoot::setInstance(root);
        root->startServices();
        markStartupPhase("services_started");
    }
    container->read(screenSecurityChannelProvider).setMessenger(context.messenger);

    if (!loadRootView(view, *container, *root)) return false;
    if (qEnvironmentVariableIsSet(kStartupProbeVariable)) installStartupProbe(view, root);

    // The window takes its options once the runner has hosted the view and
    // is about to show it (or at the first frame, when nothing hosts it).
    auto attach = [view = QPointer<QQuickView>(view),
                   messenger = QPointer<EngineMessenger>(context.messenger)] {
        // Once per view: a later engine start brings a new view and window.
        static QPointer<QQuickView> attachedView;
        if (!view || (attachedView == view && root->windowManager())) return;
        attachedView = view;
        root->attachWindow(createWindowManager(topLevelWindowOf(view), messenger));
    };
    if (context.beforeFirstShow) *context.beforeFirstShow = attach;
    QObject::connect(root, &AppRoot::sessionChanged, root, [] {
        if (root->initialized()) markStartupPhase("session_initialized");
    });
    // Where the frame is swapped (the render thread, when there is one).
    QObject::connect(
        view, &QQuickWindow::frameSwapped, root, [] { markStartupPhase("first_frame"); },
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
    // After the first frame the network link check and the rest of the
    // saved settings load.
    QObject::connect(
        view, &QQuickWindow::frameSwapped, root,
        [attach] {
            // Once per process, like the root: a later engine start's view
            // is attached before it is shown.
            static bool done = false;
            if (std::exchange(done, true)) return;
            QTimer::singleShot(0, root, [attach] {
                attach();
                markStartupPhase("window_attached");
                root->startAfterFirstFrame();
            });
        },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    return true;
}

QWindow* topLevelWindowOf(QWindow* view) {
    QWindow* window = view;
    while (window && window->parent()) window = window->parent();
    return window;
}
