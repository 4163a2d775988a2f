#pragma once
// Whether talking to the server makes sense at all: the OS network link and
// the airplane-mode flag. A link that is not yet known never pauses anything.

#include "core/base/providers.h"
#include "platform/connectivity.h"

struct NetworkLinkState {
    bool hasLink = true;
    bool known = false;
    bool operator==(const NetworkLinkState&) const = default;
    // What every consumer means by "down".
    bool isKnownDown() const { return known && !hasLink; }
};

bool networkResultsHaveLink(const QList<ConnectivityResult>& results);

class NetworkLinkNotifier : public StateNotifier<NetworkLinkState> {
    Q_OBJECT
public:
    // Starts on the next event-loop turn.
    explicit NetworkLinkNotifier(ConnectivitySource& source);

    void apply(const QList<ConnectivityResult>& results);
    bool started() const { return m_started; }

private:
    QCoro::Task<void> start();
    ConnectivitySource& m_source;
    bool m_started = false;
    QMetaObject::Connection m_subscription;
};

// On this platform nothing reports airplane mode; the flag stays false unless
// a platform layer sets it.
class AirplaneModeNotifier : public StateNotifier<bool> {
public:
    AirplaneModeNotifier() : StateNotifier<bool>(false) {}
    void set(bool on) { setState(on); }
};

extern const Provider<ConnectivitySource> connectivitySourceProvider;
extern const Provider<NetworkLinkNotifier> networkLinkProvider;
extern const Provider<AirplaneModeNotifier> airplaneModeProvider;
