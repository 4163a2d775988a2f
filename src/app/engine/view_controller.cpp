#include "engine/view_controller.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include "engine/client_entry.h"

Q_LOGGING_CATEGORY(lcEngine, "quillo.engine")

ViewController::ViewController(int width, int height, const QuilloProjectSettings* project)
    : messenger_(std::make_unique<EngineMessenger>()) {
    if (!project || !qGuiApp) {
        qCWarning(lcEngine) << "engine needs project settings and a running QGuiApplication";
        return;
    }
    for (int32_t i = 0; i < project->entrypointArgc; ++i) {
        const char* arg = project->entrypointArgv ? project->entrypointArgv[i] : nullptr;
        arguments_ << QString::fromUtf8(arg ? arg : "");
    }
    view_ = new QQuickView();
    view_->setResizeMode(QQuickView::SizeRootObjectToView);
    view_->resize(qMax(1, width), qMax(1, height));
    engineRunning_ = clientMain({view_, messenger_.get(), arguments_});
    if (!engineRunning_) qCWarning(lcEngine) << "engine client did not start";
}

ViewController::~ViewController() {
    QObject::disconnect(frameConnection_);
    frameCallback_ = nullptr;
    // The host may have made the view its child; deleting it detaches it.
    delete view_.data();
}

void ViewController::setNextFrameCallback(QuilloFrameCallback callback, void* userData) {
    QObject::disconnect(frameConnection_);
    frameCallback_ = callback;
    frameUserData_ = userData;
    if (!callback || !view_) return;
    frameConnection_ = QObject::connect(view_, &QQuickWindow::frameSwapped, view_,
                                        [this] { fireFrameCallback(); });
    // A hidden window draws nothing, so waiting for its frame would keep it
    // hidden forever. Its scene is complete once the root view is loaded:
    // count that as its first frame, on the next turn of the event loop.
    if (!view_->isExposed()) {
        QMetaObject::invokeMethod(
            view_,
            [this] {
                if (view_ && !view_->isExposed() && view_->status() == QQuickView::Ready) {
                    fireFrameCallback();
                }
            },
            Qt::QueuedConnection);
    }
}

void ViewController::fireFrameCallback() {
    QObject::disconnect(frameConnection_);
    const QuilloFrameCallback callback = frameCallback_;
    frameCallback_ = nullptr;
    if (callback) callback(frameUserData_);
}

void ViewController::forceRedraw() {
    if (view_) view_->update();
}
