// Keeping the display awake on Linux: the session's screen saver is asked to
// hold off (org.freedesktop.ScreenSaver Inhibit) and let go again with the
// cookie it gave. Without a session bus or a screen saver service nothing is
// asked and playback goes on all the same.

#include "platform/keep_awake.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QPointer>

#include <memory>
#include <optional>

Q_LOGGING_CATEGORY(lcKeepAwake, "quillo.platform.keepawake")

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// The cookie arrives later than the request for it. enable sends the request, the reply handler
// stores the cookie, and it is handed back either by disable or, when disable came first, by the
// handler.
class DbusKeepAwake : public KeepAwake {
public:
    ~DbusKeepAwake() override { disable(); }

    void enable() override {
        if (m_enabled) return;
        m_enabled = true;
        QDBusConnection bus = QDBusConnection::sessionBus();
        // m_enabled is already true, so isEnabled says yes even where no service can be asked, and
        // the next disable simply has no cookie to return.
        if (!bus.isConnected() || !bus.interface() ||
            !bus.interface()->isServiceRegistered(kService).value())
            return;
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Inhibit"));
        call << QStringLiteral("Quillo") << QStringLiteral("Playing a video");
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
        // The reply may come after this object has gone. A weak pointer lets the handler notice
        // that instead of touching freed state.
        const std::weak_ptr<State> state = m_state;
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [state](QDBusPendingCallWatcher* w) {
                             w->deleteLater();
                             QDBusPendingReply<uint> reply = *w;
                             auto alive = state.lock();
                             if (!alive) return;
                             if (reply.isError()) {
                                 qCInfo(lcKeepAwake).noquote()
                                     << "screen saver not held:" << reply.error().message();
                                 return;
                             }
                             alive->cookie = reply.value();
                             // Let go at once when playback stopped meanwhile.
                             if (!alive->wanted) releaseCookie(*alive);
                         });
        // Setting this after the call is sent is early enough, as the reply is handled from the
        // event loop and not within enable.
        m_state->wanted = true;
    }

    void disable() override {
        if (!m_enabled) return;
        m_enabled = false;
        // Lowered first: if the cookie is still on its way, the release below finds none and the
        // reply handler returns it.
        m_state->wanted = false;
        releaseCookie(*m_state);
    }

    bool isEnabled() const override { return m_enabled; }

private:
    struct State {
        bool wanted = false;
        std::optional<uint> cookie;
    };

    static void releaseCookie(State& state) {
        if (!state.cookie) return;
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("UnInhibit"));
        call << *state.cookie;
        // Cleared once it is in the message, so a second release sends nothing. The answer to
        // UnInhibit is not looked at.
        state.cookie.reset();
        QDBusConnection::sessionBus().asyncCall(call);
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
    bool m_enabled = false;
};

}  // namespace

std::unique_ptr<KeepAwake> createPlatformKeepAwake() {
    return std::make_unique<DbusKeepAwake>();
}
