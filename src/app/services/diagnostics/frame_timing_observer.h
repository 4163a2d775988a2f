#pragma once
// Times the frames of one Qt Quick window and hands each presented frame to
// DeviceIssueLog::recordFrameTiming.
//
// Qt Quick reports no per-frame durations, so they are measured from the
// window's own signals. A frame starts when the window is asked to draw (its
// update request or exposure; without one, when its animations have
// advanced), the UI-thread part ends when the scene graph has been
// synchronised, and the render part runs from the start of rendering to the
// presentation of the frame. With the threaded render loop the render part
// runs on the render thread, so the marks are atomics and the result travels
// to the window's thread before it is judged.

#include <QElapsedTimer>
#include <QObject>

#include <atomic>

class QQuickWindow;

class FrameTimingObserver : public QObject {
    Q_OBJECT
public:
    // Times the window's frames for as long as the window lives; a window is
    // timed once however often this is called.
    static void attach(QQuickWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FrameTimingObserver(QQuickWindow* window);
    qint64 nowNs() const { return m_elapsed.nsecsElapsed(); }
    void onAfterAnimating();
    void onFrameSwapped();

    QQuickWindow* m_window;
    QElapsedTimer m_elapsed;
    static constexpr qint64 kNone = -1;
    std::atomic<qint64> m_requestedAt{kNone};
    std::atomic<qint64> m_frameStart{kNone};
    std::atomic<qint64> m_syncedAt{kNone};
    std::atomic<qint64> m_renderStart{kNone};
};

// Attaches a FrameTimingObserver to every Qt Quick window when it is shown.
class FrameTimingWindowWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
