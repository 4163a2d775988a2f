#pragma once
// The server's warning around a deployment ("server:deploy-warning"): hidden,
// pending while the deployment is on its way, success once it has finished.
// Only the server changes it; the client never hides a warning on its own.
//
// A payload takes effect just after the next frame the window draws, in the
// order they came; of a burst within one frame the last one stands. A
// payload still waiting when the notifier goes is dropped.

#include "core/base/providers.h"
#include "models/json/json_node.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

enum class DeployWarningPhase { pending, success };

struct DeployWarning {
    bool active = false;
    DeployWarningPhase phase = DeployWarningPhase::pending;
    // Trimmed; the bubble does not show it.
    std::optional<QString> detail;
    bool operator==(const DeployWarning&) const = default;
};

class DeployWarningNotifier : public StateNotifier<DeployWarning> {
    Q_OBJECT
public:
    // Runs `step` once after the next frame, or drops it when `context` goes
    // first.
    using FrameDeferral = std::function<void(QObject* context, std::function<void()> step)>;

    // Without a deferral: after the next frame of the app's window (or the
    // next turn of the event loop while there is no window).
    explicit DeployWarningNotifier(ProviderContainer& container, FrameDeferral deferral = {});

    // One payload as the socket delivers it; applied after the next frame.
    void receive(const JsonNode& payload);

private:
    void applyPending();
    // Throws when an active payload's "phase" or "detail" is there but not
    // text.
    static DeployWarning read(const JsonNode& payload);

    FrameDeferral m_deferral;
    QList<JsonNode> m_pending;
};

extern const Provider<DeployWarningNotifier> deployWarningProvider;
