#pragma once
// What the bubble asks of link previews: which links of a text become cards,
// the text left once they are taken out, and which stored previews show
// under the current switches.

#include "models/message.h"

#include <QList>
#include <QString>

// The text without the links that are shown as cards.
QString stripRichLinks(const QString& text);
// Whether a link of the text gets a card under the switches.
bool messageTextHasVisibleLinkPreview(const QString& text, bool instagramSwitch, bool masterSwitch,
                                      bool tiktokSwitch);
// The message's stored page previews that the switches let through.
QList<LinkPreview> visibleStoredLinkPreviews(const Message& message, bool instagramSwitch,
                                             bool masterSwitch, bool tiktokSwitch);
bool messageTextHasYoutubeLink(const QString& text);
bool messageTextHasImdbLink(const QString& text);
