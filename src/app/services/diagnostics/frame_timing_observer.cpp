#include "services/diagnostics/frame_timing_observer.h"

#include "services/diagnostics/device_issue_log.h"

#include <QEvent>
#include <QQuickWindow>

namespace {

int wholeMs(qint64 ns) {
    return ns <= 0 ? 0 : int(ns / 1000000);
}

}  // namespace

void FrameTimingObserver::attach(QQuickWindow* window) {
    if (!window || window->findChild<FrameTimingObserver*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new FrameTimingObserver(window);
}

FrameTimingObserver::FrameTimingObserver(QQuickWindow* window) : QObject(window), m_window(window) {
    m_elapsed.start();
    window->installEventFilter(this);
    // Direct connections: the sync and render signals come from the render
    // thread when there is one, and only the marks are touched there.
    connect(window, &QQuickWindow::afterAnimating, this, &FrameTimingObserver::onAfterAnimating,
            Qt::DirectConnection);
    connect(
        window, &QQuickWindow::afterSynchronizing, this, [this] { m_syncedAt.store(nowNs()); },
        Qt::DirectConnection);
    connect(
        window, &QQuickWindow::beforeRendering, this, [this] { m_renderStart.store(nowNs()); },
        Qt::DirectConnection);
    connect(window, &QQuickWindow::frameSwapped, this, &FrameTimingObserver::onFrameSwapped,
            Qt::DirectConnection);
}

bool FrameTimingObserver::eventFilter(QObject* watched, QEvent* event) {
    // The window draws right after these (or, threaded, polishes and syncs):
    // the nearest thing to the frame's start signal that Qt Quick offers.
    if (watched == m_window && (event->type() == QEvent::UpdateRequest ||
                                (event->type() == QEvent::Expose && m_window->isExposed())))
        m_requestedAt.store(nowNs());
    return false;
}

void FrameTimingObserver::onAfterAnimating() {
    // Polish and animations ran between the request and here, so the frame
    // starts at the request when there was one.
    const qint64 requested = m_requestedAt.exchange(kNone);
    m_frameStart.store(requested != kNone ? requested : nowNs());
    m_syncedAt.store(kNone);
    m_renderStart.store(kNone);
}

void FrameTimingObserver::onFrameSwapped() {
    const qint64 end = nowNs();
    const qint64 start = m_frameStart.exchange(kNone);
    if (start == kNone) return;  // a frame whose start was not seen
    const qint64 synced = m_syncedAt.load();
    const qint64 renderStart = m_renderStart.load();
    FrameTiming timing;
    timing.totalMs = wholeMs(end - start);
    timing.buildMs = synced != kNone ? wholeMs(synced - start) : 0;
    timing.rasterMs = wholeMs(end - (renderStart != kNone ? renderStart
                                     : synced != kNone    ? synced
                                                          : start));
    // Judged on the window's thread, away from the render thread.
    QMetaObject::invokeMethod(
        this, [timing] { DeviceIssueLog::recordFrameTiming(timing); }, Qt::QueuedConnection);
}

bool FrameTimingWindowWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWindowType())
        FrameTimingObserver::attach(qobject_cast<QQuickWindow*>(watched));
    return false;
}
