/*
 * Turns a media menu request into an open action menu: it looks up the facts of the media when
 * there are both media and texts, appends them to the caller's lines, and hands everything to the
 * message action menu.
 */
#include "widgets/media/media_action_menu.h"

QList<MessageMenuTimestampLine> mediaMenuTimestampLines(const QList<MediaInfoLine>& lines,
                                                        const AppLocalizations& texts) {
    QList<MessageMenuTimestampLine> out;
    for (const MediaInfoLine& line : lines)
        out.append({texts.text(*line.label), line.value, line.icon, line.accent});
    return out;
}

QCoro::Task<void> showMediaActionMenu(QPointer<QQuickItem> context,
                                      MediaActionMenuRequest request) {
    QList<MessageMenuTimestampLine> lines = request.timestamps;
    if (request.media && request.texts) {
        request.sources.localeName = request.texts->localeName();
        auto loading = buildMediaMetadataMenuLines(request.sources, request.type, *request.media);
        const QList<MediaInfoLine> facts = co_await std::move(loading);
        lines.append(mediaMenuTimestampLines(facts, *request.texts));
    }
    // The lookup suspends this coroutine, so the item may have been destroyed meanwhile; the
    // QPointer is then null.
    if (!context) co_return;
    auto showing = showMessageActionMenu(
        context.data(), std::move(request.actions), std::move(request.cancelLabel), request.anchor,
        std::move(lines), std::move(request.reactionEmojis), std::move(request.activeReaction),
        std::move(request.onReact));
    co_await std::move(showing);
}
