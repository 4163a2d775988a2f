/*
 * Turns a message text into the short list of links that get a page preview.
 * extractLinkPreviewTargets drives the work: a matched URL is normalized, compared with the links
 * already taken and with the film and video ids of the same text, then classified by host and
 * path. The remaining functions translate kinds to and from their names and reduce a URL to its
 * host. Nothing here touches the network.
 */
#include "core/link_preview/link_preview_targets.h"

#include "core/link_preview/video_link_patterns.h"
#include "core/message_text/link_text.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

QString linkPreviewKindName(LinkPreviewKind kind) {
    switch (kind) {
        case LinkPreviewKind::link:
            return QStringLiteral("link");
        case LinkPreviewKind::instagram:
            return QStringLiteral("instagram");
        case LinkPreviewKind::tiktok:
            return QStringLiteral("tiktok");
        case LinkPreviewKind::unknown:
            break;
    }
    return QStringLiteral("unknown");
}

QString linkPreviewKindText(LinkPreviewKind kind) {
    return QStringLiteral("LinkPreviewKind.") + linkPreviewKindName(kind);
}

LinkPreviewKind linkPreviewKindOfStored(const QString& kind) {
    if (kind == QLatin1String("instagram")) return LinkPreviewKind::instagram;
    if (kind == QLatin1String("tiktok")) return LinkPreviewKind::tiktok;
    return LinkPreviewKind::link;
}

QString linkPreviewHost(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid()) return QString();
    QString host = parsed.host().toLower();
    if (host.startsWith(QLatin1String("www."))) host = host.mid(4);
    return host;
}

QString normalizePreviewUrl(const QString& raw) {
    const QString trimmed = trimTrailingUrlPunctuation(raw.trimmed());
    QUrl parsed(trimmed, QUrl::StrictMode);
    // "Example.com/a" parses as a bare path without a scheme, so it is parsed again with https in
    // front; only then is there a host to lower-case and classify.
    if (parsed.isValid() && parsed.scheme().isEmpty())
        parsed = QUrl(QStringLiteral("https://") + trimmed, QUrl::StrictMode);
    if (!parsed.isValid()) return trimmed;
    return parsed.toString(QUrl::FullyEncoded);
}

bool isExcludedRichUrl(const QString& url, const QString& text) {
    const QString lower = url.toLower();
    // The ids come from the whole text, so a link to another site that carries the same id is
    // excluded too. Video ids are case-sensitive, hence the second loop searches the URL as it
    // stands.
    for (const QString& id : extractImdbIds(text))
        if (lower.contains(id)) return true;
    for (const QString& id : extractYoutubeIds(text))
        if (url.contains(id)) return true;
    return false;
}

LinkPreviewKind classifyLinkPreviewUrl(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid()) return LinkPreviewKind::unknown;
    QString host = parsed.host().toLower();
    if (host.startsWith(QLatin1String("www."))) host = host.mid(4);
    if (host == QLatin1String(kInstagramHost)) {
        // Only posts qualify: "/p/abc" or "/Reel/abc" matches, while a profile path such as
        // "/some.user/" gives unknown and so no preview.
        static const QRegularExpression post(QStringLiteral("^/(p|reel|reels|tv)/"),
                                             QRegularExpression::CaseInsensitiveOption);
        return post.match(parsed.path(QUrl::FullyEncoded)).hasMatch() ? LinkPreviewKind::instagram
                                                                      : LinkPreviewKind::unknown;
    }
    if (host == QLatin1String(kTiktokHost) || host == QLatin1String(kTiktokShortHost) ||
        host == QLatin1String(kTiktokShortHost2))
        return LinkPreviewKind::tiktok;
    return LinkPreviewKind::link;
}

QList<LinkPreviewTarget> extractLinkPreviewTargets(const QString& text) {
    QList<LinkPreviewTarget> targets;
    if (text.isEmpty()) return targets;
    QSet<QString> accepted;
    auto it = urlInTextPattern().globalMatch(text);
    // The limit counts accepted targets, not matches: a repeated or excluded link uses up none of
    // the three places.
    while (it.hasNext() && targets.size() < 3) {
        const QString url = normalizePreviewUrl(it.next().captured(0));
        // Comparing normalized forms makes two spellings of one link, differing only in the case
        // of the host, count once.
        if (accepted.contains(url)) continue;
        if (isExcludedRichUrl(url, text)) continue;
        const LinkPreviewKind kind = classifyLinkPreviewUrl(url);
        if (kind == LinkPreviewKind::unknown) continue;
        accepted.insert(url);
        targets.append({url, kind});
    }
    return targets;
}
