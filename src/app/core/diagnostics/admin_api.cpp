/*
 * Builds each request as a path plus a JSON or multipart body, hands it to the ApiClient and
 * awaits the answer, whose content is dropped. Ids that become part of a path go through
 * ApiClient::pathSegment first. The strings and lists are taken by value, so the coroutine frame
 * owns them while it is suspended; only the ApiClient is borrowed from the caller.
 */
#include "core/diagnostics/admin_api.h"

#include "core/net/api_client.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace AdminApi {

QCoro::Task<void> patchUser(ApiClient* api, QString userId, QJsonObject change) {
    auto request = api->patch(QStringLiteral("/api/users/") + ApiClient::pathSegment(userId),
                              QJsonValue(change));
    co_await std::move(request);
}

QCoro::Task<void> addUser(ApiClient* api, QString displayName, QString email, QString password) {
    // Spaces around the name and the email are cut, so " Ann " is sent as "Ann". The password is
    // left alone, since a space can be part of it.
    QJsonObject body{{QStringLiteral("displayName"), displayName.trimmed()},
                     {QStringLiteral("email"), email.trimmed()},
                     {QStringLiteral("password"), password}};
    auto request = api->post(QStringLiteral("/api/users"), QJsonValue(body));
    co_await std::move(request);
}

QCoro::Task<void> uploadStickerPack(ApiClient* api, QString name, QStringList paths) {
    MultipartForm form;
    form.fields.append({QStringLiteral("name"), name});
    static const QMimeDatabase mimes;
    for (const QString& path : paths) {
        // Empty paths are skipped. If none are left, the request still goes out with the "name"
        // field alone.
        if (path.isEmpty()) continue;
        MultipartForm::FilePart part;
        part.name = QStringLiteral("files");
        part.filePath = path;
        part.fileName = uploadFileBaseName(path);
        // MatchExtension judges by the file name only, so the file's content is not read here. An
        // unknown extension gives application/octet-stream.
        part.contentType = mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
        form.files.append(std::move(part));
    }
    ApiRequest request = ApiRequest::make("POST", QStringLiteral("/api/stickers/packs"));
    request.multipart = std::move(form);
    auto sending = api->send(std::move(request));
    co_await std::move(sending);
}

QCoro::Task<void> saveStickerLabel(ApiClient* api, QString packId, QString file, QString label) {
    QJsonObject body{{QStringLiteral("file"), file}, {QStringLiteral("label"), label}};
    auto request = api->patch(QStringLiteral("/api/stickers/packs/") +
                                  ApiClient::pathSegment(packId) + QStringLiteral("/sticker"),
                              QJsonValue(body));
    co_await std::move(request);
}

}  // namespace AdminApi
