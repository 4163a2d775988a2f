/*
 * Judges how good a link preview is and fills its gaps from the URL alone. Titles are tested for
 * being real, meaning neither a platform's stock text nor just the site's name, and images for
 * being a generic TikTok picture. These tests feed the richness score used to choose between two
 * previews, the decision to fetch again, and the title and image to display. When there is no
 * usable preview, a fallback is built from the link's host and path.
 */
#include "core/link_preview/link_preview_quality.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Does not trim, so a value of only spaces counts as filled.
bool filled(const std::optional<QString>& value) {
    return value.has_value() && !value->isEmpty();
}

QString dropHtmlSuffix(QString segment) {
    static const QRegularExpression html(QStringLiteral("\\.html?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    segment.remove(html);
    return segment;
}

}  // namespace

QString linkPreviewHostLabel(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) return url;
    QString host = parsed.host().toLower();
    if (host.startsWith(QLatin1String("www."))) host = host.mid(4);
    return host;
}

int previewRichness(const LinkPreview& preview) {
    int score = 0;
    // An image weighs 4, more than description and author together (2 + 1) and as much as
    // description plus title (2 + 2). The highest score is 9. A title that can only be derived
    // from the URL earns the same 2 points as a real one.
    if (linkPreviewDisplayImageUrl(preview)) score += 4;
    if (filled(preview.description)) score += 2;
    if (filled(preview.author)) score += 1;
    if (linkPreviewHasRealTitle(preview) || linkPreviewTitleFromUrl(preview.url)) score += 2;
    return score;
}

std::optional<LinkPreview> pickRicherLinkPreview(const std::optional<LinkPreview>& a,
                                                 const std::optional<LinkPreview>& b) {
    if (!a) return b;
    if (!b) return a;
    // On equal scores a is kept, so callers should pass the preview they prefer first.
    return previewRichness(*b) > previewRichness(*a) ? b : a;
}

// How much must be missing depends on the kind. Instagram and TikTok fetch when either the image
// or the title is lacking, and a generic TikTok image counts as lacking. Skroutz links also need a
// description. Other links, and the remaining kinds, fetch only when both title and image are
// missing.
bool linkPreviewNeedsClientFetch(const LinkPreview& preview) {
    const bool hasImageUrl = filled(preview.imageUrl);
    const bool realTitle = linkPreviewHasRealTitle(preview);
    if (preview.kind == QLatin1String("instagram")) return !hasImageUrl || !realTitle;
    if (preview.kind == QLatin1String("tiktok"))
        return !hasImageUrl || linkPreviewIsGenericTiktokImage(preview.imageUrl) || !realTitle;
    if (preview.kind == QLatin1String("link")) {
        const bool displayImage = linkPreviewDisplayImageUrl(preview).has_value();
        if (isSkroutzLinkUrl(preview.url))
            return !displayImage || !realTitle || !filled(preview.description);
        return !displayImage && !realTitle;
    }
    return !realTitle && !hasImageUrl;
}

bool linkPreviewHasRealTitle(const LinkPreview& preview) {
    const QString t = preview.title.trimmed().toLower();
    if (t.isEmpty() || linkPreviewIsGenericTitle(preview.title, preview.kind)) return false;
    const QString site = preview.siteName.value_or(QString()).trimmed().toLower();
    const QString host = linkPreviewHost(preview.url);
    return t != site && t != host && t != QStringLiteral("www.") + host;
}

bool linkPreviewIsGenericTitle(const QString& title, const QString& kind) {
    const QString t = title.trimmed().toLower();
    if (t.isEmpty()) return true;
    if (kind == QLatin1String("instagram"))
        return t == QLatin1String("instagram") || t == QLatin1String("instagram post") ||
               t == QStringLiteral("login \u2022 instagram");
    if (kind == QLatin1String("tiktok"))
        return t == QLatin1String("tiktok") || t == QLatin1String("tiktok video") ||
               t == QLatin1String("visit tiktok to discover videos!") ||
               t == QLatin1String("visit tiktok to discover videos") ||
               t == QLatin1String("tiktok - make your day") ||
               t.startsWith(QLatin1String("tiktok - "));
    // For other kinds, any title that is not blank passes as specific.
    return false;
}

// Turns runs of dashes and underscores into one space, then collapses whitespace: "red__shoes--xl"
// becomes "red shoes xl". Letter case is left alone.
QString humanizeSlug(const QString& slug) {
    static const QRegularExpression dashes(QStringLiteral("[-_]+"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QString out = slug;
    out.replace(dashes, QStringLiteral(" "));
    out.replace(spaces, QStringLiteral(" "));
    return out.trimmed();
}

std::optional<QString> linkPreviewTitleFromUrl(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid()) return std::nullopt;
    const QStringList segments =
        parsed.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty()) return std::nullopt;
    if (isSkroutzLinkUrl(url) && segments.size() >= 3 && segments.first() == QLatin1String("s")) {
        static const QRegularExpression pieces(QStringLiteral("-[0-9]+pcs$"),
                                               QRegularExpression::CaseInsensitiveOption);
        // The suffix must go first, because the pieces pattern only matches at the end.
        // "/s/123/some-phone-2pcs.html" gives "some-phone-2pcs", then "some-phone", and finally
        // "some phone".
        QString slug = dropHtmlSuffix(segments.at(2));
        slug.remove(pieces);
        const QString title = humanizeSlug(slug);
        if (title.size() >= 4) return title;
        return std::nullopt;
    }
    const QString last = dropHtmlSuffix(segments.last());
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // Short or purely numeric segments are more likely ids than titles, so "/news/2024" gives
    // nothing. The length is tested again after humanizing because separators can vanish: "a---"
    // has four characters but becomes "a".
    if (last.size() < 4 || digits.match(last).hasMatch()) return std::nullopt;
    const QString title = humanizeSlug(last);
    if (title.size() >= 4) return title;
    return std::nullopt;
}

// Tries the real title, then the URL's words, then the platform's fallback text. A title that only
// repeats the site name is not generic, so without words in the URL it is shown as it stands.
QString linkPreviewDisplayTitle(const LinkPreview& preview) {
    if (linkPreviewHasRealTitle(preview)) return preview.title.trimmed();
    if (auto fromUrl = linkPreviewTitleFromUrl(preview.url)) return *fromUrl;
    if (linkPreviewIsGenericTitle(preview.title, preview.kind)) {
        if (preview.kind == QLatin1String("instagram")) return instagramFallbackTitle(preview.url);
        if (preview.kind == QLatin1String("tiktok")) return tiktokFallbackTitle(preview.url);
    }
    return preview.title.trimmed();
}

std::optional<QString> linkPreviewDisplayImageUrl(const LinkPreview& preview) {
    if (!preview.imageUrl) return std::nullopt;
    const QString image = preview.imageUrl->trimmed();
    if (image.isEmpty()) return std::nullopt;
    if (preview.kind == QLatin1String("tiktok") && linkPreviewIsGenericTiktokImage(image))
        return std::nullopt;
    return image;
}

bool linkPreviewIsGenericTiktokImage(const std::optional<QString>& url) {
    // A missing or blank URL also counts as generic, so callers need no separate check for it.
    const QString u = url.value_or(QString()).trimmed().toLower();
    return u.isEmpty() || u.contains(QLatin1String("tiktok-logo")) ||
           u.contains(QLatin1String("mtact/static/images/tiktok")) ||
           u.contains(QLatin1String("tiktok_web_app_icon")) ||
           u.contains(QLatin1String("/obj/tiktok-web-common"));
}

LinkPreview fallbackLinkPreview(const LinkPreviewTarget& target) {
    LinkPreview preview;
    preview.url = target.url;
    preview.kind = linkPreviewKindName(target.kind);
    preview.siteName = linkPreviewHostLabel(target.url);
    // Words from the path come before the platform texts. For "tiktok.com/@user/video/7301" the
    // last segment is all digits, so the title becomes "@user on TikTok".
    if (auto fromUrl = linkPreviewTitleFromUrl(target.url))
        preview.title = *fromUrl;
    else if (target.kind == LinkPreviewKind::instagram)
        preview.title = instagramFallbackTitle(target.url);
    else if (target.kind == LinkPreviewKind::tiktok)
        preview.title = tiktokFallbackTitle(target.url);
    return preview;
}

std::optional<QString> tiktokAuthorFromUrl(const QString& url) {
    static const QRegularExpression at(QStringLiteral("tiktok\\.com/@([^/?#]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto match = at.match(url);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).trimmed();
}

QString tiktokFallbackTitle(const QString& url) {
    if (auto user = tiktokAuthorFromUrl(url)) return QStringLiteral("@%1 on TikTok").arg(*user);
    return QStringLiteral("TikTok video");
}

QString instagramFallbackTitle(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid()) return QStringLiteral("Instagram post");
    const QString path = parsed.path(QUrl::FullyEncoded).toLower();
    // Without a closing slash this matches both "/reel/" and "/reels/" paths; the path was
    // lower-cased above, so case does not matter.
    if (path.contains(QLatin1String("/reel"))) return QStringLiteral("Instagram Reel");
    if (path.contains(QLatin1String("/tv/"))) return QStringLiteral("Instagram TV");
    if (path.contains(QLatin1String("/p/"))) return QStringLiteral("Instagram Post");
    return QStringLiteral("Instagram post");
}

bool isSkroutzLinkUrl(const QString& url) {
    return linkPreviewHost(url) == QLatin1String(kSkroutzHost);
}

std::optional<LinkPreview> linkPreviewFromResponse(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    try {
        return LinkPreview::fromJson(value.toObject());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
