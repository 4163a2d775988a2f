// The message menu of a bubble: its actions, timestamp lines and reaction bar.
#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/message_text/bubble_menu.h"
#include "core/net/api_client.h"
#include "core/shell/formatting.h"
#include "core/shell/localizations.h"
#include "screens/chat/chat_message_list_model.h"
#include "widgets/media/media_action_menu.h"
#include "widgets/message_text/message_action_menu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>

namespace {

ChatMessageListModel::Action toAction(MessageAction action) {
    using A = ChatMessageListModel::Action;
    switch (action) {
        case MessageAction::reply:
            return A::Reply;
        case MessageAction::forward:
            return A::Forward;
        case MessageAction::select:
            return A::Select;
        case MessageAction::save:
            return A::Save;
        case MessageAction::transcribe:
            return A::Transcribe;
        case MessageAction::translate:
            return A::Translate;
        case MessageAction::edit:
            return A::Edit;
        case MessageAction::remove:
            return A::Delete;
        case MessageAction::retry:
            break;
    }
    return A::Retry;
}

}  // namespace

void ChatMessageListModel::openMenu(QQuickItem* context, const QString& messageId,
                                    QPointF scenePoint) {
    const auto found = messageById(messageId);
    if (!context || !found || found->deleted || found->type == QLatin1String("system")) return;
    const Message message = *found;
    const QString me = m_context.signedInUserId;
    const bool isMine = !me.isEmpty() && message.senderId == me;
    QPointer<ChatMessageListModel> self(this);

    QList<MessageMenuAction> actions;
    for (const BubbleMenuEntry& entry : bubbleMenuEntries(message, isMine)) {
        std::function<void()> onTap;
        if (entry.action) {
            const Action action = toAction(*entry.action);
            onTap = [self, messageId, action] {
                if (self) emit self->actionRequested(self->m_chat->currentId(messageId), action);
            };
        } else {
            const QString raw = message.text.value_or(QString());
            onTap = [raw] { QGuiApplication::clipboard()->setText(raw); };
        }
        actions.append({entry.icon, m_texts.text(*entry.label), entry.colour, std::move(onTap),
                        entry.destructive});
    }

    QList<MessageMenuTimestampLine> lines;
    const QString locale = m_texts.localeName();
    for (const BubbleTimestampLine& line : bubbleMenuTimestamps(message, isMine, me)) {
        const QString time =
            line.at ? formatMessageMenuTimestamp(*line.at, locale) : m_texts.text(*line.missing);
        lines.append({m_texts.text(*line.label), time, QStringLiteral("check_circle_outline"),
                      line.accent, line.pending, line.receiptState});
    }

    QStringList emojis;
    std::function<void(QString)> onReact;
    if (bubbleMenuHasReactionBar(message)) {
        emojis = messageMenuReactionSet();
        onReact = [self, messageId](QString emoji) {
            if (self) self->react(self->m_chat->currentId(messageId), emoji);
        };
    }
    // A picture's or a video's facts follow the timestamp lines.
    MediaActionMenuRequest request;
    request.actions = std::move(actions);
    request.cancelLabel = m_texts.text(BubbleMenuTexts::cancel);
    request.anchor = scenePoint;
    request.timestamps = std::move(lines);
    request.type = message.type;
    request.media = message.media;
    request.sources.api = &m_container.read(apiProvider);
    request.sources.clock = &m_container.read(clockProvider).clock();
    request.texts = m_container.read(appLocalizationsProvider).state();
    request.reactionEmojis = std::move(emojis);
    request.activeReaction = activeReactionOf(message, me);
    request.onReact = std::move(onReact);
    fireAndForget(showMediaActionMenu(context, std::move(request)), QStringLiteral("message menu"));
}
