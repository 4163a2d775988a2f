/*
 * Turns the platform's connectivity results into one link state. The constructor queues a check
 * for a later event-loop turn; its answer goes through the same apply() as the change signals,
 * which are subscribed to after that first answer.
 */
#include "core/net/network_link.h"

#include "core/base/async.h"
#include "core/base/startup_trace.h"

#include <QLoggingCategory>
#include <QTimer>

#include <exception>

Q_LOGGING_CATEGORY(lcNetworkLink, "quillo.network")

bool networkResultsHaveLink(const QList<ConnectivityResult>& results) {
    for (ConnectivityResult r : results)
        if (r != ConnectivityResult::none) return true;
    return false;
}

NetworkLinkNotifier::NetworkLinkNotifier(ConnectivitySource& source) : m_source(source) {
    startSoon();
}

void NetworkLinkNotifier::startSoon() {
    QTimer::singleShot(0, this, [this] { fireAndForget(start(), QStringLiteral("NetworkLink")); });
}

void NetworkLinkNotifier::holdCheck() {
    m_held = true;
}

void NetworkLinkNotifier::releaseCheck() {
    if (!m_held) return;
    m_held = false;
    startSoon();
}

QCoro::Task<void> NetworkLinkNotifier::start() {
    // A start queued before holdCheck() still fires, finds m_held set and leaves; releaseCheck()
    // queues a new one. m_started is set before the await, so a second start during the check ends
    // here.
    if (m_started || m_held) co_return;
    m_started = true;
    try {
        auto checking = m_source.check();
        const QList<ConnectivityResult> results = co_await checking;
        markStartupPhase("network_link_checked");
        apply(results);
        if (!m_subscription)
            m_subscription =
                connect(&m_source, &ConnectivitySource::changed, this, &NetworkLinkNotifier::apply);
    } catch (const std::exception& e) {
        markStartupPhase("network_link_checked");
        qCWarning(lcNetworkLink).noquote() << "NetworkLinkNotifier:" << e.what();
        m_started = false;
    }
}

void NetworkLinkNotifier::apply(const QList<ConnectivityResult>& results) {
    const bool link = networkResultsHaveLink(results);
    // The first answer passes even when it equals the default hasLink of true, because known is
    // still false; after that only a changed link does.
    if (state().known && state().hasLink == link) return;
    setState(NetworkLinkState{link, true});
}

const Provider<ConnectivitySource> connectivitySourceProvider{
    [](ProviderContainer&) { return std::make_unique<QtConnectivitySource>(); }};

const Provider<NetworkLinkNotifier> networkLinkProvider{[](ProviderContainer& c) {
    return std::make_unique<NetworkLinkNotifier>(c.read(connectivitySourceProvider));
}};

const Provider<AirplaneModeNotifier> airplaneModeProvider{
    [](ProviderContainer&) { return std::make_unique<AirplaneModeNotifier>(); }};
