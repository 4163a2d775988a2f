#pragma once
// Links in message text that belong to the video and film previews rather
// than to the page previews: the two patterns, the ids they find, and the
// message text without those links.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The hosts these previews know, lower case.
inline constexpr const char* kYoutubeHost = "youtube.com";
inline constexpr const char* kYoutubeShortHost = "youtu.be";
inline constexpr const char* kYoutubeThumbnailHost = "i.ytimg.com";
inline constexpr const char* kImdbHost = "imdb.com";

// Characters that end a link: every Unicode white space, as in message text.
QString linkWhitespaceClass();

// A watch, embed, shorts or live link of the main host (with or without
// "www.") or a short link, then the 11-character id (captured), then the rest
// of the link up to the next white space. Case-insensitive.
const QRegularExpression& youtubeLinkPattern();
// Video ids in order of first appearance, each once, in their own case.
QStringList extractYoutubeIds(const QString& text);
// Without its video links, runs of white space made one space, trimmed.
QString stripYoutubeLinks(const QString& text);

// A title page of the film site (with or without "www."): "tt" and at least
// seven digits (captured), then the rest of the link. Case-insensitive.
const QRegularExpression& imdbLinkPattern();
// Title ids in lower case, in order of first appearance, each once.
QStringList extractImdbIds(const QString& text);
QString stripImdbLinks(const QString& text);

// Runs of two or more white-space characters become one space; trimmed.
QString collapseWhitespace(const QString& text);
