// The chat screen's way to one of its messages: the jump (paging, the
// list's reveal, the highlight), the reply preview of a quote, the search
// page whose hit is jumped to, and the back request.
#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/chat/contact_prefs.h"
#include "core/message_text/chat_media_thumbnail_layout.h"
#include "core/people/users_notifier.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/chat_screen_texts.h"

#include <QLoggingCategory>

// Category under which pageUntilLoaded reports a paging error, which the user sees just as a
// toast.
Q_LOGGING_CATEGORY(lcChatJump, "quillo.chat.jump")

namespace {
// Pause in milliseconds between two looks at loadingMore in waitLoadingMore.
constexpr int kLoadingPollMs = 16;

// Returns a copy, so the result stays usable after the controller's list changes. An id that is
// not loaded gives no value.
std::optional<Message> findMessage(const QList<Message>& messages, const QString& id) {
    for (const Message& m : messages)
        if (m.id == id) return m;
    return std::nullopt;
}

// Pages older history until `messageId` is loaded: at most `maxPages`
// pages, each after the previous one has finished, and no further once a
// page adds nothing or the server has no more. True when it is loaded.
QCoro::Task<void> waitLoadingMore(QPointer<ChatScreenModel> screen, FamilyRef<ChatController> chat,
                                  Clock* clock) {
    // Also ends when the screen is destroyed, so callers check the screen themselves before going
    // on.
    while (screen && chat->state().loadingMore) {
        auto waiting = sleepFor(*clock, kLoadingPollMs);
        co_await std::move(waiting);
    }
}

// Rereads the chat state on each pass and stops early once another page can't help. A false result
// covers a missing message, a destroyed screen and a failed load alike.
QCoro::Task<bool> pageUntilLoaded(QPointer<ChatScreenModel> screen, FamilyRef<ChatController> chat,
                                  Clock* clock, QString messageId, int maxPages) {
    try {
        for (int pass = 0; pass < maxPages; ++pass) {
            // A copy from before the load; its size is compared with the list afterwards.
            const ChatState state = chat->state();
            if (findMessage(state.messages, messageId) || !state.hasMore) break;
            // Another caller may have a page under way, so that one settles before this pass asks
            // for its own.
            auto settling = waitLoadingMore(screen, chat, clock);
            co_await std::move(settling);
            // The screen can be destroyed during any suspension, hence a check after each wait.
            if (!screen) co_return false;
            auto loading = chat->loadMore();
            co_await std::move(loading);
            auto settled = waitLoadingMore(screen, chat, clock);
            co_await std::move(settled);
            if (!screen) co_return false;
            const ChatState after = chat->state();
            // With 40 messages before and 40 after, the page brought nothing, and further passes
            // would repeat the same request up to maxPages.
            if (after.messages.size() == state.messages.size() &&
                !findMessage(after.messages, messageId))
                break;
        }
    } catch (const std::exception& e) {
        // The exception becomes a plain false, so the jump still reaches pagedForJump and gets
        // closed there.
        qCWarning(lcChatJump) << "ChatScreen jump paging failed:" << e.what();
        co_return false;
    }
    // Looks again instead of tracking the loop's exit, which also covers a target that arrived
    // with the last permitted page.
    co_return findMessage(chat->state().messages, messageId).has_value();
}

QString iconForType(const QString& type) {
    if (type == QLatin1String("voice")) return QStringLiteral("mic");
    if (type == QLatin1String("location")) return QStringLiteral("place");
    if (type == QLatin1String("contact")) return QStringLiteral("person");
    if (type == QLatin1String("file") || type == QLatin1String("document"))
        return QStringLiteral("insert_drive_file");
    if (type == QLatin1String("video")) return QStringLiteral("videocam");
    if (type == QLatin1String("image")) return QStringLiteral("image");
    return QStringLiteral("chat_bubble_outline");
}

// Returns a reference to a constant in ChatScreenTexts, so nothing is copied. Voice, image, video
// and other types share the unknownSender pair, whose text reads "message".
const TextPair& labelForType(const QString& type) {
    if (type == QLatin1String("location")) return ChatScreenTexts::location;
    if (type == QLatin1String("file") || type == QLatin1String("document"))
        return ChatScreenTexts::file;
    return ChatScreenTexts::unknownSender;
}
}  // namespace

// Leaving selection mode uses up the back request; the composer is asked when no selection is
// active.
bool ChatScreenModel::handleBack() {
    if (m_actions && m_actions->selectionMode()) {
        m_actions->exitSelection();
        return true;
    }
    return m_composer->handleSystemBack();
}

void ChatScreenModel::jumpFailedToast() {
    m_container.read(appToastProvider)
        .show(m_container.read(appLocalizationsProvider).text(ChatScreenTexts::originalNotFound));
}

// Starts a jump that runs on through pagedForJump and revealAnswered until endJump. One jump runs
// at a time: a request made meanwhile is dropped, not queued.
void ChatScreenModel::scrollToMessage(const QString& messageId) {
    if (m_jumpInProgress || !m_chat || messageId.isEmpty()) return;
    // Hidden messages are refused before paging, with their own text, since loading more history
    // would not bring them into view.
    if (m_container.read(contactPrefsProvider)
            .hiddenMessageIds(m_conversationId)
            .contains(messageId)) {
        m_container.read(appToastProvider)
            .show(m_container.read(appLocalizationsProvider).text(ChatScreenTexts::messageHidden));
        return;
    }
    // Flag and target are set before the signal and the paging task: listeners read the flag, and
    // pagedForJump drops a result that doesn't match the target. The task can finish without
    // suspending when the message is already loaded.
    m_jumpInProgress = true;
    m_jumpTarget = messageId;
    emit jumpChanged();
    Clock* clock = &m_container.read(clockProvider).clock();
    QCoro::connect(
        pageUntilLoaded(QPointer<ChatScreenModel>(this), m_chat, clock, messageId, kJumpMaxPages),
        this, [this, messageId](bool loaded) { pagedForJump(messageId, loaded); });
}

void ChatScreenModel::takePendingSharedMediaAction() {
    const SharedMediaAction action = m_pendingMediaAction ? m_pendingMediaAction->state() : nullptr;
    if (!action) return;
    // Cleared before it is acted on, and also when it is no reply, so the same action is not taken
    // twice.
    m_container.read(pendingSharedMediaActionsProvider).clear(m_conversationId);
    if (!action->reply) return;
    const QString messageId = action->messageId;
    afterFrame([this, messageId] { handleSharedMediaAction(messageId); });
}

// Jumps to the message and then asks for a reply to it. The reply waits for the jump to end
// because paging may first have to load the message.
void ChatScreenModel::handleSharedMediaAction(const QString& messageId) {
    scrollToMessage(messageId);
    const auto reply = [this, messageId] {
        // Looked up when the reply runs, not when it is created, so messages paged in by the jump
        // are found.
        const auto found = m_chat ? findMessage(m_chat->state().messages, messageId) : std::nullopt;
        if (!found || found->deleted) {
            jumpFailedToast();
            return;
        }
        emit replyRequested(messageId);
    };
    // No jump is running when scrollToMessage refused the request, for example for a hidden
    // message, so no jumpChanged would come to trigger the reply.
    if (!m_jumpInProgress) {
        reply();
        return;
    }
    // The handle is known only after connect returns, so the lambda shares it through a pointer
    // and can then disconnect itself.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &ChatScreenModel::jumpChanged, this, [this, connection, reply] {
        // jumpChanged is emitted at the start and at the end of a jump; the end is the one that
        // counts here.
        if (m_jumpInProgress) return;
        disconnect(*connection);
        reply();
    });
}

// Second stage of a jump: turns the loaded message into a list row and asks the view to reveal it.
// A result for a jump that has ended or has another target is ignored.
void ChatScreenModel::pagedForJump(const QString& messageId, bool loaded) {
    if (!m_jumpInProgress || messageId != m_jumpTarget) return;
    // Flushed before the index lookup, since paging may just have added messages to the chat.
    if (m_list) m_list->flush();
    // One value, -1, stands for failed paging, a missing list and a message without a row.
    const int row = loaded && m_list ? m_list->listIndexOf(messageId) : -1;
    // Without a laid-out list there is nothing to scroll.
    if (row < 0 || !m_hasScrollPosition) {
        jumpFailedToast();
        endJump();
        return;
    }
    // Started before the signal: a view that answers at once calls revealAnswered, which stops the
    // timer. Started afterwards, it would keep running past the end of the jump.
    m_revealTimer->start(kRevealWaitMs);
    emit revealRequested(row, messageId);
}

// Last stage: the view reports whether the row came into view. Late answers and those for another
// message are dropped.
void ChatScreenModel::revealAnswered(const QString& messageId, bool shown) {
    if (!m_jumpInProgress || messageId != m_jumpTarget) return;
    m_revealTimer->stop();
    if (shown)
        highlight(messageId);
    else
        jumpFailedToast();
    endJump();
}

// Can be called again without harm, as the signal goes out only if a jump was running. The flag
// falls before the signal because listeners test it.
void ChatScreenModel::endJump() {
    m_revealTimer->stop();
    m_jumpTarget.clear();
    if (!m_jumpInProgress) return;
    m_jumpInProgress = false;
    emit jumpChanged();
}

void ChatScreenModel::highlight(const QString& messageId) {
    m_highlightedId = messageId;
    // One timer: a later highlight restarts it, so an earlier one never
    // cuts it short.
    m_highlightTimer->start(kHighlightMs);
    updateRowInputs();
    emit highlightChanged();
}

void ChatScreenModel::onQuoteTap(const QString& quotedId, bool longPress) {
    if (longPress)
        showReplyPreview(quotedId);
    else
        scrollToMessage(quotedId);
}

// The preview needs the message's content, so a quote of a message that isn't loaded turns into a
// jump, which can page for it.
void ChatScreenModel::showReplyPreview(const QString& messageId) {
    if (!m_chat) return;
    const auto message = findMessage(m_chat->state().messages, messageId);
    if (!message) {
        scrollToMessage(messageId);
        return;
    }
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const auto sender =
        lookupAppUser(m_container.read(usersProvider).state().value, message->senderId);
    QString thumb;
    if (replyTypeHasThumb(message->type))
        thumb = replyThumbUrlForMessage(*message).value_or(QString());
    // Missing text or thumbnail becomes an empty string, so the keys are the same for every
    // message. An empty map means that no preview is open.
    m_replyPreview = {
        {QStringLiteral("messageId"), messageId},
        {QStringLiteral("sender"),
         sender ? sender->displayName : l10n.text(ChatScreenTexts::unknownSender)},
        {QStringLiteral("text"), message->text.value_or(QString()).trimmed()},
        {QStringLiteral("thumbUrl"), thumb},
        {QStringLiteral("type"), message->type},
        {QStringLiteral("icon"), iconForType(message->type)},
        {QStringLiteral("label"), l10n.text(labelForType(message->type))},
    };
    emit replyPreviewChanged();
}

void ChatScreenModel::closeReplyPreview() {
    if (m_replyPreview.isEmpty()) return;
    m_replyPreview.clear();
    emit replyPreviewChanged();
}

void ChatScreenModel::goToPreviewedMessage() {
    // Read before closing, which clears the map. Without an open preview the id is empty and
    // scrollToMessage ignores it.
    const QString id = m_replyPreview.value(QStringLiteral("messageId")).toString();
    closeReplyPreview();
    scrollToMessage(id);
}

void ChatScreenModel::openSearch() {
    auto& navigator = m_container.read(appNavigatorProvider);
    QCoro::connect(
        navigator.pushAppPage(AppPage{QStringLiteral("ChatSearchScreen"),
                                      {{QStringLiteral("conversationId"), m_conversationId}}}),
        this, [this](const QVariant& picked) {
            // The picked value is the message id that ChatSearchModel::pick hands to pop; an empty
            // one starts no jump.
            const QString id = picked.toString();
            if (!id.isEmpty()) scrollToMessage(id);
        });
}

QString ChatScreenModel::goToMessageText() const {
    return m_container.read(appLocalizationsProvider).text(ChatScreenTexts::goToMessage);
}
