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
    // Checks on the next event-loop turn, unless held before then.
    explicit NetworkLinkNotifier(ConnectivitySource& source);

    // Asking the platform loads its network service (plugins, a bus or
    // netlink connection), which the window's first frame need not wait
    // for: held, the check waits for `releaseCheck`. The link stays unknown
    // meanwhile, and an unknown link pauses nothing.
    void holdCheck();
    void releaseCheck();

    void apply(const QList<ConnectivityResult>& results);
    bool started() const { return m_started; }

private:
    QCoro::Task<void> start();
    void startSoon();
    ConnectivitySource& m_source;
    bool m_started = false;
    bool m_held = false;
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
