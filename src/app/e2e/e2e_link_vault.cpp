/*
 * Reads the state of the vault slot and moves its PNG in both directions through the API client. A
 * download starts with a fresh fetchStatus, whose body fromBody turns into a status judged against
 * the injected clock, and then loads the image address found there. The service keeps no status
 * between calls: the socket event is merely passed on as changed(), and learning the new state
 * takes another fetch.
 */
#include "e2e/e2e_link_vault.h"

#include "core/base/clock.h"
#include "core/net/api_client.h"
#include "core/net/socket_service.h"
#include "models/iso_time.h"
#include "models/json/json_text.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <stdexcept>

namespace {

// A missing key and a JSON null both give nothing, while a number or an object under the key
// throws.
std::optional<QString> optionalString(const JsonNode& body, QStringView key) {
    const JsonNode* v = body.find(key);
    if (!v || v->isNull()) return std::nullopt;
    if (!v->isString())
        throw std::runtime_error(QStringLiteral("Link vault \"%1\" must be a string, not %2")
                                     .arg(key, v->kindName())
                                     .toStdString());
    return v->toString();
}

}  // namespace

E2eLinkVaultStatus E2eLinkVaultStatus::fromBody(const JsonNode& body, const QDateTime& now) {
    // Anything but a literal true counts as inactive, including the string "true", and the other
    // fields are then not looked at.
    if (!body.isObject()) return inactive();
    const JsonNode* active = body.find(u"active");
    if (!active || !active->isBool() || !active->toBool()) return inactive();
    E2eLinkVaultStatus status;
    status.active = true;
    if (const auto text = optionalString(body, u"expiresAt")) {
        // An unreadable time counts as no expiry.
        status.expiresAt = parseIsoDateTime(*text);
        // The expiry moment itself is already too late: a slot expiring at 12:00:00 is inactive at
        // 12:00:00.
        if (status.expiresAt && *status.expiresAt <= now) return inactive();
    }
    status.imageUrl = optionalString(body, u"imageUrl");
    return status;
}

// The client and the clock are kept as references, so both must outlive the service.
E2eLinkVaultService::E2eLinkVaultService(ApiClient& api, SocketService& socket, Clock& clock,
                                         QObject* parent)
    : QObject(parent), m_api(api), m_clock(clock) {
    socket.on(QStringLiteral("e2e:link-vault:changed"), this,
              [this](const JsonNode& payload) { onVaultChangedEvent(payload); });
}

void E2eLinkVaultService::onVaultChangedEvent(const JsonNode&) {
    emit changed();
}

QCoro::Task<E2eLinkVaultStatus> E2eLinkVaultService::fetchStatus() {
    auto fetching = m_api.get(QStringLiteral("/api/e2e/link-vault"));
    const ApiResponse response = co_await std::move(fetching);
    JsonNode body;
    // The try covers the parsing alone. A failed request, or a field of the wrong type in
    // fromBody, reaches the caller as an exception.
    try {
        body = parseJsonText(response.bytes);
    } catch (const std::exception&) {
        co_return E2eLinkVaultStatus::inactive();  // not an object
    }
    co_return E2eLinkVaultStatus::fromBody(body, m_clock.now());
}

QCoro::Task<std::optional<QByteArray>> E2eLinkVaultService::downloadActivePng() {
    auto asking = fetchStatus();
    const E2eLinkVaultStatus status = co_await std::move(asking);
    if (!status.active || !status.imageUrl) co_return std::nullopt;
    ApiRequest request = ApiRequest::make("GET", *status.imageUrl);
    request.responseType = ApiResponseType::Bytes;
    auto fetching = m_api.send(std::move(request));
    const ApiResponse response = co_await std::move(fetching);
    if (response.bytes.isEmpty()) co_return std::nullopt;
    co_return response.bytes;
}

QCoro::Task<void> E2eLinkVaultService::uploadPng(QByteArray png) {
    // The sealed identity picture is a secret: a file only the user can read
    // (QTemporaryFile makes it 0600), under a name nobody can guess or plant
    // beforehand, and gone however the upload ends.
    QTemporaryFile file(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                            .filePath(QStringLiteral("quillo_link_XXXXXX.png")));
    // The form below gets the file's path, not its bytes, so everything must have left QFile's
    // buffer before the request starts. A short write counts as a failure too.
    if (!file.open() || file.write(png) != png.size() || !file.flush())
        throw std::runtime_error("Could not write the code image for upload");
    ApiRequest request = ApiRequest::make("POST", QStringLiteral("/api/e2e/link-vault"));
    MultipartForm form;
    form.files << MultipartForm::FilePart{QStringLiteral("file"), file.fileName(),
                                          QString::fromLatin1(kUploadFileName),
                                          QStringLiteral("image/png")};
    request.multipart = form;
    auto posting = m_api.send(std::move(request));
    // Awaiting here keeps `file` alive in the coroutine until the request is over; its destructor
    // then deletes the picture, also when the request throws.
    co_await std::move(posting);
}

const Provider<E2eLinkVaultService> e2eLinkVaultServiceProvider{[](ProviderContainer& c) {
    return std::make_unique<E2eLinkVaultService>(c.read(apiProvider), c.read(socketProvider),
                                                 c.read(clockProvider).clock());
}};
