#pragma once
// Sends a file larger than 12 MiB in chunks through an upload session, and
// takes an interrupted upload up where the server stopped, across failed
// attempts and restarts of the client, through a small resume record in the
// client's temporary folder.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class ApiCancelToken;
class ApiClient;
class Clock;

inline constexpr qint64 kDefaultUploadChunkSize = 4194304;  // 4 MiB
// Recoveries in a row (409 or 400 answers) that leave the server's count
// where it was before the upload gives up.
inline constexpr int kMaxStalledUploadRecoveries = 3;

// Yields the raw answer body of the complete call (a JSON object holding
// "media" or "item").
QCoro::Task<QByteArray> uploadFileResumable(ApiClient& api, Clock& clock,
                                            std::shared_ptr<ApiCancelToken> cancelToken,
                                            QString fileName, QString path, QString mimeType,
                                            std::function<void(double)> onProgress,
                                            QString purpose);

// The resume key: 24 hexadecimal digits of SHA-256 over purpose, path, length
// and modification time.
QString uploadResumeKey(const QString& purpose, const QString& path, qint64 length,
                        qint64 modifiedMs);
// Where the record of a key lives.
QString uploadResumeRecordPath(const QString& key);
