#pragma once
// When the server's preview of a link is poor the device fetches the page
// itself: ordinary pages, photo-site posts and short-video-site videos, each
// with its own order of user agents and its fallback. No fetcher here
// throws; they talk to outside sites only, through OutsideWebClient.

#include "core/link_preview/link_preview_targets.h"
#include "core/link_preview/page_meta.h"
#include "models/previews.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

inline constexpr const char* kMessengerAgent = "WhatsApp/2";
inline constexpr const char* kCrawlerAgent =
    "facebookexternalhit/1.1 (+http://www.facebook.com/externalhit_uatext.php)";
inline constexpr const char* kPageAccept =
    "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
inline constexpr const char* kDefaultAcceptLanguage = "en-US,en;q=0.9";
inline constexpr const char* kSkroutzAcceptLanguage = "el-GR,el;q=0.9,en;q=0.8";
// Home pages sent as Referer (oEmbed and images of the social sites).
inline constexpr const char* kInstagramHome = "https://www.instagram.com/";
inline constexpr const char* kTiktokHome = "https://www.tiktok.com/";
inline constexpr const char* kTiktokOembedUrl = "https://www.tiktok.com/oembed";

// The page's text (UTF-8, malformed sequences replaced, at most the client's
// byte limit) for a status of 200 to 399; none for other statuses below 500.
// Throws OutsideFetchError for refused addresses, network failures and
// time-outs, and for statuses of 500 and above.
QCoro::Task<std::optional<QString>> fetchPageHtml(QString url, QString userAgent,
                                                  std::optional<QString> acceptLanguage);

QCoro::Task<std::optional<LinkPreview>> fetchLinkPreviewOnDevice(LinkPreviewTarget target);
QCoro::Task<std::optional<LinkPreview>> fetchGenericLinkPreviewOnDevice(QString url);
QCoro::Task<LinkPreview> fetchInstagramPreviewOnDevice(QString url);
QCoro::Task<LinkPreview> fetchTiktokPreviewOnDevice(QString url);
QCoro::Task<std::optional<LinkPreview>> fetchTiktokOembed(QString url);

LinkPreview genericLinkFromOg(const QString& url, const PageMeta& meta);
LinkPreview instagramFromOg(const QString& url, const PageMeta& meta);
QString instagramTitleFromOg(const QString& title, const QString& description, const QString& url);
std::optional<QString> authorFromInstagramDescription(const QString& description);
LinkPreview tiktokPreviewFromFields(const std::optional<QString>& author,
                                    const std::optional<QString>& image,
                                    const std::optional<QString>& title, const QString& url);
