#pragma once
// What the message bubble asks of the preview groups: whether a text gets
// page, video or film previews, which stored page previews are visible under
// the three switches, and the text to show once previewed links are removed.

#include "core/link_preview/link_preview_targets.h"
#include "models/message.h"
#include "models/previews.h"

#include <QList>
#include <QString>

// Film links, then video links, then the links the page previews show.
QString stripRichLinks(const QString& text);
// Without the links the page previews show; runs of white space made one space.
QString stripLinkPreviewUrls(const QString& text);
bool messageTextHasVisibleLinkPreview(const QString& text, bool instagramSwitch, bool masterSwitch,
                                      bool tiktokSwitch);
QList<LinkPreview> visibleStoredLinkPreviews(const Message& message, bool instagramSwitch,
                                             bool masterSwitch, bool tiktokSwitch);
bool linkPreviewVisibleForStored(const LinkPreview& preview, bool instagramSwitch,
                                 bool masterSwitch, bool tiktokSwitch);
// The one visibility rule of a kind under the switches.
bool linkPreviewKindVisible(LinkPreviewKind kind, bool instagramSwitch, bool masterSwitch,
                            bool tiktokSwitch);
bool messageTextHasYoutubeLink(const QString& text);
bool messageTextHasImdbLink(const QString& text);
