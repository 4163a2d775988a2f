#pragma once
// Video and film previews: addresses of the sites, the richness rule that
// picks between several previews of one video, and the lookups on the
// product's server and on the video site's public oEmbed endpoint.

#include "models/previews.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class ApiClient;
class JsonNode;

inline constexpr const char* kYoutubeFallbackTitle = "YouTube video";

// Whether an id has the video pattern's own form: 11 of A-Z a-z 0-9 _ -.
bool isYoutubeVideoId(const QString& id);
// Whether an id has the film pattern's form: "tt" and at least 7 digits, lower case.
bool isImdbTitleId(const QString& id);

QString youtubeUrl(const QString& id);
QString youtubeThumbnailUrl(const QString& id);
QString imdbUrl(const QString& id);

// 2 per count, 1 for a real title, 1 for a thumbnail: 0 to 6.
int youtubeRichness(const YoutubePreview& preview);
bool youtubeHasCounts(const YoutubePreview& preview);
std::optional<YoutubePreview> pickRicherYoutubePreview(const std::optional<YoutubePreview>& a,
                                                       const std::optional<YoutubePreview>& b);
YoutubePreview fallbackYoutubePreview(const QString& id);
std::optional<YoutubePreview> youtubePreviewFromResponse(const JsonNode* value);

// The server's answers; every failure gives none.
QCoro::Task<std::optional<LinkPreview>> lookupLinkPreview(ApiClient* api, QString url,
                                                          QString kind);
QCoro::Task<std::optional<YoutubePreview>> lookupYoutubePreview(ApiClient* api, QString id);
QCoro::Task<std::optional<ImdbPreview>> lookupImdbPreview(ApiClient* api, QString id);
// The video site's oEmbed answer for an id; every failure gives none.
QCoro::Task<std::optional<YoutubePreview>> fetchYoutubeOembed(QString id);
