#include "core/shell/toasts.h"

AppToast::AppToast(QObject* parent) : QObject(parent) {
    displayTimer_.setSingleShot(true);
    displayTimer_.setInterval(kVisibleMs);
    exitTimer_.setSingleShot(true);
    exitTimer_.setInterval(kSlideMs);
    connect(&displayTimer_, &QTimer::timeout, this, [this] {
        setLeaving(true);
        exitTimer_.start();
    });
    connect(&exitTimer_, &QTimer::timeout, this, &AppToast::hide);
}

void AppToast::show(const QString& text, Kind kind, bool preferTop) {
    displayTimer_.stop();
    exitTimer_.stop();
    setLeaving(false);
    text_ = text;
    kind_ = kind;
    preferTop_ = preferTop;
    visible_ = true;
    ++serial_;
    displayTimer_.start();
    emit currentChanged();
}

void AppToast::hide() {
    displayTimer_.stop();
    exitTimer_.stop();
    if (!visible_) return;
    visible_ = false;
    setLeaving(false);
    emit currentChanged();
}

void AppToast::setLeaving(bool leaving) {
    if (leaving_ == leaving) return;
    leaving_ = leaving;
    emit leavingChanged();
}
