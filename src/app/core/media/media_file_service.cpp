#include "core/media/media_file_service.h"

#include "core/base/async.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoro/QCoroSignal>

void ReplyDeleter::operator()(QNetworkReply* reply) const {
    if (!reply) return;
    reply->disconnect();
    // Deleting a reply that is still running stops it. abort() is not used
    // here: an error the network thread has already queued for the reply
    // (the 404 of an answer whose head was read) would land after it as a
    // second error, which Qt reports with a warning.
    reply->deleteLater();
}

MediaDownloadError::MediaDownloadError(int status, const QString& url, const QString& detail)
    : std::runtime_error(QStringLiteral("Media download failed (%1) for %2: %3")
                             .arg(status)
                             .arg(QUrl(url).toString(QUrl::RemoveQuery), detail)
                             .toStdString())
    , m_status(status) {}

HttpMediaFileService::HttpMediaFileService() : m_network(new QNetworkAccessManager) {}
HttpMediaFileService::~HttpMediaFileService() = default;

QCoro::Task<MediaReply> HttpMediaFileService::get(QString url, MediaHeaders headers) {
    auto fetching = fetch(std::move(url), std::move(headers));
    co_return co_await std::move(fetching);
}

QCoro::Task<MediaReply> HttpMediaFileService::fetch(QString url, MediaHeaders headers) {
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(kTransferTimeoutMs);
    // A redirect to another host would carry the bearer header along.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key(), it.value());
    auto sending = send(std::move(request));
    co_return co_await std::move(sending);
}

QCoro::Task<MediaReply> HttpMediaFileService::send(QNetworkRequest request, qint64 readAhead) {
    MediaReply reply(m_network->get(request));
    if (readAhead > 0) reply->setReadBufferSize(readAhead);
    // The answer's head is in at the first metaDataChanged; a failure below
    // HTTP ends the reply without one.
    AsyncLatch latch;
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &latch, &AsyncLatch::fire);
    QObject::connect(reply.get(), &QNetworkReply::finished, &latch, &AsyncLatch::fire);
    if (!reply->isFinished() &&
        !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        co_await qCoro(&latch, &AsyncLatch::fired);
    }
    co_return reply;
}
