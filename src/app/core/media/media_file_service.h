#pragma once
// How the media cache's manager reaches the network: one GET whose answer is
// handed back as soon as its status and headers are in, so the manager can
// stream the body to disk.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

using MediaHeaders = QHash<QByteArray, QByteArray>;

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const;
};
using MediaReply = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// A download that did not give a file: an HTTP status other than 200, or a
// failure below HTTP (status 0).
class MediaDownloadError : public std::runtime_error {
public:
    MediaDownloadError(int status, const QString& url, const QString& detail);
    int status() const { return m_status; }

private:
    int m_status;
};

class MediaFileService {
public:
    virtual ~MediaFileService() = default;
    // Sends the GET and completes once its status and headers arrived or it
    // failed; the body is still to be read from the reply.
    virtual QCoro::Task<MediaReply> get(QString url, MediaHeaders headers) = 0;
};

// The plain service: GET with the given headers through its own network
// access manager, nothing added.
class HttpMediaFileService : public MediaFileService {
public:
    HttpMediaFileService();
    ~HttpMediaFileService() override;
    QCoro::Task<MediaReply> get(QString url, MediaHeaders headers) override;

    static constexpr int kTransferTimeoutMs = 60000;

protected:
    QCoro::Task<MediaReply> fetch(QString url, MediaHeaders headers);
    // Sends the request as it is and waits for the answer's head. A
    // `readAhead` above 0 bounds what the network thread takes in ahead of
    // the reader, so a body read only in part is not pulled whole.
    QCoro::Task<MediaReply> send(QNetworkRequest request, qint64 readAhead = 0);

private:
    std::unique_ptr<QNetworkAccessManager> m_network;
};
