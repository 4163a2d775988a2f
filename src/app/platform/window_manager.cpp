#include "platform/window_manager.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

bool QtWindowManager::isMaximized() const {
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
    QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    m_window->setPosition(avail.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
}

void QtWindowManager::maximize() {
    if (m_window) m_window->setWindowStates(Qt::WindowMaximized);
}

bool QtWindowManager::isOnAnyScreen(const QPointF& position, const QSizeF& size) const {
    const QRect rect(position.toPoint(), size.toSize());
    for (QScreen* screen : QGuiApplication::screens()) {
        // A sliver of title bar is not enough to grab the window again.
        const QRect overlap = screen->availableGeometry().intersected(rect);
        if (overlap.width() >= 100 && overlap.height() >= 40) return true;
    }
    return false;
}
