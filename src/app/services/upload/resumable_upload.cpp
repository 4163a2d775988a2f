/*
 * Sends a large file range by range into a session held by the server, and keeps the session's id
 * and byte count in a small JSON record on disk. An upload first looks for a record and asks the
 * server how much it holds; without a usable session it creates one. It then sends chunks until
 * the count reaches the file's length and ends with the complete call, whose answer it yields.
 * Where the two counts differ, the server's wins. The record goes away when the session proves
 * unusable or the upload is complete, so a failure in between can be resumed.
 */
#include "services/upload/resumable_upload.h"

#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/net/api_request.h"
#include "models/json/json_text.h"
#include "services/upload/media_service.h"
#include "services/upload/upload_video_prepare.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcResumable, "quillo.upload.resumable")

namespace {

const QString kSessionsPath = QStringLiteral("/api/media/upload-sessions");
constexpr std::chrono::seconds kSendLimit{7200};
constexpr std::chrono::seconds kReceiveLimit{300};

struct ResumeState {
    QString sessionId;
    // Counts the bytes held from the start of the file without gaps, so it is also the offset of
    // the next chunk.
    qint64 receivedBytes = 0;
    qint64 fileSize = 0;
    qint64 chunkSize = kDefaultUploadChunkSize;
};

ApiRequest sessionRequest(QByteArray method, QString path,
                          const std::shared_ptr<ApiCancelToken>& token) {
    ApiRequest request = ApiRequest::make(std::move(method), std::move(path));
    request.sendTimeout = kSendLimit;
    request.receiveTimeout = kReceiveLimit;
    request.cancelToken = token;
    return request;
}

// A missing field and one of another type both read as absent, which lets each caller choose:
// refuse the record, or take 0 or the default size.
std::optional<qint64> wholeNumber(const JsonNode* node) {
    if (!node || !node->isNumber()) return std::nullopt;
    return qint64(node->toNumber());
}

// Session id, count and file size are required; without one of them the record is treated as
// absent and a new session begins. The chunk size may be missing. Spaces left at the end by an
// update are plain JSON whitespace.
std::optional<ResumeState> loadResume(const QString& key) {
    QFile file(uploadResumeRecordPath(key));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    try {
        const JsonNode node = parseJsonObjectText(file.readAll());
        const JsonNode* session = node.find(u"sessionId");
        const auto received = wholeNumber(node.find(u"receivedBytes"));
        const auto size = wholeNumber(node.find(u"fileSize"));
        if (!session || !session->isString() || !received || !size) return std::nullopt;
        ResumeState state{session->toString(), *received, *size, kDefaultUploadChunkSize};
        // A chunk size of 0 would make a chunk end where it starts and the send loop would not
        // advance, so only a positive value replaces the default.
        if (auto chunk = wholeNumber(node.find(u"chunkSize")); chunk && *chunk > 0)
            state.chunkSize = *chunk;
        return state;
    } catch (const std::exception&) {
        return std::nullopt;  // the next save replaces it
    }
}

QByteArray resumeText(const ResumeState& state) {
    const QJsonObject object{{QStringLiteral("sessionId"), state.sessionId},
                             {QStringLiteral("receivedBytes"), state.receivedBytes},
                             {QStringLiteral("fileSize"), state.fileSize},
                             {QStringLiteral("chunkSize"), state.chunkSize}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// QSaveFile puts the new text in place at commit, so the earlier record stays whole until then. A
// failure does not stop the upload; it costs the chance to resume it.
void saveResume(const QString& key, const ResumeState& state) {
    QSaveFile file(uploadResumeRecordPath(key));
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(resumeText(state));
    if (!file.commit()) qCWarning(lcResumable) << "resume record not saved";
}

// The count after each chunk overwrites the record where it lies: one write
// at offset 0, padded with spaces to the old length, so a process killed at
// any moment leaves the old text or the new one (a kill never tears a write
// within one page). A new file through QSaveFile costs a sync and a rename,
// milliseconds per chunk while the disk is busy. A record torn by a power
// loss reads as no record, and the upload starts a new session.
void updateResume(const QString& key, const ResumeState& state) {
    QFile file(uploadResumeRecordPath(key));
    // ExistingOnly makes the open fail when there is no record, and the full save then creates it.
    // ReadWrite keeps the old text from being truncated, and Unbuffered passes the new text on as
    // one write.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered)) {
        saveResume(key, state);
        return;
    }
    QByteArray text = resumeText(state);
    // The text shrinks when the server has set the count back: after 12582912 (8 digits) a later
    // 8388608 (7 digits) is one character shorter, and without the added space the old closing
    // brace would remain behind the new one.
    if (text.size() < file.size()) text.append(QByteArray(file.size() - text.size(), ' '));
    if (file.write(text) != text.size()) qCWarning(lcResumable) << "resume record not updated";
}

void clearResume(const QString& key) {
    QFile::remove(uploadResumeRecordPath(key));
}

// Asks the server for its count, which must be in the answer. Either pointer may be null; one that
// is given must stay valid until the task ends, as it does for callers that await it at once.
QCoro::Task<qint64> fetchSessionReceivedBytes(ApiClient& api, QString sessionId,
                                              std::shared_ptr<ApiCancelToken> token,
                                              qint64* chunkSize, qint64* fileSize) {
    auto sending = api.send(
        sessionRequest("GET", kSessionsPath + u'/' + ApiClient::pathSegment(sessionId), token));
    const ApiResponse response = co_await std::move(sending);
    const JsonNode node = parseJsonObjectText(response.bytes);
    const auto received = wholeNumber(node.find(u"receivedBytes"));
    if (!received)
        throw RecordParseError(QStringLiteral("receivedBytes"), QStringLiteral("missing"));
    if (chunkSize) {
        if (auto chunk = wholeNumber(node.find(u"chunkSize")); chunk && *chunk > 0)
            *chunkSize = *chunk;
    }
    // A missing size becomes -1, which equals no real file length, so the caller drops that
    // session.
    if (fileSize) *fileSize = wholeNumber(node.find(u"fileSize")).value_or(-1);
    co_return *received;
}

// A refusal may carry the server's count in its body. A body that is no object, or has no numeric
// count, yields nothing.
std::optional<qint64> responseCount(const ApiError& error) {
    const QJsonValue count = error.responseData.toObject().value(QStringLiteral("receivedBytes"));
    if (!count.isDouble()) return std::nullopt;
    return qint64(count.toDouble());
}

}  // namespace

// An edited file has another length or modification time and so another key, which keeps its bytes
// out of the old file's session. The purpose is part of the key, so a chat upload and a bank
// upload of the same file do not share a session.
QString uploadResumeKey(const QString& purpose, const QString& path, qint64 length,
                        qint64 modifiedMs) {
    const QString text =
        purpose + u'|' + path + u'|' + QString::number(length) + u'|' + QString::number(modifiedMs);
    return QString::fromLatin1(
               QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex())
        .left(24);
}

// Asking for the folder also creates it when missing, so the writers need no step of their own for
// that.
QString uploadResumeRecordPath(const QString& key) {
    return uploadTempFolder() + QStringLiteral("/upload_resume_") + key + QStringLiteral(".json");
}

QCoro::Task<QByteArray> uploadFileResumable(ApiClient& api, Clock& clock,
                                            std::shared_ptr<ApiCancelToken> cancelToken,
                                            QString fileName, QString path, QString mimeType,
                                            std::function<void(double)> onProgress,
                                            QString purpose) {
    const QFileInfo info(path);
    const qint64 length = info.size();
    if (length <= kSingleShotUploadLimit)
        throw std::logic_error("Use single-shot upload for small files");
    const QString key =
        uploadResumeKey(purpose, path, length, info.lastModified().toMSecsSinceEpoch());

    QString sessionId;
    qint64 received = 0;
    qint64 chunkSize = kDefaultUploadChunkSize;
    if (const auto stored = loadResume(key)) {
        sessionId = stored->sessionId;
        received = stored->receivedBytes;
        chunkSize = stored->chunkSize;
    }
    if (!sessionId.isEmpty()) {
        try {
            qint64 serverSize = -1;
            auto status =
                fetchSessionReceivedBytes(api, sessionId, cancelToken, &chunkSize, &serverSize);
            // The server's count replaces the stored one: a client killed after a chunk was
            // accepted but before the record was updated has a record that is one chunk behind.
            received = co_await std::move(status);
            if (serverSize != length) {
                sessionId.clear();
                received = 0;
                clearResume(key);
            }
        } catch (const std::exception& error) {
            qCInfo(lcResumable) << "stored upload session unusable:" << error.what();
            sessionId.clear();
            received = 0;
            // The stored or reported chunk size belonged to the session being given up.
            chunkSize = kDefaultUploadChunkSize;
            clearResume(key);
        }
    }
    // An empty id means that there is no session to continue: no record, a size that differs, or a
    // failed status query.
    if (sessionId.isEmpty()) {
        ApiRequest create = sessionRequest("POST", kSessionsPath, cancelToken);
        create.body = QJsonObject{{QStringLiteral("purpose"), purpose},
                                  {QStringLiteral("fileName"), fileName},
                                  {QStringLiteral("fileSize"), length},
                                  {QStringLiteral("mimeType"), mimeType}};
        ApiClient* client = &api;
        auto creating = withUploadRetries(clock, [client, create] { return client->send(create); });
        const ApiResponse response = co_await std::move(creating);
        const JsonNode node = parseJsonObjectText(response.bytes);
        const JsonNode* id = node.find(u"sessionId");
        if (!id || !id->isString() || id->toString().isEmpty())
            throw RecordParseError(QStringLiteral("sessionId"), QStringLiteral("missing"));
        sessionId = id->toString();
        received = wholeNumber(node.find(u"receivedBytes")).value_or(0);
        chunkSize = wholeNumber(node.find(u"chunkSize")).value_or(kDefaultUploadChunkSize);
        if (chunkSize <= 0) chunkSize = kDefaultUploadChunkSize;
        // Saved before the first chunk goes out, so an interruption during that chunk can still
        // find the session.
        saveResume(key, {sessionId, received, length, chunkSize});
    }

    const QString sessionPath = kSessionsPath + u'/' + ApiClient::pathSegment(sessionId);
    {
        // Each chunk is read from the file as it goes out (one block of it in
        // memory at a time); a file that cannot be read fails here, before
        // the first chunk.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("Cannot open the file: " + file.errorString().toStdString());
        file.close();
        // Recoveries that leave the count at or below the best seen so far.
        int stalled = 0;
        // The highest count reached so far; a recovery has to exceed it to count as progress.
        qint64 best = received;
        while (received < length) {
            // Checked before each chunk. The record stays on disk, so the same file can be taken
            // up again later.
            if (cancelToken && cancelToken->isCancelled()) {
                ApiError error(ApiErrorKind::cancel, "PUT", sessionPath, {});
                error.message = QStringLiteral("Upload cancelled");
                throw error;
            }
            // The last chunk may be shorter. With 13000000 bytes and 4 MiB chunks the fourth
            // starts at 12582912 and holds 417088 bytes.
            const qint64 end = std::min(received + chunkSize, length);
            ApiRequest chunk = sessionRequest("PUT", sessionPath, cancelToken);
            chunk.bodyFile = ApiFileSlice{path, received, end - received};
            chunk.streamBody = true;
            chunk.query.addQueryItem(QStringLiteral("start"), QString::number(received));
            // `end` lies one past the chunk here, while the query and the Content-Range header
            // name the last byte: "bytes 12582912-12999999/13000000" for that fourth chunk.
            chunk.query.addQueryItem(QStringLiteral("end"), QString::number(end - 1));
            chunk.query.addQueryItem(QStringLiteral("total"), QString::number(length));
            const QByteArray range =
                QStringLiteral("bytes %1-%2/%3").arg(received).arg(end - 1).arg(length).toLatin1();
            chunk.headers.append({QByteArray("Content-Range"), range});
            chunk.headers.append(
                {QByteArray("Content-Type"), QByteArray("application/octet-stream")});
            // Kept outside the catch block because the recovery may have to await a status query.
            // Transient errors have already been through their retries when they arrive here.
            std::optional<ApiError> refusal;
            try {
                ApiClient* client = &api;
                auto sending =
                    withUploadRetries(clock, [client, chunk] { return client->send(chunk); });
                co_await std::move(sending);
            } catch (const ApiError& error) {
                refusal = error;
            }
            if (!refusal) {
                // An accepted chunk moves the count by its own length; the answer's body is not
                // read.
                received = end;
                best = std::max(best, received);
                stalled = 0;
                if (onProgress) onProgress(double(received) / double(length));
                updateResume(key, {sessionId, received, length, chunkSize});
                continue;
            }
            const ApiError& error = *refusal;
            const int status = error.statusCode.value_or(0);
            const QString text = error.serverErrorText().value_or(QString());
            std::optional<qint64> count;
            // Two refusals mean that client and server disagree about the offset: a 409, which
            // must bring the count itself, and a 400 with one of two known texts, where a missing
            // count is fetched. Other errors leave `count` empty and are thrown below.
            if (error.kind != ApiErrorKind::cancel && status == 409) {
                count = responseCount(error);
            } else if (error.kind != ApiErrorKind::cancel && status == 400 &&
                       (text.contains(QLatin1String("Chunk size mismatch")) ||
                        text.contains(QLatin1String("Chunk out of order")))) {
                count = responseCount(error);
                if (!count) {
                    auto status =
                        fetchSessionReceivedBytes(api, sessionId, cancelToken, nullptr, nullptr);
                    count = co_await std::move(status);
                }
            }
            // A server that keeps answering with a count that brings no
            // progress would otherwise be asked forever.
            if (!count || *count < 0 || *count > length) throw error;
            // The counter rises only when the count brings nothing new. If the best is 8388608 and
            // four refusals in a row answer 4194304, it reaches 4 on the last one, exceeds the
            // limit of 3 and the error is thrown.
            if (*count <= best && ++stalled > kMaxStalledUploadRecoveries) throw error;
            if (*count > best) {
                best = *count;
                stalled = 0;
            }
            // This can move back, to send bytes again, or forward, to skip bytes the server
            // already has. A count equal to the length ends the loop.
            received = *count;
        }
    }

    ApiRequest complete =
        sessionRequest("POST", sessionPath + QStringLiteral("/complete"), cancelToken);
    ApiClient* client = &api;
    auto completing =
        withUploadRetries(clock, [client, complete] { return client->send(complete); });
    const ApiResponse response = co_await std::move(completing);
    // Removed after the complete call has succeeded, not before: if that call fails, the next
    // attempt finds the session, learns that all bytes are there and repeats just the completion.
    clearResume(key);
    co_return response.bytes;
}
