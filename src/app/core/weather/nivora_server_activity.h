#pragma once
// What the assistant persona is busy with on the server, per conversation
// ("nivora:activity" events of the category "server"): one entry from the
// event that says the work runs until the one that says it is over. There is
// no time-out and a reconnect clears nothing: the server's end event is the
// only thing that removes an entry.

#include "core/base/providers.h"
#include "models/json/json_node.h"

#include <QHash>
#include <QString>

#include <optional>

struct NivoraServerActivity {
    // Trimmed; empty when the event named no title.
    QString title;
    // Trimmed; none when the event had no detail.
    std::optional<QString> detail;
    bool operator==(const NivoraServerActivity&) const = default;
};

using NivoraServerActivityMap = QHash<QString, NivoraServerActivity>;

class NivoraServerActivityNotifier : public StateNotifier<NivoraServerActivityMap> {
    Q_OBJECT
public:
    // Listens to the socket from now on; earlier events are not seen.
    explicit NivoraServerActivityNotifier(ProviderContainer& container);

    // One payload as the socket delivers it. A payload whose
    // "conversationId", "title" or "detail" is there but not text changes
    // nothing and is reported as an uncaught error.
    void handle(const JsonNode& payload);
    std::optional<NivoraServerActivity> activityFor(const QString& conversationId) const;
};

extern const Provider<NivoraServerActivityNotifier> nivoraServerActivityProvider;
