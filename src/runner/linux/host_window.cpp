#include "host_window.h"

#include <QCoreApplication>
#include <QResizeEvent>

HostWindow::HostWindow(quillo::bridge::EngineFunctions engine,
                       quillo::runner::ProjectSettings project)
    : protection_(this)
    , core_(std::make_unique<quillo::runner::HostCore>(engine, std::move(project), *this,
                                                       protection_)) {
    setSurfaceType(QSurface::RasterSurface);
    setFlag(Qt::Window);
}

HostWindow::~HostWindow() {
    // The engine's view is our child window: release it through the engine
    // before QWindow tears down its children.
    core_.reset();
}

bool HostWindow::createWindow(const QString& title, quillo::runner::Point origin,
                              quillo::runner::Size size) {
    setTitle(title);
    setGeometry(origin.x, origin.y, size.width, size.height);
    create();
    if (!handle()) return false;
    return core_->start(width(), height());
}

void HostWindow::setContentWindow(void* view) {
    content_ = static_cast<QWindow*>(view);
    if (!content_) return;
    content_->setParent(this);
    fitContent();
    content_->setVisible(true);
}

void HostWindow::showWindow() {
    showNormal();
    if (content_) content_->requestActivate();
}

bool HostWindow::event(QEvent* event) {
    if (event->type() == QEvent::Close) {
        // Shut the engine down while the window still exists, then let Qt
        // close it.
        core_->stop();
        const bool handled = QWindow::event(event);
        if (quitWhenClosed_ && event->isAccepted()) QCoreApplication::quit();
        return handled;
    }
    return QWindow::event(event);
}

void HostWindow::resizeEvent(QResizeEvent* event) {
    QWindow::resizeEvent(event);
    fitContent();
}

void HostWindow::focusInEvent(QFocusEvent* event) {
    QWindow::focusInEvent(event);
    if (content_ && content_->isVisible()) content_->requestActivate();
}

void HostWindow::fitContent() {
    if (content_) content_->setGeometry(0, 0, width(), height());
}
