#include "host_window.h"

#include <QCoreApplication>
#include <QResizeEvent>

HostWindow::HostWindow(quillo::bridge::EngineFunctions engine,
                       quillo::runner::ProjectSettings project)
    : m_protection(this)
    , m_core(std::make_unique<quillo::runner::HostCore>(engine, std::move(project), *this,
                                                        m_protection)) {
    setSurfaceType(QSurface::RasterSurface);
    setFlag(Qt::Window);
}

HostWindow::~HostWindow() {
    // The engine's view is our child window: release it through the engine
    // before QWindow tears down its children.
    m_core.reset();
}

bool HostWindow::createWindow(const QString& title, quillo::runner::Point origin,
                              quillo::runner::Size size) {
    setTitle(title);
    setGeometry(origin.x, origin.y, size.width, size.height);
    create();
    if (!handle()) return false;
    return m_core->start(width(), height());
}

void HostWindow::setContentWindow(void* view) {
    m_content = static_cast<QWindow*>(view);
    if (!m_content) return;
    m_content->setParent(this);
    fitContent();
    m_content->setVisible(true);
}

void HostWindow::showWindow() {
    // The client has just given the window its size; the resize event that
    // would fit the view comes back from the window system only after the
    // window is mapped, and the first frame would be drawn at the old size
    // and drawn again at the new one. Fit it now.
    fitContent();
    showNormal();
    if (m_content) m_content->requestActivate();
}

bool HostWindow::event(QEvent* event) {
    if (event->type() == QEvent::Close) {
        // Shut the engine down while the window still exists, then let Qt
        // close it.
        m_core->stop();
        const bool handled = QWindow::event(event);
        if (m_quitWhenClosed && event->isAccepted()) QCoreApplication::quit();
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
    if (m_content && m_content->isVisible()) m_content->requestActivate();
}

void HostWindow::fitContent() {
    if (m_content) m_content->setGeometry(0, 0, width(), height());
}
