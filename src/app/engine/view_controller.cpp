#include "engine/view_controller.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include "core/base/startup_trace.h"
#include "engine/client_entry.h"

Q_LOGGING_CATEGORY(lcEngine, "quillo.engine")

ViewController::ViewController(int width, int height, const QuilloProjectSettings* project)
    : m_messenger(std::make_unique<EngineMessenger>()) {
    markStartupPhase("engine_entered");
    if (!project || !qGuiApp) {
        qCWarning(lcEngine) << "engine needs project settings and a running QGuiApplication";
        return;
    }
    for (int32_t i = 0; i < project->entrypointArgc; ++i) {
        const char* arg = project->entrypointArgv ? project->entrypointArgv[i] : nullptr;
        m_arguments << QString::fromUtf8(arg ? arg : "");
    }
    m_view = new QQuickView();
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(qMax(1, width), qMax(1, height));
    markStartupPhase("view_created");
    m_engineRunning = clientMain({m_view, m_messenger.get(), m_arguments, &m_beforeFirstShow});
    if (!m_engineRunning) qCWarning(lcEngine) << "engine client did not start";
}

ViewController::~ViewController() {
    QObject::disconnect(m_frameConnection);
    m_frameCallback = nullptr;
    // The host may have made the view its child; deleting it detaches it.
    delete m_view.data();
}

void ViewController::setNextFrameCallback(QuilloFrameCallback callback, void* userData) {
    QObject::disconnect(m_frameConnection);
    m_frameCallback = callback;
    m_frameUserData = userData;
    if (!callback || !m_view) return;
    m_frameConnection = QObject::connect(m_view, &QQuickWindow::frameSwapped, m_view,
                                         [this] { fireFrameCallback(); });
    // A hidden window draws nothing, so waiting for its frame would keep it
    // hidden forever. Its scene is complete once the root view is loaded:
    // count that as its first frame, on the next turn of the event loop.
    if (!m_view->isExposed()) {
        QMetaObject::invokeMethod(
            m_view,
            [this] {
                if (m_view && !m_view->isExposed() && m_view->status() == QQuickView::Ready) {
                    fireFrameCallback();
                }
            },
            Qt::QueuedConnection);
    }
}

void ViewController::fireFrameCallback() {
    QObject::disconnect(m_frameConnection);
    const QuilloFrameCallback callback = m_frameCallback;
    m_frameCallback = nullptr;
    // The runner shows its window from the callback: the client's window
    // options go first, so the window appears as it stays.
    if (auto before = std::exchange(m_beforeFirstShow, nullptr)) before();
    if (callback) callback(m_frameUserData);
}

void ViewController::forceRedraw() {
    if (m_view) m_view->update();
}
