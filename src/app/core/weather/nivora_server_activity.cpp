/*
 * Keeps a map from conversation to running server work, fed by one socket event. An event is
 * filtered by category, its fields are read, and then a changed copy of the map replaces the state
 * in one step. Views can watch the whole map or ask for one conversation.
 */
#include "core/weather/nivora_server_activity.h"

#include "core/base/async.h"
#include "core/net/socket_service.h"
#include "models/record_reader.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPersonaActivity, "quillo.persona.activity")

const Provider<NivoraServerActivityNotifier> nivoraServerActivityProvider{
    [](ProviderContainer& c) { return std::make_unique<NivoraServerActivityNotifier>(c); }};

NivoraServerActivityNotifier::NivoraServerActivityNotifier(ProviderContainer& container) {
    container.read(socketProvider)
        .on(QStringLiteral("nivora:activity"), this,
            [this](const JsonNode& payload) { handle(payload); });
}

void NivoraServerActivityNotifier::handle(const JsonNode& payload) {
    try {
        // Events of another category, or without a text category, are dropped quietly here, before
        // the stricter field reading that can report an error.
        const JsonNode* category = payload.find(u"category");
        if (!category || !category->isString() || category->toString() != u"server") return;
        const RecordReader fields(payload);
        const auto conversationId = fields.optText(u"conversationId");
        if (!conversationId) return;
        // Read before anything changes: a malformed field leaves the map.
        const auto title = fields.optText(u"title");
        const auto detail = fields.optText(u"detail");
        const JsonNode* active = payload.find(u"active");
        // The work is done on a copy and published through setState, so listeners get a finished
        // map and the current one is never edited in place.
        auto next = state();
        // Only a boolean true starts or updates an entry. A missing "active", false, or a value of
        // another type such as 1 or "true" removes it. A second start event for the same
        // conversation replaces the title and detail.
        if (active && active->isBool() && active->toBool()) {
            next.insert(
                *conversationId,
                NivoraServerActivity{title.value_or(QString()).trimmed(),
                                     detail ? std::optional(detail->trimmed()) : std::nullopt});
        } else {
            next.remove(*conversationId);
        }
        setState(std::move(next));
    } catch (const std::exception& e) {
        qCWarning(lcPersonaActivity).noquote() << "activity event ignored:" << e.what();
        reportUncaughtError(QStringLiteral("nivora:activity"), QString::fromUtf8(e.what()));
    }
}

std::optional<NivoraServerActivity> NivoraServerActivityNotifier::activityFor(
    const QString& conversationId) const {
    // None means no running work, which differs from an entry whose title is empty.
    const auto it = state().constFind(conversationId);
    if (it == state().constEnd()) return std::nullopt;
    return *it;
}
