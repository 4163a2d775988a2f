#include "platform/window_manager.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

bool QtWindowManager::isMaximized() const {
    return window_ && (window_->windowStates() & Qt::WindowMaximized);
}

QSizeF QtWindowManager::size() const {
    return window_ ? QSizeF(window_->size()) : QSizeF();
}

QPointF QtWindowManager::position() const {
    return window_ ? QPointF(window_->position()) : QPointF();
}

void QtWindowManager::setSize(const QSizeF& size) {
    if (window_) window_->resize(size.toSize());
}

void QtWindowManager::setPosition(const QPointF& position) {
    if (window_) window_->setPosition(position.toPoint());
}

void QtWindowManager::center() {
    if (!window_) return;
    QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    window_->setPosition(avail.center() - QPoint(window_->width() / 2, window_->height() / 2));
}

void QtWindowManager::maximize() {
    if (window_) window_->setWindowStates(Qt::WindowMaximized);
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
