#pragma once
// Reading a downloaded page: bot-challenge pages, the meta tags that give
// title, description, image and site name, and the video data the
// short-video site embeds as JSON.

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>

struct PageMeta {
    QString description;
    QString image;  // absolute
    QString siteName;
    QString title;

    bool operator==(const PageMeta&) const = default;
};

// A "Just a moment..." title or one of the challenge service's markers.
bool isChallengePage(const QString& html);
// Each field from the first of its tag forms whose first match gives a value
// that is not empty once trimmed, entities decoded. Linear in the page.
PageMeta extractOgMeta(const QString& html, const QString& pageUrl);
QString decodeHtmlEntities(const QString& text);
// `value` made absolute against the page; none when empty or unresolvable.
std::optional<QString> resolveAbsoluteUrl(const QString& pageUrl, const QString& value);

struct TiktokEmbedded {
    std::optional<QString> author;
    std::optional<QString> image;
    std::optional<QString> description;

    bool operator==(const TiktokEmbedded&) const = default;
};
std::optional<TiktokEmbedded> extractTiktokEmbedded(const QString& html);
// \uXXXX first, then \n \r \t \" and \\; other escapes stay.
QString unescapeJsonString(const QString& text);
