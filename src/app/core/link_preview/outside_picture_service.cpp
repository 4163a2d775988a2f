/*
 * Downloads a preview picture while checking the address of each redirect hop before connecting to
 * it. OutsidePictureFileService::get takes a pinned target from OutsideWebClient::checkedAddress,
 * sends the request through the base class, and either returns the reply or resolves its Location
 * and goes round again. Errors from the check are turned into the MediaDownloadError that callers
 * of a media service expect.
 */
#include "core/link_preview/outside_picture_service.h"

#include "core/link_preview/outside_web.h"

#include <QNetworkReply>
#include <QNetworkRequest>

QCoro::Task<MediaReply> OutsidePictureFileService::get(QString url, MediaHeaders headers) {
    QUrl current(url, QUrl::StrictMode);
    // With a limit of 5 there are at most six requests; a redirect in the sixth answer ends in the
    // throw below.
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        OutsideTarget target;
        try {
            auto checking = OutsideWebClient::checkedAddress(current);
            target = co_await std::move(checking);
        } catch (const OutsideFetchError& e) {
            // Status 0 marks a failure without an HTTP answer, and the error names the URL first
            // asked for, not the hop that failed.
            throw MediaDownloadError(0, url, QString::fromUtf8(e.what()));
        }
        QNetworkRequest request(target.connectTo);
        request.setTransferTimeout(kTransferTimeoutMs);
        // The request URL may hold a bare address, so the site's name must travel in the Host
        // header and in the name its certificate is checked against.
        if (!target.hostName.isEmpty()) {
            QByteArray host = QUrl::toAce(target.hostName);
            if (current.port() != -1) host += ':' + QByteArray::number(current.port());
            request.setRawHeader("Host", host);
            request.setPeerVerifyName(target.hostName);
        }
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            request.setRawHeader(it.key(), it.value());
        // Every hop of a redirect is checked here, never followed blindly.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        auto sending = send(std::move(request), kReadAhead);
        MediaReply reply = co_await std::move(sending);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray location = reply->rawHeader("Location");
        if (status < 300 || status >= 400 || location.isEmpty()) co_return reply;
        // Resolved against the named URL, not the pinned one, so a relative Location keeps the
        // site's host.
        current = current.resolved(QUrl::fromEncoded(location));
    }
    throw MediaDownloadError(0, url, QStringLiteral("too many redirects"));
}
