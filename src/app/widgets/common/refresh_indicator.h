#pragma once
// The client's own pull-to-refresh. RefreshIndicatorController follows the
// scroll position of a vertical list: pulling the list down at its top
// stretches a drop (the comet) up to 158 px; letting go at 92 px or more
// starts the refresh, during which a ring with orbiting sparks (the galaxy)
// stays at 92 px until the refresh is finished; letting go earlier springs
// the drop back. AuroraDropItem paints the drop for the controller's values.
// QuilloRefreshIndicator.qml puts the two around a Flickable.

#include "core/base/clock.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QQuickPaintedItem>

#include <functional>
#include <memory>

class RefreshIndicatorController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal pull READ pull NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(bool armed READ armed NOTIFY changed)
    Q_PROPERTY(qreal progress READ progress NOTIFY changed)
    // The drop's length as drawn: the trigger distance while refreshing.
    Q_PROPERTY(qreal dropLength READ dropLength NOTIFY changed)
    Q_PROPERTY(bool overlayVisible READ overlayVisible NOTIFY changed)
    Q_PROPERTY(bool brandVisible READ brandVisible NOTIFY changed)
    Q_PROPERTY(qreal brandSize READ brandSize NOTIFY changed)
    // The phase 0..1 of every colour cycle and motion (2.4 s a turn).
    Q_PROPERTY(qreal phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool pulsing READ pulsing NOTIFY changed)

public:
    static constexpr qreal kTrigger = 92;
    static constexpr qreal kMaxPull = 158;
    static constexpr qreal kMinStep = 0.4;
    static constexpr qreal kTopSlack = 0.5;
    static constexpr int kPulseMs = 2400;
    static constexpr int kTickMs = 16;

    explicit RefreshIndicatorController(QObject* parent = nullptr);
    ~RefreshIndicatorController() override;

    // Tests run the animations on a virtual clock.
    void setClock(Clock& clock);
    // C++ users: the refresh, done when its task ends. Without one the
    // controller emits refreshRequested and waits for finishRefresh().
    void setOnRefresh(std::function<QCoro::Task<void>()> onRefresh) {
        m_onRefresh = std::move(onRefresh);
    }

    qreal pull() const { return m_pull; }
    bool refreshing() const { return m_refreshing; }
    bool armed() const { return m_armed; }
    qreal progress() const { return std::clamp(m_pull / kTrigger, 0.0, 1.0); }
    qreal dropLength() const { return m_refreshing ? kTrigger : m_pull; }
    bool overlayVisible() const { return m_pull > 1 || m_refreshing; }
    bool brandVisible() const { return overlayVisible() && (m_refreshing || m_pull > 14); }
    qreal brandSize() const;
    qreal phase() const { return m_phase; }
    bool pulsing() const { return m_pulseTimer && m_pulseTimer->isActive(); }
    bool springingBack() const { return m_snapTimer && m_snapTimer->isActive(); }
    int snapDurationMs() const { return m_snapDurationMs; }

    // The list's scroll notifications. `offset` is the scroll position, below
    // `minExtent` when pulled past the top; `delta` the change of this update.
    Q_INVOKABLE void scrollUpdate(qreal offset, qreal minExtent, qreal delta, bool vertical = true);
    Q_INVOKABLE void overscroll(qreal amount, qreal offset, qreal minExtent, bool vertical = true);
    Q_INVOKABLE void scrollEnd(qreal offset, qreal minExtent, bool vertical = true);
    // Ends a refresh started through refreshRequested.
    Q_INVOKABLE void finishRefresh();

signals:
    void changed();
    void phaseChanged();
    void refreshRequested();
    // A C++ refresh failed; raised again from the refresh task after the
    // indicator went back to idle.
    void refreshFailed(const QString& error);

private:
    bool atTop(qreal offset, qreal minExtent) const;
    void setPull(qreal value);
    void ensurePulse();
    void maybeStopPulse();
    void runRefresh();
    void endRefresh();
    void animateSnapBack();
    void onSnapTick();
    QCoro::Task<void> runCallback();

    Clock* m_clock;
    std::unique_ptr<AppTimer> m_pulseTimer;
    std::unique_ptr<AppTimer> m_snapTimer;
    std::function<QCoro::Task<void>()> m_onRefresh;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    qreal m_pull = 0;
    bool m_refreshing = false;
    bool m_armed = false;
    qreal m_phase = 0;
    qint64 m_pulseStartMs = 0;
    qint64 m_snapStartMs = 0;
    int m_snapDurationMs = 0;
    qreal m_snapFrom = 0;
};

// The colour cycle: the palette read cyclically at x (fractional part).
QColor auroraColor(qreal x);

class AuroraDropItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal pull MEMBER m_pull WRITE setPull NOTIFY valuesChanged)
    Q_PROPERTY(qreal topInset MEMBER m_topInset WRITE setTopInset NOTIFY valuesChanged)
    Q_PROPERTY(qreal progress MEMBER m_progress WRITE setProgress NOTIFY valuesChanged)
    Q_PROPERTY(bool armed MEMBER m_armed WRITE setArmed NOTIFY valuesChanged)
    Q_PROPERTY(bool refreshing MEMBER m_refreshing WRITE setRefreshing NOTIFY valuesChanged)
    Q_PROPERTY(qreal phase MEMBER m_t WRITE setPhase NOTIFY valuesChanged)
    Q_PROPERTY(bool darkBackground MEMBER m_onDark WRITE setOnDark NOTIFY valuesChanged)

public:
    explicit AuroraDropItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    // The same drawing on any painter (tests draw into an image).
    void paintDrop(QPainter& painter, const QSizeF& size) const;

    void setPull(qreal v);
    void setTopInset(qreal v);
    void setProgress(qreal v);
    void setArmed(bool v);
    void setRefreshing(bool v);
    void setPhase(qreal v);
    void setOnDark(bool v);

signals:
    void valuesChanged();

private:
    template <class T>
    void assign(T& field, T value);
    void paintComet(QPainter& p, qreal cx, qreal y0, qreal cy) const;
    void paintOrb(QPainter& p, QPointF centre, qreal r) const;
    void paintBloom(QPainter& p, QPointF centre, qreal r) const;
    void paintGalaxy(QPainter& p, QPointF centre) const;

    qreal m_pull = 0;
    qreal m_topInset = 0;
    qreal m_progress = 0;
    bool m_armed = false;
    bool m_refreshing = false;
    qreal m_t = 0;
    bool m_onDark = false;
};
