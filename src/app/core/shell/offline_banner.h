#pragma once
// Whether the home screens show the "offline" banner: it follows the realtime
// connection, but only once the client has stayed disconnected for 2 s, never
// in airplane mode (the home shows its own notice then), and after a return
// to the foreground it waits a 5 s grace so short reconnects do not flash it.
// Also the window's keyboard focus.

#include "core/base/clock.h"
#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <memory>
#include <optional>

class QWindow;

// What the banner watches. `socketConnected` is the latest value of the
// socket's connected stream, absent before it has one; then the session's
// offline flag decides.
struct OfflineBannerInputs {
    std::optional<bool> socketConnected;
    bool sessionOffline = false;
    bool airplaneMode = false;
    bool operator==(const OfflineBannerInputs&) const = default;
    bool connected() const { return socketConnected.value_or(!sessionOffline); }
};

class ShowOfflineBannerNotifier : public StateNotifier<bool> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the app")
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    static constexpr int kShowDelayMs = 2000;
    static constexpr int kResumeGraceMs = 5000;

    explicit ShowOfflineBannerNotifier(Clock& clock, OfflineBannerInputs initial = {});

    bool shown() const { return state(); }
    bool inGrace() const { return m_inGrace; }
    bool pending() const { return m_showTimer && m_showTimer->isActive(); }
    const OfflineBannerInputs& inputs() const { return m_inputs; }

    // A source changed; equal inputs are not a change.
    void setInputs(const OfflineBannerInputs& inputs);
    void setSocketConnected(std::optional<bool> connected);
    void setSessionOffline(bool offline);
    void setAirplaneMode(bool on);
    // Only a change from background to foreground starts the grace.
    void onForegroundChanged(bool previous, bool next);

signals:
    void shownChanged();

private:
    void syncFromSources();
    void onConnectionChanged(bool connected);
    void beginResumeGrace();
    void turnOff();
    void turnOn();

    Clock& m_clock;
    OfflineBannerInputs m_inputs;
    std::unique_ptr<AppTimer> m_showTimer;
    std::unique_ptr<AppTimer> m_graceTimer;
    bool m_inGrace = false;
};

// Whether the desktop window has the keyboard focus; true at start.
class WindowFocusNotifier : public StateNotifier<bool> {
public:
    WindowFocusNotifier() : StateNotifier<bool>(true) {}
    void set(bool focused) {
        if (state() != focused) setState(focused);
    }
    // Follows the window's active state from now on.
    void bindTo(QWindow* window);
};

// Built with the airplane flag and the foreground flag wired; the session and
// the socket report through setSessionOffline / setSocketConnected.
extern const Provider<ShowOfflineBannerNotifier> showOfflineBannerProvider;
extern const Provider<WindowFocusNotifier> windowFocusedProvider;
