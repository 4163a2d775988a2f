#include "core/link_preview/link_preview_text.h"

// Link recognition in text lands with the preview cards; until then only the
// previews the server stored show, and the text stays whole.

QString stripRichLinks(const QString& text) {
    return text;
}

bool messageTextHasVisibleLinkPreview(const QString&, bool, bool, bool) {
    return false;
}

QList<LinkPreview> visibleStoredLinkPreviews(const Message& message, bool, bool masterSwitch,
                                             bool) {
    return masterSwitch ? message.linkPreviews : QList<LinkPreview>{};
}

bool messageTextHasYoutubeLink(const QString&) {
    return false;
}

bool messageTextHasImdbLink(const QString&) {
    return false;
}
