#include "core/weather/deploy_warning.h"

#include "core/base/async.h"
#include "core/net/socket_service.h"
#include "core/shell/layout_insets.h"
#include "models/record_reader.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

Q_LOGGING_CATEGORY(lcDeployWarning, "quillo.deploy")

namespace {

QQuickWindow* shownWindow() {
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (auto* quick = qobject_cast<QQuickWindow*>(window); quick && quick->isVisible())
            return quick;
    return nullptr;
}

void afterNextFrame(QObject* context, std::function<void()> step) {
    QQuickWindow* window = shownWindow();
    if (!window) {
        // Nothing is drawn: the next turn of the event loop stands for the frame.
        QTimer::singleShot(0, context, std::move(step));
        return;
    }
    deferAfterFrame(window, context, std::move(step));
    // An idle window draws no frame by itself; without one the warning
    // would wait for the next mouse move.
    window->update();
}

}  // namespace

const Provider<DeployWarningNotifier> deployWarningProvider{
    [](ProviderContainer& c) { return std::make_unique<DeployWarningNotifier>(c); }};

DeployWarningNotifier::DeployWarningNotifier(ProviderContainer& container, FrameDeferral deferral)
    : m_deferral(deferral ? std::move(deferral) : FrameDeferral(afterNextFrame)) {
    container.read(socketProvider)
        .on(QStringLiteral("server:deploy-warning"), this,
            [this](const JsonNode& payload) { receive(payload); });
}

void DeployWarningNotifier::receive(const JsonNode& payload) {
    m_pending.append(payload);
    // One step per frame carries the whole burst.
    if (m_pending.size() == 1) m_deferral(this, [this] { applyPending(); });
}

DeployWarning DeployWarningNotifier::read(const JsonNode& payload) {
    const JsonNode* active = payload.find(u"active");
    if (!active || !active->isBool() || !active->toBool()) return DeployWarning{};
    const RecordReader fields(payload);
    const auto phase = fields.optText(u"phase");
    const auto detail = fields.optText(u"detail");
    DeployWarning warning;
    warning.active = true;
    warning.phase =
        phase && *phase == u"success" ? DeployWarningPhase::success : DeployWarningPhase::pending;
    if (detail) warning.detail = detail->trimmed();
    return warning;
}

void DeployWarningNotifier::applyPending() {
    const auto payloads = std::exchange(m_pending, {});
    std::optional<DeployWarning> last;
    for (const JsonNode& payload : payloads) {
        try {
            last = read(payload);
        } catch (const std::exception& e) {
            // The warning stays as it was; a later payload of the burst may
            // still replace it.
            qCWarning(lcDeployWarning).noquote() << "deploy warning ignored:" << e.what();
            reportUncaughtError(QStringLiteral("server:deploy-warning"),
                                QString::fromUtf8(e.what()));
        }
    }
    if (last) setState(*last);
}
