/*
 * Builds site addresses from ids, ranks competing previews of one video, and looks previews up on
 * the server or at the oEmbed endpoint. A lookup makes one request and turns a missing client, an
 * exception or an unusable body into an empty result, so callers see a single kind of failure.
 * Lookups by id check its form before anything is sent. A fixed title and a thumbnail address
 * built from the id stand in when only the id is known, or when an oEmbed answer lacks those
 * fields.
 */
#include "core/link_preview/video_previews.h"

#include "core/link_preview/link_preview_quality.h"
#include "core/link_preview/outside_web.h"
#include "core/link_preview/video_link_patterns.h"
#include "core/net/api_client.h"
#include "models/json/json_node.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

// The result points into root, so the caller must keep root alive until the member has been
// parsed. An answer that is no object gives null.
const JsonNode* previewMember(const ApiResponse& response, JsonNode& root) {
    root = response.json();
    if (!root.isObject()) return nullptr;
    return root.find(u"preview");
}

}  // namespace

bool isYoutubeVideoId(const QString& id) {
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
    return form.match(id).hasMatch();
}

bool isImdbTitleId(const QString& id) {
    static const QRegularExpression form(QStringLiteral("^tt[0-9]{7,}$"));
    return form.match(id).hasMatch();
}

QString youtubeUrl(const QString& id) {
    QUrl url(QStringLiteral("https://www.youtube.com/watch"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("v"), id);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QString youtubeThumbnailUrl(const QString& id) {
    return QStringLiteral("https://%1/vi/%2/hqdefault.jpg")
        .arg(QLatin1String(kYoutubeThumbnailHost), ApiClient::pathSegment(id));
}

QString imdbUrl(const QString& id) {
    return QStringLiteral("https://www.imdb.com/title/%1/").arg(ApiClient::pathSegment(id));
}

// A count of zero still scores, because presence is tested and not the value. The fallback title
// earns nothing, so a fallback preview scores 1 for its thumbnail and loses to one with a real
// title and a thumbnail, which scores 2.
int youtubeRichness(const YoutubePreview& preview) {
    int score = 0;
    if (preview.viewCount) score += 2;
    if (preview.likeCount) score += 2;
    if (!preview.title.isEmpty() && preview.title != QLatin1String(kYoutubeFallbackTitle))
        score += 1;
    if (preview.thumbnail && !preview.thumbnail->isEmpty()) score += 1;
    return score;
}

bool youtubeHasCounts(const YoutubePreview& preview) {
    return preview.viewCount.has_value() || preview.likeCount.has_value();
}

std::optional<YoutubePreview> pickRicherYoutubePreview(const std::optional<YoutubePreview>& a,
                                                       const std::optional<YoutubePreview>& b) {
    if (!a) return b;
    if (!b) return a;
    // Only a strictly higher score picks b; at 4 against 4 a stays, so the argument order decides
    // ties.
    return youtubeRichness(*b) > youtubeRichness(*a) ? b : a;
}

YoutubePreview fallbackYoutubePreview(const QString& id) {
    YoutubePreview preview;
    preview.videoId = id;
    preview.title = QString::fromLatin1(kYoutubeFallbackTitle);
    preview.thumbnail = youtubeThumbnailUrl(id);
    return preview;
}

std::optional<YoutubePreview> youtubePreviewFromResponse(const JsonNode* value) {
    // Takes the null that previewMember can return, so callers may pass its result on unchecked.
    if (!value || !value->isObject()) return std::nullopt;
    try {
        return YoutubePreview::fromJson(*value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<LinkPreview>> lookupLinkPreview(ApiClient* api, QString url,
                                                          QString kind) {
    if (!api) co_return std::nullopt;
    try {
        QUrlQuery query;
        // Encoded beforehand because QUrlQuery leaves a plus sign as it is and reads %XX in its
        // input as already encoded; an address containing either could otherwise reach the server
        // changed.
        query.addQueryItem(QStringLiteral("url"), QString::fromUtf8(QUrl::toPercentEncoding(url)));
        query.addQueryItem(QStringLiteral("kind"), kind);
        auto asking = api->get(QStringLiteral("/api/link-preview"), query);
        const ApiResponse response = co_await std::move(asking);
        if (!response.data.isObject()) co_return std::nullopt;
        // An object without a preview member yields an undefined value here, not an exception.
        co_return linkPreviewFromResponse(response.data.toObject().value(QLatin1String("preview")));
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<YoutubePreview>> lookupYoutubePreview(ApiClient* api, QString id) {
    if (!api || !isYoutubeVideoId(id)) co_return std::nullopt;
    try {
        auto asking = api->get(QStringLiteral("/api/youtube/") + ApiClient::pathSegment(id));
        const ApiResponse response = co_await std::move(asking);
        JsonNode root;
        co_return youtubePreviewFromResponse(previewMember(response, root));
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<ImdbPreview>> lookupImdbPreview(ApiClient* api, QString id) {
    if (!api || !isImdbTitleId(id)) co_return std::nullopt;
    try {
        auto asking = api->get(QStringLiteral("/api/imdb/") + ApiClient::pathSegment(id));
        const ApiResponse response = co_await std::move(asking);
        // Lives in the coroutine until the return, since the preview pointer refers into it.
        JsonNode root;
        const JsonNode* preview = previewMember(response, root);
        if (!preview || !preview->isObject()) co_return std::nullopt;
        co_return ImdbPreview::fromJson(*preview);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<YoutubePreview>> fetchYoutubeOembed(QString id) {
    if (!isYoutubeVideoId(id)) co_return std::nullopt;
    try {
        QUrl endpoint(QStringLiteral("https://www.youtube.com/oembed"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("format"), QStringLiteral("json"));
        // The watch address travels as one value inside another query, so its own ?v= is first
        // turned into %3Fv%3D.
        query.addQueryItem(QStringLiteral("url"),
                           QString::fromUtf8(QUrl::toPercentEncoding(youtubeUrl(id))));
        endpoint.setQuery(query);
        auto getting =
            OutsideWebClient::videoOembed().get(endpoint, {{"Accept", "application/json"}});
        const OutsideResponse response = co_await std::move(getting);
        // An answer marked as cut is refused even with a good status. Statuses from 200 to 399
        // pass, and the JSON checks below decide the rest.
        if (response.status < 200 || response.status > 399 || response.body.isEmpty() ||
            response.cut)
            co_return std::nullopt;
        const QJsonDocument doc = QJsonDocument::fromJson(response.body);
        if (!doc.isObject()) co_return std::nullopt;
        const QJsonObject object = doc.object();
        YoutubePreview preview;
        preview.videoId = id;
        const QJsonValue title = object.value(QLatin1String("title"));
        const QJsonValue thumbnail = object.value(QLatin1String("thumbnail_url"));
        // A missing field gets its fallback below, while one present with another type, JSON null
        // included, discards the whole answer.
        if ((!title.isUndefined() && !title.isString()) ||
            (!thumbnail.isUndefined() && !thumbnail.isString()))
            co_return std::nullopt;
        preview.title =
            title.isString() ? title.toString() : QString::fromLatin1(kYoutubeFallbackTitle);
        preview.thumbnail = thumbnail.isString() ? thumbnail.toString() : youtubeThumbnailUrl(id);
        // No counts are filled in here, so this preview scores at most 2 in youtubeRichness, and a
        // server preview with a count and a title outranks it.
        co_return preview;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}
