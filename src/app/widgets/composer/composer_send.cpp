// What the composer's text does when it leaves: a send or an edit through the
// chat controller, the typing notices, the draft and the send diagnostics;
// and the reply and edit banners that shape it.
#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/db/local_db.h"
#include "core/diagnostics/composer_send_debug_log.h"
#include "core/emoji/emoji_catalog.h"
#include "core/emoji/sticker_history.h"
#include "core/message_text/chat_media_thumbnail_layout.h"
#include "core/message_text/message_spans.h"
#include "core/net/api_errors.h"
#include "core/net/network_link.h"
#include "core/net/socket_service.h"
#include "core/people/users_notifier.h"
#include "core/session/offline.h"
#include "core/session/session.h"
#include "core/shell/toasts.h"
#include "e2e/e2e_service.h"
#include "services/notifications/notification_texts.h"
#include "widgets/composer/composer_model.h"
#include "widgets/composer/composer_texts.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>

namespace {

// What the send or edit raised, or nothing.
struct ActionOutcome {
    std::exception_ptr error;
};

// The exception comes back as a value, so one handler runs for success and failure alike and can
// always end the sending state. The parameters are taken by value because they must live in the
// coroutine's frame after the caller has returned.
QCoro::Task<ActionOutcome> runAction(FamilyRef<ChatController> chat, bool edit, QJsonObject payload,
                                     QString editId, QString text) {
    try {
        if (edit) {
            auto editing = chat->edit(std::move(editId), std::move(text));
            co_await std::move(editing);
        } else {
            auto sending = chat->send(std::move(payload));
            co_await std::move(sending);
        }
    } catch (...) {
        co_return ActionOutcome{std::current_exception()};
    }
    co_return ActionOutcome{};
}

// Rethrowing is the way to reach the message inside an exception_ptr. The pointer must not be
// null, so callers test for an error first.
QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

// ---- typing ----

void ComposerModel::onTextChanged(const QString& text) {
    // The first non-empty text sends one typing notice, and later changes only start the timer
    // again. With changes at 0, 1000 and 2000 ms, one notice goes out and the timer is due at 5000
    // ms. An empty text never sends the first notice but still starts the timer.
    if (m_conversationId.isEmpty()) return;
    if (!m_typingSent && !text.isEmpty()) {
        m_container.read(socketProvider).emitTyping(m_conversationId, true);
        m_typingSent = true;
    }
    m_typingTimer->start(kTypingStopMs);
}

// Sends the closing notice only if an opening one went out, so repeated calls do no harm. It uses
// the current conversation id, so it has to run before that id changes.
void ComposerModel::stopTyping() {
    if (!m_typingSent) return;
    m_container.read(socketProvider).emitTyping(m_conversationId, false);
    m_typingSent = false;
}

// ---- drafts ----

void ComposerModel::scheduleDraftSave() {
    if (m_conversationId.isEmpty()) return;
    m_draftTimer->start(kDraftSaveMs);
}

// While an edit runs, the field holds the edited message, not a draft: what
// was there before the edit stays the draft.
QString ComposerModel::draftText() const {
    // Placeholders exist only for the field; the draft is stored with the full emoji tokens.
    return EmojiCatalog::expandComposerPlaceholders(m_editing ? m_textBeforeEdit.value_or(QString())
                                                              : m_value.text);
}

void ComposerModel::saveDraftNow() {
    // This save already covers whatever the pending timer would have written.
    m_draftTimer->stop();
    const std::optional<QString> replyId = m_editing ? std::nullopt : replyToId();
    // The lambda captures nothing and gets everything as arguments: a coroutine keeps its
    // parameters, while captures would be gone with the temporary lambda. The task may therefore
    // outlive the model, but the database must outlive the task.
    fireAndForget(
        [](LocalDb* db, QString id, std::optional<QString> reply,
           QString text) -> QCoro::Task<void> {
            auto saving =
                db->saveDraft(std::move(id), std::nullopt, std::move(reply), std::move(text));
            co_await std::move(saving);
        }(&m_container.read(localDbProvider), m_conversationId, replyId, draftText()),
        QStringLiteral("Composer draft save"));
}

void ComposerModel::restoreDraft() {
    if (m_editing) return;
    auto loading = m_container.read(localDbProvider).loadDraft(m_conversationId);
    // The draft arrives later, so the handler checks the state again instead of relying on what
    // held when loading began. The copied flag tells it whether the conversation it was loaded for
    // is still the current one.
    QCoro::connect(std::move(loading), this,
                   [this, alive = m_alive](const std::optional<LocalDraft>& draft) {
                       // A draft that carries an edit's id holds the edited
                       // message's text: sent as new it would be a duplicate.
                       if (!*alive || !draft || draft->editingId || m_editing) return;
                       // Text the user typed while the draft was loading wins over the draft.
                       if (!m_value.text.isEmpty() || draft->text.isEmpty()) return;
                       const QString text = EmojiCatalog::expandComposerPlaceholders(draft->text);
                       setValue(ComposerTextValue::caretAt(text, int(text.size())));
                   });
}

// ---- reply and edit ----

std::optional<Message> ComposerModel::messageById(const QString& id) const {
    // Searches only the messages the chat controller holds at the moment; for any other id
    // startReply and startEdit do nothing. The result is a copy, so a banner keeps its message
    // even when the list changes.
    if (!m_chat) return std::nullopt;
    for (const Message& m : m_chat->state().messages)
        if (m.id == id) return m;
    return std::nullopt;
}

std::optional<QString> ComposerModel::replyToId() const {
    return m_replyTo ? std::optional(m_replyTo->id) : std::nullopt;
}
std::optional<QString> ComposerModel::editingId() const {
    return m_editing ? std::optional(m_editing->id) : std::nullopt;
}

void ComposerModel::startReply(const QString& messageId) {
    const auto message = messageById(messageId);
    if (!message) return;
    // Reply and edit are never active together. Leaving the edit first puts the text from before
    // it back into the field, and that text becomes the start of the reply.
    if (m_editing) leaveEdit(false);
    m_replyTo = message;
    emit bannerChanged();
    // The reply id is saved with the draft, so a new reply target needs a save even when the text
    // is unchanged.
    scheduleDraftSave();
    emit focusRequested();
}

void ComposerModel::startEdit(const QString& messageId) {
    const auto message = messageById(messageId);
    if (!message) return;
    m_replyTo.reset();
    // Moving from one edit straight to another keeps the first stored text. With "abc" in the
    // field, editing message A and then B still brings back "abc", not A's text.
    if (!m_editing) m_textBeforeEdit = m_value.text;
    // Set before the field changes, so that a draft save from here on takes the stored text and
    // not the edited message's.
    m_editing = message;
    emit bannerChanged();
    const QString text =
        EmojiCatalog::expandComposerPlaceholders(message->text.value_or(QString()));
    setValue(ComposerTextValue::caretAt(text, int(text.size())));
    emit focusRequested();
}

void ComposerModel::cancelReply() {
    if (!m_replyTo) return;
    m_replyTo.reset();
    emit bannerChanged();
    scheduleDraftSave();
}

void ComposerModel::cancelEdit() {
    if (m_editing) leaveEdit(false);
}

// The field gets back what it held before the edit began; after a confirmed
// edit only when the user has not typed anything meanwhile.
void ComposerModel::leaveEdit(bool onlyIntoEmptyField) {
    // Copied out before the reset below. The edit has to be over before the field is filled,
    // because draftText() reads the field again only once m_editing is empty.
    const QString before = m_textBeforeEdit.value_or(QString());
    m_editing.reset();
    m_textBeforeEdit.reset();
    emit bannerChanged();
    if (!onlyIntoEmptyField || m_value.text.isEmpty())
        setValue(ComposerTextValue::caretAt(before, int(before.size())));
    scheduleDraftSave();
}

QString ComposerModel::editTitle() const {
    return tr(ComposerTexts::editingMessage);
}

QString ComposerModel::editText() const {
    return m_editing ? m_editing->text.value_or(QString()) : QString();
}

QString ComposerModel::replyTitle() const {
    if (!m_replyTo) return {};
    // The name is looked up on each read. With no user list or an unknown sender, the title falls
    // back to a general word: "Replying to message".
    const auto& users = m_container.read(usersProvider).state().value;
    const auto sender = lookupAppUser(users, m_replyTo->senderId);
    return tr(ComposerTexts::replyingTo)
        .arg(sender ? sender->displayName : tr(ComposerTexts::replySenderUnknown));
}

QString ComposerModel::replyText() const {
    if (!m_replyTo) return {};
    const Message& m = *m_replyTo;
    const QString text = m.text.value_or(QString()).trimmed();
    // A caption wins over the word for the kind. Text made only of spaces counts as none, so a
    // picture with such a caption shows the word for a photo.
    if (!text.isEmpty()) return text;
    const QString& type = m.type;
    if (type == QLatin1String("image")) return tr(NotificationTexts::photo);
    if (type == QLatin1String("video")) return tr(NotificationTexts::video);
    if (type == QLatin1String("audio")) return tr(NotificationTexts::voiceMessage);
    if (type == QLatin1String("file")) {
        const QString name = m.media ? m.media->name.value_or(QString()) : QString();
        return name.isEmpty() ? tr(NotificationTexts::file) : name;
    }
    if (type == QLatin1String("location")) return tr(NotificationTexts::location);
    if (type == QLatin1String("contact")) {
        const QString name = m.contact ? m.contact->name : QString();
        return name.isEmpty() ? tr(NotificationTexts::contact) : name;
    }
    if (type == QLatin1String("sticker")) return tr(NotificationTexts::sticker);
    if (type == QLatin1String("emoji")) return tr(NotificationTexts::emoji);
    // A kind not listed above shows its raw type name, so the banner is not left blank.
    return type;
}

// Emoji tokens or formatting are drawn; anything else stays plain text.
bool ComposerModel::replyRich() const {
    return m_replyTo && inlineEmojiPreviewCanRenderRich(replyText());
}

// Only an emoji of our own catalog: the ids come from the message, and a
// path is never made of what another client wrote.
QString ComposerModel::replyEmojiAsset() const {
    if (!m_replyTo || m_replyTo->type != QLatin1String("emoji") || !m_replyTo->emoji) return {};
    const auto entry = EmojiCatalog::entryFor(m_replyTo->emoji->packId, m_replyTo->emoji->id);
    return entry ? entry->assetPath() : QString();
}

QString ComposerModel::replyStickerUrl() const {
    if (!m_replyTo || m_replyTo->type != QLatin1String("sticker")) return {};
    return replyThumbUrlForMessage(*m_replyTo).value_or(QString());
}

// A sticker shows in the body instead, never again at the right.
QString ComposerModel::replyThumbUrl() const {
    if (!m_replyTo || !replyTypeHasThumb(m_replyTo->type) ||
        m_replyTo->type == QLatin1String("sticker"))
        return {};
    return replyThumbUrlForMessage(*m_replyTo).value_or(QString());
}

// ---- sending ----

bool ComposerModel::sendText() {
    // One text or edit at a time: a second Enter is refused until the running one has been
    // answered.
    if (m_sending || !m_chat || !canSend()) return false;
    QString text = EmojiCatalog::expandComposerPlaceholders(m_value.text).trimmed();
    // Text of spaces only ends here, before the panel, the typing notice or the field are touched.
    if (text.isEmpty()) return false;
    // The packs load when the composer opens; until then Unicode emoji go as
    // they are.
    if (EmojiCatalog::isLoaded()) text = EmojiCatalog::upgradeUnicodeEmojisToTokens(text);
    closePanel();
    stopTyping();
    if (m_editing) {
        const QString editId = m_editing->id;
        // m_editing stays set while the edit runs. prepareForSend relies on it to spare the draft,
        // and the outcome handler ends the edit only on success.
        prepareForSend();
        runTextSend(true, {}, editId, text);
        return true;
    }
    QJsonObject payload{{"type", "text"}, {"text", text}};
    if (m_replyTo) payload.insert("replyToId", m_replyTo->id);
    const MentionContext context = mentionContext();
    if (context.isGroup) {
        const auto& users = m_container.read(usersProvider).state().value;
        // A group message carries the list even when it is empty, as it is when the users are not
        // loaded yet. Outside groups the key is left out.
        payload.insert("mentions",
                       QJsonArray::fromStringList(users ? detectMentions(text, *users, context)
                                                        : QStringList()));
    }
    prepareForSend();
    runTextSend(false, payload, {}, text);
    return true;
}

void ComposerModel::prepareForSend() {
    // A save still waiting belongs to text that is leaving now; it must not run after the draft is
    // cleared.
    m_draftTimer->stop();
    // An edit leaves the draft of the new message alone.
    if (!m_editing)
        fireAndForget(
            [](LocalDb* db, QString id) -> QCoro::Task<void> {
                auto clearing = db->clearDraft(std::move(id));
                co_await std::move(clearing);
            }(&m_container.read(localDbProvider), m_conversationId),
            QStringLiteral("Composer draft clear"));
    // The field empties before the send is answered, so the user can type the next message
    // meanwhile.
    setValue(ComposerTextValue::caretAt(QString(), 0));
}

void ComposerModel::runTextSend(bool edit, QJsonObject payload, QString editId, QString text) {
    const QString kind = edit ? QStringLiteral("edit") : QStringLiteral("text");
    // Set before the action is made, because a QCoro task starts running as soon as it is called.
    m_sending = true;
    // A monotonic clock, so a change of the system time cannot distort the measured duration.
    m_sendStartedMs = m_container.read(clockProvider).clock().monotonicMs();
    startSendDiag(kind);
    emit sendingChanged();
    auto action = runAction(m_chat, edit, std::move(payload), editId, text);
    QCoro::connect(std::move(action), this,
                   [this, alive = m_alive, edit, kind, text](const ActionOutcome& outcome) {
                       // Leaving here also skips the reset of m_sending, so code that ends this
                       // flag's life has to reset the sending state itself.
                       if (!*alive) return;
                       const std::exception_ptr& error = outcome.error;
                       if (!error) {
                           if (edit)
                               leaveEdit(true);
                           else
                               leaveReplyAndEdit();
                           emit sent();
                       } else {
                           // A failed edit returns to the field in its compact form, unless the
                           // user has typed something since. Edit mode is still on, so Enter tries
                           // the same message again.
                           if (edit && m_value.text.isEmpty()) {
                               const QString back = EmojiCatalog::compressTokensForComposer(text);
                               setValue(ComposerTextValue::caretAt(back, int(back.size())));
                           }
                           showSendError(error);
                       }
                       m_sending = false;
                       const qint64 ms =
                           m_container.read(clockProvider).clock().monotonicMs() - m_sendStartedMs;
                       stopSendDiag(kind, error ? errorText(error) : QString(), ms, !error);
                       emit sendingChanged();
                   });
}

// A message posted in one step, without the field: a sticker or a media bank
// item. It ends reply and edit mode like a text send; failures show the same
// toast.
void ComposerModel::runQuickSend(QJsonObject payload) {
    // m_sending is not touched, so several quick sends may run at once, such as stickers tapped
    // one after another. On failure the reply or edit stays as it was.
    if (!m_chat) return;
    auto action = runAction(m_chat, false, std::move(payload), {}, {});
    QCoro::connect(std::move(action), this, [this, alive = m_alive](const ActionOutcome& outcome) {
        if (!*alive) return;
        if (outcome.error) {
            showSendError(outcome.error);
            return;
        }
        leaveReplyAndEdit();
        emit sent();
    });
}

// An edit left this way gives the field back what it held before the edit:
// the edited message's text kept there would go out again as a new message.
void ComposerModel::leaveReplyAndEdit() {
    if (m_editing) leaveEdit(false);
    if (m_replyTo) {
        m_replyTo.reset();
        emit bannerChanged();
        scheduleDraftSave();
    }
}

void ComposerModel::sendSticker(const StickerRef& sticker) {
    if (!canSend() || !m_chat) return;
    // Recorded before the outcome is known, so a sticker whose send fails still counts as recently
    // used.
    m_container.read(stickerHistoryProvider).record(sticker);
    // A sticker never answers a message: no reply id, even while replying.
    runQuickSend(QJsonObject{{"type", "sticker"}, {"sticker", sticker.toJson()}});
}

void ComposerModel::sendFromBank(const MediaBankItem& item) {
    if (!canSend() || !m_chat) return;
    closePanel();
    QJsonObject payload{{"type", item.type}, {"media", item.media.toJson()}};
    if (const auto reply = replyToId()) payload.insert("replyToId", *reply);
    runQuickSend(std::move(payload));
}

void ComposerModel::showSendError(std::exception_ptr error) {
    QString text;
    try {
        // Rethrown to choose the text by exception type: missing partner keys get their own
        // explanation, everything else the general one.
        std::rethrow_exception(error);
    } catch (const E2ePartnerKeysMissing&) {
        text = tr(ComposerTexts::partnerKeysMissing);
    } catch (...) {
        text = sendErrorMessage(error);
    }
    m_container.read(appToastProvider).error(text, true);
}

// ---- diagnostics ----

void ComposerModel::startSendDiag(const QString& kind) {
    m_diagKind = kind;
    // A send answered within 2000 ms stops this timer before it fires.
    m_diagTimer->start(kSendDiagMs);
}

void ComposerModel::stopSendDiag(const QString& kind, const QString& error, qint64 ms, bool ok) {
    m_diagTimer->stop();
    // Success is handed over with its duration, while a failure is reported however short it was.
    // The free text is the last argument in both messages, so a "%1" inside it is not taken for a
    // placeholder.
    if (ok)
        logComposerSendIfSlow(ms, QStringLiteral("Send spinner slow (%1) ok in %2ms | %3")
                                      .arg(kind)
                                      .arg(ms)
                                      .arg(sendDiagContext()));
    else
        logComposerSendSuspicious(
            QStringLiteral("Send spinner failed (%1) in %2ms: %3").arg(kind).arg(ms).arg(error));
}

QString ComposerModel::sendDiagContext() const {
    const auto& link = m_container.read(networkLinkProvider).state();
    // The first seven values go in with a single call, so none is searched for placeholders, and
    // the queue count follows. Only the first 8 characters of the conversation id are logged:
    // "a1b2c3d4e5" becomes "a1b2c3d4…". An unknown link state shows as "?".
    return QStringLiteral(
               "conv=%1… airplane=%2 cannotSend=%3 isOffline=%4 sessionOffline=%5 socket=%6 "
               "link=%7 outbox=%8")
        .arg(m_conversationId.left(8), boolText(m_container.read(airplaneModeProvider).state()),
             boolText(m_container.read(cannotSendProvider).state()),
             boolText(m_container.read(isOfflineProvider).state()),
             boolText(m_container.read(sessionProvider).state().offline),
             boolText(m_container.read(socketProvider).isConnected()),
             link.known ? boolText(link.hasLink) : QStringLiteral("?"))
        .arg(m_queued);
}
