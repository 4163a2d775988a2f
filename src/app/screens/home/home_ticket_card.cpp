/*
 * Picks at most one journal ticket for the home and turns it into the texts and colours the card
 * shows. Everything runs through recompute(), which sets the chosen ticket and the time it was
 * chosen at; the getters only read these two and the current language. A change in the journal or
 * in the dismissed tickets, the minute tick and a return to the foreground each lead there.
 */
#include "screens/home/home_ticket_card.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/journal/journal_home_dismissed.h"
#include "core/session/offline_retry.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "screens/home/home_texts.h"
#include "services/journal/journal_notifier.h"

#include <QTimer>

HomeUpcomingTicketCardModel::HomeUpcomingTicketCardModel(ProviderContainer& container,
                                                         QObject* parent)
    : QObject(parent), m_container(container) {
    connect(&container.read(journalProvider), &NotifierBase::changed, this,
            [this] { recompute(); });
    // dismiss() relies on this connection: it only records the ticket's id, and the new choice
    // made here takes the card away.
    connect(&container.read(journalHomeDismissedTicketsProvider), &NotifierBase::changed, this,
            [this] { recompute(); });
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit changed(); });
    container.read(appInForegroundProvider).listen(this, [this](bool, bool foreground) {
        if (!foreground) return;
        restartTick();
        syncJournal();
        recompute();
    });
    // The timer has to exist before restartTick(), which uses it without a check.
    m_tick = container.read(clockProvider).clock().createTimer(this);
    connect(m_tick.get(), &AppTimer::timeout, this, [this] { recompute(); });
    restartTick();
    recompute();
    // The refresh waits for the next turn of the event loop, so the first choice uses what the
    // journal already holds. With this as the context, the call is dropped if the model is gone by
    // then.
    QTimer::singleShot(0, this, [this] { syncJournal(); });
}

HomeUpcomingTicketCardModel::~HomeUpcomingTicketCardModel() = default;

// Stopping first makes the next tick come a full minute from now, whatever was left of the running
// one.
void HomeUpcomingTicketCardModel::restartTick() {
    m_tick->stop();
    m_tick->start(kTickMs);
}

bool HomeUpcomingTicketCardModel::tickRunning() const {
    return m_tick->isActive();
}

void HomeUpcomingTicketCardModel::syncJournal() {
    fireAndForget(m_container.read(journalProvider).refresh(), QStringLiteral("journal refresh"));
}

// The clock is read once and kept in m_now, so the choice and the relative time in detail() speak
// of the same moment. A journal without a value clears the choice and hides the card. The signal
// goes out even when the same ticket is chosen again, because its relative time has moved on.
void HomeUpcomingTicketCardModel::recompute() {
    m_now = m_container.read(clockProvider).clock().now();
    const JournalAsyncState& view = m_container.read(journalProvider).state();
    if (view.value)
        m_selection =
            pickHomeJournalTicket(m_container.read(journalHomeDismissedTicketsProvider).state(),
                                  m_now, view.value->items);
    else
        m_selection.reset();
    emit changed();
}

// With no ticket chosen this falls back to the style of "other", so the colour getters work while
// the card is hidden.
const TicketCategoryStyle& HomeUpcomingTicketCardModel::style() const {
    return ticketCategoryStyle(m_selection ? m_selection->item.ticketCategory
                                           : TicketCategory::other);
}

QStringList HomeUpcomingTicketCardModel::gradient() const {
    const TicketCategoryStyle& s = style();
    return {s.gradient[0], s.gradient[1], s.gradient[2]};
}

// The opacity, from 0 to 1, becomes two hex digits put in front of the colour, whose own "#" is
// skipped by rgb + 1. For 0.22 that is 56.1, rounded to 56, or 38 in hex, so "#3366CC" becomes
// "#383366CC". The zero padding matters for low opacities: 0.02 gives "05", where a lone "5" would
// leave a colour of seven digits.
QString HomeUpcomingTicketCardModel::withAlpha(const char* rgb, double opacity) {
    const int alpha = qRound(opacity * 255);
    return QStringLiteral("#%1").arg(alpha, 2, 16, QLatin1Char('0')).toUpper() +
           QString::fromLatin1(rgb + 1);
}

QString HomeUpcomingTicketCardModel::heading() const {
    return m_container.read(appLocalizationsProvider)
        .text(isPast() ? HomeTexts::recentTicket : HomeTexts::upcomingTicket);
}

QString HomeUpcomingTicketCardModel::title() const {
    if (!m_selection) return {};
    if (m_selection->item.title.isEmpty())
        return m_container.read(appLocalizationsProvider).text(HomeTexts::untitled);
    return m_selection->item.title;
}

QString HomeUpcomingTicketCardModel::detail() const {
    if (!m_selection) return {};
    const TextPair* label = &HomeTexts::other;
    switch (m_selection->item.ticketCategory) {
        case TicketCategory::flight:
            label = &HomeTexts::flight;
            break;
        case TicketCategory::ferry:
            label = &HomeTexts::ferry;
            break;
        case TicketCategory::train:
            label = &HomeTexts::train;
            break;
        case TicketCategory::other:
            break;
    }
    // The chosen ticket must carry a date here and in dateText(). The text counts from m_now, not
    // from the time of the call, so it agrees with isPast.
    const QDateTime departure =
        QDateTime::fromMSecsSinceEpoch(*m_selection->item.ticketDateMs, Qt::UTC);
    return m_container.read(appLocalizationsProvider).text(*label) + QStringLiteral(" · ") +
           formatJournalHomeTicketRelative(departure, m_now, m_selection->isPast);
}

QString HomeUpcomingTicketCardModel::dateText() const {
    return m_selection ? formatTicketDate(*m_selection->item.ticketDateMs) : QString();
}

QString HomeUpcomingTicketCardModel::dismissText() const {
    return m_container.read(appLocalizationsProvider).text(HomeTexts::dismiss);
}

void HomeUpcomingTicketCardModel::dismiss() {
    if (!m_selection) return;
    m_container.read(journalHomeDismissedTicketsProvider).dismiss(m_selection->item.localId);
}

void HomeUpcomingTicketCardModel::open() {
    if (!m_selection) return;
    m_container.read(appNavigatorProvider)
        .push(AppPage{QStringLiteral("JournalTicketPreviewScreen"),
                      {{QStringLiteral("ticketLocalId"), m_selection->item.localId}}},
              std::nullopt, true);
}
