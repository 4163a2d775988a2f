#pragma once
// The server's personal link vault: one slot per user holding the PNG of the
// current pairing code, so another device of the same account can fetch it
// instead of reading it off this device's screen. The PIN never goes there.
//
//   GET  /api/e2e/link-vault  {"active", "expiresAt", "imageUrl"}
//   POST /api/e2e/link-vault  multipart, part "file" = "link-code.png" (image/png)
//   GET  <imageUrl>           the PNG
// The socket event "e2e:link-vault:changed" says the slot changed.

#include "core/base/providers.h"
#include "models/json/json_node.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>

#include <optional>

class ApiClient;
class Clock;
class JsonNode;
class SocketService;

struct E2eLinkVaultStatus {
    bool active = false;
    std::optional<QDateTime> expiresAt;
    std::optional<QString> imageUrl;

    static E2eLinkVaultStatus inactive() { return {}; }
    // The status an answer body describes at `now`; a present "expiresAt" or
    // "imageUrl" that is not a string throws.
    static E2eLinkVaultStatus fromBody(const JsonNode& body, const QDateTime& now);

    bool operator==(const E2eLinkVaultStatus&) const = default;
};

class E2eLinkVaultService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kUploadFileName = "link-code.png";

    E2eLinkVaultService(ApiClient& api, SocketService& socket, Clock& clock,
                        QObject* parent = nullptr);

    QCoro::Task<E2eLinkVaultStatus> fetchStatus();
    // The active slot's PNG; nothing when the slot is inactive, has no image
    // or the body is empty.
    QCoro::Task<std::optional<QByteArray>> downloadActivePng();
    QCoro::Task<void> uploadPng(QByteArray png);

signals:
    // One per "e2e:link-vault:changed"; its payload is not read.
    void changed();

private:
    void onVaultChangedEvent(const JsonNode& payload);

    ApiClient& m_api;
    Clock& m_clock;
};

extern const Provider<E2eLinkVaultService> e2eLinkVaultServiceProvider;
