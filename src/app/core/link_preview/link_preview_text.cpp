#include "core/link_preview/link_preview_text.h"

#include "core/link_preview/video_link_patterns.h"
#include "core/message_text/link_text.h"

bool linkPreviewKindVisible(LinkPreviewKind kind, bool instagramSwitch, bool masterSwitch,
                            bool tiktokSwitch) {
    switch (kind) {
        case LinkPreviewKind::link:
            return masterSwitch;
        case LinkPreviewKind::instagram:
            return masterSwitch && instagramSwitch;
        case LinkPreviewKind::tiktok:
            return masterSwitch && tiktokSwitch;
        case LinkPreviewKind::unknown:
            break;
    }
    return false;
}

bool linkPreviewVisibleForStored(const LinkPreview& preview, bool instagramSwitch,
                                 bool masterSwitch, bool tiktokSwitch) {
    return linkPreviewKindVisible(linkPreviewKindOfStored(preview.kind), instagramSwitch,
                                  masterSwitch, tiktokSwitch);
}

QList<LinkPreview> visibleStoredLinkPreviews(const Message& message, bool instagramSwitch,
                                             bool masterSwitch, bool tiktokSwitch) {
    QList<LinkPreview> visible;
    for (const LinkPreview& preview : message.linkPreviews)
        if (linkPreviewVisibleForStored(preview, instagramSwitch, masterSwitch, tiktokSwitch))
            visible.append(preview);
    return visible;
}

bool messageTextHasVisibleLinkPreview(const QString& text, bool instagramSwitch, bool masterSwitch,
                                      bool tiktokSwitch) {
    if (!masterSwitch) return false;
    for (const LinkPreviewTarget& target : extractLinkPreviewTargets(text))
        if (linkPreviewKindVisible(target.kind, instagramSwitch, masterSwitch, tiktokSwitch))
            return true;
    return false;
}

QString stripLinkPreviewUrls(const QString& text) {
    if (text.isEmpty()) return QString();
    QString out = text;
    for (const LinkPreviewTarget& target : extractLinkPreviewTargets(text)) out.remove(target.url);
    auto it = urlInTextPattern().globalMatch(text);
    while (it.hasNext()) {
        const QString raw = it.next().captured(0);
        const QString url = normalizePreviewUrl(raw);
        if (isExcludedRichUrl(url, text)) continue;
        if (classifyLinkPreviewUrl(url) == LinkPreviewKind::unknown) continue;
        out.remove(raw);
    }
    return collapseWhitespace(out);
}

QString stripRichLinks(const QString& text) {
    return stripLinkPreviewUrls(stripYoutubeLinks(stripImdbLinks(text)));
}

bool messageTextHasYoutubeLink(const QString& text) {
    return !extractYoutubeIds(text).isEmpty();
}

bool messageTextHasImdbLink(const QString& text) {
    return !extractImdbIds(text).isEmpty();
}
