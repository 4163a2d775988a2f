/*
 * Keeps one line of text current: a language switch, a new expiry and each timer tick all go
 * through refresh(), which signals only when the text differs. Each expiry gets a timer of its
 * own, which stops once that expiry has passed.
 */
#include "widgets/location/live_location_remaining.h"

#include "core/location/live_location_shares.h"
#include "core/shell/localizations.h"
#include "screens/chat/bubble_texts.h"

LiveLocationRemaining::LiveLocationRemaining(Clock& clock, LocalizationsNotifier& texts,
                                             QObject* parent)
    : QObject(parent), m_clock(clock), m_texts(texts) {
    m_texts.onSwitch(this, [this] { refresh(); });
    refresh();
}

LiveLocationRemaining::~LiveLocationRemaining() = default;

void LiveLocationRemaining::setExpiresAt(const std::optional<QDateTime>& expiresAt) {
    // A stopped timer still counts here, so setting the same passed expiry again does not restart
    // it.
    if (expiresAt == m_expiresAt && (m_timer || !expiresAt)) return;
    m_expiresAt = expiresAt;
    if (m_timer) {
        m_timer->stop();
        // Deleted later, since this setter may be reached from the timer's own timeout signal.
        m_timer.release()->deleteLater();
    }
    if (m_expiresAt) {
        // The period is chosen once, from the time left now.
        m_timer = m_clock.createTimer();
        connect(m_timer.get(), &AppTimer::timeout, this, [this] { tick(); });
        m_timer->start(liveLocationTickMs(m_expiresAt, m_clock.now()));
    }
    refresh();
}

bool LiveLocationRemaining::ticking() const {
    return m_timer && m_timer->isActive();
}

int LiveLocationRemaining::tickMs() const {
    return ticking() ? m_timer->interval() : 0;
}

void LiveLocationRemaining::tick() {
    refresh();
    if (m_expiresAt && m_clock.now() > *m_expiresAt && m_timer) {
        m_timer->stop();
        // ticking has changed too, and refresh() stays silent when the text is the same.
        emit textChanged();
    }
}

void LiveLocationRemaining::refresh() {
    const QString next = m_expiresAt ? m_texts.text(LiveLocationTexts::liveUntil) +
                                           formatLiveLocationRemaining(m_expiresAt, m_clock.now())
                                     : m_texts.text(BubbleTextPairs::live);
    if (next == m_text) return;
    m_text = next;
    emit textChanged();
}
