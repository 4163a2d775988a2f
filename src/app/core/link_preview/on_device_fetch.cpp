/*
 * Builds a link preview on the device by downloading the page and reading its metadata.
 * fetchLinkPreviewOnDevice picks a fetcher by kind; the fetchers try one user agent after the
 * other through tryPage and stop at the first page that yields an image or a usable title. The
 * FromOg and FromFields functions then turn raw metadata into a LinkPreview. When no page helps,
 * the preview is made from the URL alone. There is no shared state here beyond the
 * OutsideWebClient that carries the requests.
 */
#include "core/link_preview/on_device_fetch.h"

#include "core/link_preview/link_preview_quality.h"
#include "core/link_preview/outside_web.h"

#include <QFuture>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace {

// Bridges two conventions: page metadata marks a missing value with an empty string, LinkPreview
// with an empty optional.
std::optional<QString> nonEmpty(const QString& value) {
    if (value.isEmpty()) return std::nullopt;
    return value;
}

// A downloaded page as the fetchers use it.
struct ReadPage {
    PageMeta meta;
    // Filled only when tryPage was asked for embedded data, which the TikTok fetcher alone does.
    std::optional<TiktokEmbedded> embedded;
};

// One page download that moves on instead of failing: none for any failure
// and for challenge pages. The page is read on a worker thread: even read in
// linear time, most of a megabyte of text is no work for the window's thread.
QCoro::Task<std::optional<ReadPage>> tryPage(QString url, QString agent,
                                             std::optional<QString> language,
                                             bool embedded = false) {
    std::optional<QString> html;
    try {
        auto fetching = fetchPageHtml(url, agent, language);
        html = co_await std::move(fetching);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    if (!html) co_return std::nullopt;
    // The page text is moved and the URL copied into the lambda, so the worker owns all it reads
    // and shares nothing with the suspended coroutine.
    QFuture<std::optional<ReadPage>> reading =
        QtConcurrent::run([page = std::move(*html), url, embedded]() -> std::optional<ReadPage> {
            if (isChallengePage(page)) return std::nullopt;
            ReadPage read;
            if (embedded) read.embedded = extractTiktokEmbedded(page);
            read.meta = extractOgMeta(page, url);
            return read;
        });
    co_return co_await std::move(reading);
}

// A missing or null member gives none, but a value of another type, such as a number for "title",
// throws; fetchTiktokOembed catches that and discards the whole answer.
std::optional<QString> stringMember(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isString()) throw std::runtime_error("not a string");
    return value.toString();
}

}  // namespace

QCoro::Task<std::optional<QString>> fetchPageHtml(QString url, QString userAgent,
                                                  std::optional<QString> acceptLanguage) {
    // Without a language from the caller the default one is sent, so a site does not choose by
    // other hints alone.
    OutsideHeaders headers{
        {"User-Agent", userAgent.toUtf8()},
        {"Accept", kPageAccept},
        {"Accept-Language",
         acceptLanguage.value_or(QString::fromLatin1(kDefaultAcceptLanguage)).toUtf8()},
    };
    // A URL that strict parsing rejects becomes an invalid QUrl, which the client refuses before
    // any connection is made.
    auto getting = OutsideWebClient::pages().get(QUrl(url, QUrl::StrictMode), headers);
    const OutsideResponse response = co_await std::move(getting);
    if (response.status >= 500)
        throw OutsideFetchError(OutsideFetchError::Kind::network,
                                QStringLiteral("status %1").arg(response.status));
    // Redirects with a Location were already followed by the client, so a 3xx seen here had none.
    // A 404 gives none while a 503 throws above; tryPage treats both as no page.
    if (response.status < 200 || response.status > 399) co_return std::nullopt;
    // response.cut is not consulted: a page cut at the byte limit can still hold its metadata near
    // the top, unlike the JSON in fetchTiktokOembed.
    co_return QString::fromUtf8(response.body);
}

QCoro::Task<std::optional<LinkPreview>> fetchLinkPreviewOnDevice(LinkPreviewTarget target) {
    // Each branch awaits inside the try block, so an exception thrown while the fetcher runs is
    // caught here and ends in none. Returning the task unawaited would let it escape.
    try {
        switch (target.kind) {
            case LinkPreviewKind::link: {
                auto fetching = fetchGenericLinkPreviewOnDevice(target.url);
                co_return co_await std::move(fetching);
            }
            case LinkPreviewKind::instagram: {
                auto fetching = fetchInstagramPreviewOnDevice(target.url);
                co_return co_await std::move(fetching);
            }
            case LinkPreviewKind::tiktok: {
                auto fetching = fetchTiktokPreviewOnDevice(target.url);
                co_return co_await std::move(fetching);
            }
            case LinkPreviewKind::unknown:
                break;
        }
    } catch (const std::exception&) {
    }
    co_return std::nullopt;
}

// Of the three fetchers for a kind, this is the one that can give none: when neither agent gets a
// useful page and the URL yields no title.
QCoro::Task<std::optional<LinkPreview>> fetchGenericLinkPreviewOnDevice(QString url) {
    const std::optional<QString> language =
        isSkroutzLinkUrl(url) ? std::optional<QString>(QString::fromLatin1(kSkroutzAcceptLanguage))
                              : std::nullopt;
    for (const char* agent : {kMessengerAgent, kCrawlerAgent}) {
        auto downloading = tryPage(url, QString::fromLatin1(agent), language);
        const std::optional<ReadPage> page = co_await std::move(downloading);
        if (!page) continue;
        const PageMeta& meta = page->meta;
        // An image alone or a real title alone is enough to accept the page; with neither, the
        // next agent is tried, since a site may answer agents differently.
        if (meta.image.isEmpty() && linkPreviewIsGenericTitle(meta.title, QStringLiteral("link")))
            continue;
        co_return genericLinkFromOg(url, meta);
    }
    const std::optional<QString> title = linkPreviewTitleFromUrl(url);
    if (!title) co_return std::nullopt;
    LinkPreview preview;
    preview.url = url;
    preview.kind = QStringLiteral("link");
    preview.title = *title;
    preview.siteName = linkPreviewHostLabel(url);
    co_return preview;
}

// Expects metadata the caller has already judged useful. The site name falls back to the host
// label, so it is settled before the title is compared with it.
LinkPreview genericLinkFromOg(const QString& url, const PageMeta& meta) {
    const QString hostLabel = linkPreviewHostLabel(url);
    const QString siteName = meta.siteName.isEmpty() ? hostLabel : meta.siteName;
    QString title = meta.title.trimmed();
    // A title that only repeats the site says nothing about the page. With title "EXAMPLE" and
    // site name "Example" the comparison ignores case, so the title comes from the URL, or is the
    // site name if the URL gives none.
    if (title.isEmpty() || title.compare(siteName, Qt::CaseInsensitive) == 0 ||
        title.compare(hostLabel, Qt::CaseInsensitive) == 0)
        title = linkPreviewTitleFromUrl(url).value_or(siteName);
    LinkPreview preview;
    preview.url = url;
    preview.kind = QStringLiteral("link");
    preview.title = title;
    preview.siteName = siteName;
    preview.description = nonEmpty(meta.description);
    preview.imageUrl = nonEmpty(meta.image);
    return preview;
}

QCoro::Task<LinkPreview> fetchInstagramPreviewOnDevice(QString url) {
    // The crawler agent goes first here, the reverse of the order used for ordinary links and
    // TikTok.
    for (const char* agent : {kCrawlerAgent, kMessengerAgent}) {
        auto downloading = tryPage(url, QString::fromLatin1(agent), std::nullopt);
        const std::optional<ReadPage> page = co_await std::move(downloading);
        if (!page) continue;
        const PageMeta& meta = page->meta;
        if (meta.image.isEmpty() &&
            linkPreviewIsGenericTitle(meta.title, QStringLiteral("instagram")))
            continue;
        co_return instagramFromOg(url, meta);
    }
    // With no useful page the card still names the site and carries a title made from the URL, so
    // this fetcher has a result for each link.
    LinkPreview preview;
    preview.url = url;
    preview.kind = QStringLiteral("instagram");
    preview.title = instagramFallbackTitle(url);
    preview.siteName = QStringLiteral("Instagram");
    co_return preview;
}

LinkPreview instagramFromOg(const QString& url, const PageMeta& meta) {
    LinkPreview preview;
    preview.url = url;
    preview.kind = QStringLiteral("instagram");
    preview.title = instagramTitleFromOg(meta.title, meta.description, url);
    preview.author = authorFromInstagramDescription(meta.description);
    preview.description = nonEmpty(meta.description);
    preview.imageUrl = nonEmpty(meta.image);
    preview.siteName = QStringLiteral("Instagram");
    return preview;
}

// Takes the first source that works: the page title, then the author in the description, then the
// URL.
QString instagramTitleFromOg(const QString& title, const QString& description, const QString& url) {
    const QString trimmed = title.trimmed();
    if (!trimmed.isEmpty() && !linkPreviewIsGenericTitle(trimmed, QStringLiteral("instagram"))) {
        // "some.user on Instagram: hello" has the marker at index 9 and becomes "some.user". The
        // last occurrence is used, so an earlier one stays part of the title. The title is trimmed
        // and the marker starts with a space, so a match is never at 0.
        const qsizetype at =
            trimmed.lastIndexOf(QLatin1String(" on instagram"), -1, Qt::CaseInsensitive);
        if (at > 0) return trimmed.left(at).trimmed();
        return trimmed;
    }
    if (auto author = authorFromInstagramDescription(description)) return *author;
    return instagramFallbackTitle(url);
}

std::optional<QString> authorFromInstagramDescription(const QString& description) {
    // Takes the first name that stands between a dash and the word "on": "12 likes - some.user on
    // May 3" gives "some.user". Without that shape there is no author.
    static const QRegularExpression re(QStringLiteral("-\\s*([a-zA-Z0-9._]+)\\s+on\\s"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto match = re.match(description);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).trimmed();
}

// Tries the sources from most to least direct: the oEmbed answer, then for each agent the data
// embedded in the page and its meta tags, and last the URL.
QCoro::Task<LinkPreview> fetchTiktokPreviewOnDevice(QString url) {
    auto asking = fetchTiktokOembed(url);
    const std::optional<LinkPreview> oembed = co_await std::move(asking);
    // An answer can parse well and still hold only the fallback title, so it ends the search only
    // with a picture or a real title.
    if (oembed && (oembed->imageUrl || linkPreviewHasRealTitle(*oembed))) co_return *oembed;
    for (const char* agent : {kMessengerAgent, kCrawlerAgent}) {
        auto downloading = tryPage(url, QString::fromLatin1(agent), std::nullopt, true);
        const std::optional<ReadPage> page = co_await std::move(downloading);
        if (!page) continue;
        // Embedded data wins over meta tags. Its description serves as the title, and an author
        // alone is not enough to accept it.
        if (const auto& embedded = page->embedded;
            embedded && (embedded->image || embedded->description))
            co_return tiktokPreviewFromFields(embedded->author, embedded->image,
                                              embedded->description, url);
        const PageMeta& meta = page->meta;
        const bool goodImage =
            !meta.image.isEmpty() && !linkPreviewIsGenericTiktokImage(meta.image);
        const bool goodTitle = !linkPreviewIsGenericTitle(meta.title, QStringLiteral("tiktok"));
        // One good part suffices. A generic image that arrives with a good title may be passed on,
        // because tiktokPreviewFromFields drops it.
        if (goodImage || goodTitle)
            co_return tiktokPreviewFromFields(tiktokAuthorFromUrl(url), nonEmpty(meta.image),
                                              meta.title, url);
    }
    LinkPreview preview;
    preview.url = url;
    preview.kind = QStringLiteral("tiktok");
    preview.title = tiktokFallbackTitle(url);
    preview.siteName = QStringLiteral("TikTok");
    preview.author = tiktokAuthorFromUrl(url);
    co_return preview;
}

QCoro::Task<std::optional<LinkPreview>> fetchTiktokOembed(QString url) {
    try {
        QUrl endpoint(QString::fromLatin1(kTiktokOembedUrl));
        QUrlQuery query;
        // addQueryItem takes its text as already percent-encoded, so the URL is encoded first: a
        // "%26" within it becomes "%2526" and reaches the service as it stood.
        query.addQueryItem(QStringLiteral("url"), QString::fromUtf8(QUrl::toPercentEncoding(url)));
        endpoint.setQuery(query);
        OutsideHeaders headers{{"User-Agent", kMessengerAgent},
                               {"Accept", "application/json"},
                               {"Referer", kTiktokHome}};
        auto getting = OutsideWebClient::pages().get(endpoint, headers);
        const OutsideResponse response = co_await std::move(getting);
        // A cut body would be broken JSON, so it is rejected before parsing.
        if (response.status < 200 || response.status > 399 || response.cut) co_return std::nullopt;
        // An empty body counts as an object without members. It leads to a preview with the
        // fallback title, which the caller then weighs like any other answer.
        const QByteArray body = response.body.isEmpty() ? QByteArray("{}") : response.body;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) co_return std::nullopt;
        const QJsonObject object = doc.object();
        co_return tiktokPreviewFromFields(stringMember(object, "author_name"),
                                          stringMember(object, "thumbnail_url"),
                                          stringMember(object, "title"), url);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

// Shared by the oEmbed, embedded and meta-tag paths, so the rules against generic titles and
// images hold for all three. A missing author is taken from the URL.
LinkPreview tiktokPreviewFromFields(const std::optional<QString>& author,
                                    const std::optional<QString>& image,
                                    const std::optional<QString>& title, const QString& url) {
    LinkPreview preview;
    preview.url = url;
    preview.kind = QStringLiteral("tiktok");
    preview.siteName = QStringLiteral("TikTok");
    const QString t = title.value_or(QString());
    preview.title = !t.isEmpty() && !linkPreviewIsGenericTitle(t, QStringLiteral("tiktok"))
                        ? t
                        : tiktokFallbackTitle(url);
    if (image && !image->isEmpty() && !linkPreviewIsGenericTiktokImage(image))
        preview.imageUrl = image;
    preview.author = author ? author : tiktokAuthorFromUrl(url);
    return preview;
}
