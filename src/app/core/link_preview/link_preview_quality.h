#pragma once
// Judging a page preview: how rich it is, which of two wins, whether the
// device should fetch the page itself, which title and image are worth
// showing, and the preview a bare URL gives. No function here throws.

#include "core/link_preview/link_preview_targets.h"
#include "models/previews.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// 4 for a display image, 2 for a description, 1 for an author, 2 for a real
// title or a title made from the URL: 0 to 9.
int previewRichness(const LinkPreview& preview);
// b only when strictly richer than a; either when the other is absent.
std::optional<LinkPreview> pickRicherLinkPreview(const std::optional<LinkPreview>& a,
                                                 const std::optional<LinkPreview>& b);
bool linkPreviewNeedsClientFetch(const LinkPreview& preview);
bool linkPreviewHasRealTitle(const LinkPreview& preview);
bool linkPreviewIsGenericTitle(const QString& title, const QString& kind);
std::optional<QString> linkPreviewTitleFromUrl(const QString& url);
QString humanizeSlug(const QString& slug);
QString linkPreviewDisplayTitle(const LinkPreview& preview);
std::optional<QString> linkPreviewDisplayImageUrl(const LinkPreview& preview);
bool linkPreviewIsGenericTiktokImage(const std::optional<QString>& url);
LinkPreview fallbackLinkPreview(const LinkPreviewTarget& target);
std::optional<QString> tiktokAuthorFromUrl(const QString& url);
QString tiktokFallbackTitle(const QString& url);
QString instagramFallbackTitle(const QString& url);
bool isSkroutzLinkUrl(const QString& url);
// A preview from a decoded JSON value: an object parsed as LinkPreview, else none.
std::optional<LinkPreview> linkPreviewFromResponse(const QJsonValue& value);
// The URL's host without "www." for labels; the whole URL when it does not parse.
QString linkPreviewHostLabel(const QString& url);
