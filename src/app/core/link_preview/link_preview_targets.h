#pragma once
// Which links of a message text get a page preview, and of which kind.

#include <QList>
#include <QString>

// The photo site, the short-video site (main host and two short-link hosts)
// and the price-comparison site, lower case without "www.".
inline constexpr const char* kInstagramHost = "instagram.com";
inline constexpr const char* kTiktokHost = "tiktok.com";
inline constexpr const char* kTiktokShortHost = "vm.tiktok.com";
inline constexpr const char* kTiktokShortHost2 = "vt.tiktok.com";
inline constexpr const char* kSkroutzHost = "skroutz.gr";

enum class LinkPreviewKind { link, instagram, tiktok, unknown };

// "link", "instagram", "tiktok" or "unknown": the kind sent to the server and stored.
QString linkPreviewKindName(LinkPreviewKind kind);
// "LinkPreviewKind." followed by the name.
QString linkPreviewKindText(LinkPreviewKind kind);
// A stored preview's kind: "instagram" and "tiktok" are theirs, any other
// string counts as an ordinary page.
LinkPreviewKind linkPreviewKindOfStored(const QString& kind);

struct LinkPreviewTarget {
    QString url;
    LinkPreviewKind kind = LinkPreviewKind::link;

    bool operator==(const LinkPreviewTarget&) const = default;
};

// At most three targets of a text, in order of appearance.
QList<LinkPreviewTarget> extractLinkPreviewTargets(const QString& text);
LinkPreviewKind classifyLinkPreviewUrl(const QString& url);
// Trimmed, trailing punctuation dropped, written back in the URL's normal
// form (lower-case scheme and host); the trimmed text when it does not parse.
QString normalizePreviewUrl(const QString& raw);
// The URL holds a film or video id that the patterns find in the same text.
bool isExcludedRichUrl(const QString& url, const QString& text);
// The URL's host, lower case, without one leading "www."; "" when it does not parse.
QString linkPreviewHost(const QString& url);
