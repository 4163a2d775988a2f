/*
 * Gives window managers a common stream of windowEvent signals and implements one on top of a
 * QWindow. The base class listens to its own boundsChanged and activeChanged and derives the finer
 * events from them, so a subclass need only emit those two and keep its getters current. The Qt
 * manager emits them from the window's signals, while closing comes from an event filter. Its
 * calls on the window are skipped when there is none.
 */
#include "platform/window_manager.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

WindowManager::WindowManager() {
    // deriveBoundsEvents calls virtual getters, so it has to run from a signal once the subclass
    // exists, not from this constructor.
    connect(this, &WindowManager::boundsChanged, this, &WindowManager::deriveBoundsEvents);
    connect(this, &WindowManager::activeChanged, this, [this](bool active) {
        emit windowEvent(active ? WindowEvent::focus : WindowEvent::blur);
    });
}

void WindowManager::deriveBoundsEvents() {
    const bool maximized = isMaximized();
    const QSizeF now = size();
    const QPointF at = position();
    const Seen before = m_seen;
    // Stored before the signals go out, so a slot that changes the bounds again is compared with
    // this state and not the older one.
    m_seen = Seen{maximized, now, at};
    // Maximizing also changes size and place; returning here reports it as one event, without
    // resizing or moving. The new bounds are already in m_seen, so they do not turn up as a resize
    // later.
    if (maximized != before.maximized) {
        emit windowEvent(maximized ? WindowEvent::maximized : WindowEvent::restored);
        return;
    }
    if (now != before.size) emit windowEvent(WindowEvent::resizing);
    if (at != before.position) emit windowEvent(WindowEvent::moving);
}

QtWindowManager::QtWindowManager(QWindow* window) : m_window(window) {
    // Without a window nothing is connected, and the getters return false or empty values.
    if (!window) return;
    // The frame saves the user's place when asked to close, while the window
    // is still there.
    window->installEventFilter(this);
    // One change can raise several of these signals; deriveBoundsEvents emits nothing for a signal
    // that finds no difference from the last one.
    connect(window, &QWindow::widthChanged, this, &WindowManager::boundsChanged);
    connect(window, &QWindow::heightChanged, this, &WindowManager::boundsChanged);
    connect(window, &QWindow::xChanged, this, &WindowManager::boundsChanged);
    connect(window, &QWindow::yChanged, this, &WindowManager::boundsChanged);
    connect(window, &QWindow::windowStateChanged, this, &WindowManager::boundsChanged);
    // The window's own signal misses focus that moves to or from a child
    // window (the hosted view), so the application's focus window decides.
    auto reportActive = [this] {
        // Two signals lead here and can report the same change, so m_active lets only a real one
        // through.
        const bool active = m_window && m_window->isActive();
        if (active == m_active) return;
        m_active = active;
        emit activeChanged(active);
    };
    // Taken before the connections are made, so the state at the start is not announced as a
    // change.
    m_active = window->isActive();
    connect(window, &QWindow::activeChanged, this, reportActive);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, reportActive);
    // The lambda carries its own minimized flag from one call to the next. Going from windowed to
    // maximized compares false with false and emits nothing; only entering or leaving Minimized
    // flips the flag.
    connect(window, &QWindow::visibilityChanged, this,
            [this, minimized = false](QWindow::Visibility v) mutable {
                if (minimized == (v == QWindow::Minimized)) return;
                minimized = !minimized;
                emit minimizedChanged(minimized);
            });
}

bool QtWindowManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Close)
        emit windowEvent(WindowEvent::closing);
    // False lets the close event go on to the window; true would swallow it and the window would
    // stay open.
    return false;
}

bool QtWindowManager::isMaximized() const {
    // The states are a set of flags, so a window that is both maximized and minimized still counts
    // as maximized.
    return m_window && (m_window->windowStates() & Qt::WindowMaximized);
}

QSizeF QtWindowManager::size() const {
    return m_window ? QSizeF(m_window->size()) : QSizeF();
}

QPointF QtWindowManager::position() const {
    return m_window ? QPointF(m_window->position()) : QPointF();
}

void QtWindowManager::setSize(const QSizeF& size) {
    if (m_window) m_window->resize(size.toSize());
}

void QtWindowManager::setPosition(const QPointF& position) {
    if (m_window) m_window->setPosition(position.toPoint());
}

void QtWindowManager::center() {
    if (!m_window) return;
    // A window with no screen of its own is placed on the primary one.
    QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // Not QRect::center(): it rounds down by a pixel on even sizes.
    const QRect avail = screen->availableGeometry();
    // The area's own origin is added because a second monitor does not start at 0. With an area of
    // 1920 x 1040 at (1920, 0) and a window of 800 x 600, x is 1920 + 560 = 2480 and y is 220.
    m_window->setPosition(avail.x() + (avail.width() - m_window->width()) / 2,
                          avail.y() + (avail.height() - m_window->height()) / 2);
}

void QtWindowManager::maximize() {
    // Sets the state without showing a hidden window, unlike restore() and minimize(), which make
    // it visible.
    if (m_window) m_window->setWindowStates(Qt::WindowMaximized);
}

bool QtWindowManager::isOnAnyScreen(const QPointF& position, const QSizeF& size) const {
    const QRect rect(position.toPoint(), size.toSize());
    for (QScreen* screen : QGuiApplication::screens()) {
        // A sliver of title bar is not enough to grab the window again.
        const QRect overlap = screen->availableGeometry().intersected(rect);
        // One screen alone must show this much; parts on two screens are not added up. On a 1920
        // wide screen, a window 800 wide at x = 1850 overlaps by 70 and fails, while at x = 1800
        // it overlaps by 120 and passes on width.
        if (overlap.width() >= 100 && overlap.height() >= 40) return true;
    }
    return false;
}

void QtWindowManager::setMinimumSize(const QSizeF& size) {
    if (m_window) m_window->setMinimumSize(size.toSize());
}

void QtWindowManager::setTitle(const QString& title) {
    if (m_window) m_window->setTitle(title);
}

void QtWindowManager::setTitleBarHidden(bool hidden) {
    if (m_window) m_window->setFlag(Qt::FramelessWindowHint, hidden);
}

void QtWindowManager::restore() {
    if (m_window) m_window->showNormal();
}

void QtWindowManager::minimize() {
    if (m_window) m_window->showMinimized();
}

void QtWindowManager::close() {
    // The closing event is not emitted here: the close event this sends passes through
    // eventFilter, which does it.
    if (m_window) m_window->close();
}

void QtWindowManager::startMove() {
    // The window system takes over the drag; the new place comes back through xChanged and
    // yChanged.
    if (m_window) m_window->startSystemMove();
}

void QtWindowManager::startResize(Qt::Edges edges) {
    if (m_window) m_window->startSystemResize(edges);
}

bool QtWindowManager::isActive() const {
    // Asks the window itself; m_active holds only what was last reported.
    return m_window && m_window->isActive();
}

void QtWindowManager::showAndFocus() {
    if (!m_window) return;
    // Shown first, since a hidden window cannot take the focus.
    if (!m_window->isVisible()) m_window->show();
    m_window->requestActivate();
}
