#pragma once
// The action menu of a picture or a video (a bubble's, a shared-media cell's):
// the caller's timestamp lines followed by the media facts, which are looked
// up first within their budget, so the menu opens at most about a second
// after the press.

#include "l10n/app_localizations.h"
#include "models/message_parts.h"
#include "services/media/media_metadata_menu.h"
#include "widgets/message_text/message_action_menu.h"

#include <QPointer>
#include <QQuickItem>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

struct MediaActionMenuRequest {
    QList<MessageMenuAction> actions;
    QString cancelLabel;
    QPointF anchor;  // the press, in window coordinates
    QList<MessageMenuTimestampLine> timestamps;
    // The facts of this media are appended when it is a picture or a video.
    QString type;
    std::optional<MediaInfo> media;
    MediaMetadataSources sources;
    LocalizationsPtr texts;
    QStringList reactionEmojis;
    QString activeReaction;
    std::function<void(QString)> onReact;
};

// The facts as menu lines in the given language.
QList<MessageMenuTimestampLine> mediaMenuTimestampLines(const QList<MediaInfoLine>& lines,
                                                        const AppLocalizations& texts);

// Opens nothing when `context` is gone by the time the facts are in.
QCoro::Task<void> showMediaActionMenu(QPointer<QQuickItem> context, MediaActionMenuRequest request);
