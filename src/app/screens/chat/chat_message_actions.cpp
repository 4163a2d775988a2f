/*
 * Carries out what the user picks for a message, alone or in a selection: delete, forward, save,
 * retry, transcribe and translate, with reply and edit passed on as signals. handle sorts the
 * single actions, while toggleSelect, deleteSelected and forwardSelected work on the ids in
 * m_selected. Deletes first go through ask, which stores a callback for answerConfirm to run. Chat
 * calls run in small coroutines that turn exceptions into an ActionOutcome, and callbacks bound to
 * this object show the toasts. Selected messages are kept as ids and looked up in the chat state
 * when needed, since the list can change between steps.
 */
#include "screens/chat/chat_message_actions.h"

#include "core/base/async.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/session/session.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "l10n/text_pair.h"
#include "services/media/media_saver.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace {
namespace ActionTexts {
const TextPair cancel{"Cancel", "Mégse"};
const TextPair forward{"Forward", "Továbbítás"};
const TextPair remove{"Delete", "Törlés"};
const TextPair selected{"%1 selected", "%1 kijelölve"};
const TextPair deleteTitle{"Delete message?", "Üzenet törlése?"};
const TextPair deleteBody{"It will be removed for everyone.",
                          "Mindenki számára eltávolításra kerül."};
const TextPair deleteMany{"Delete %1 messages?", "Törlöd a(z) %1 üzenetet?"};
const TextPair deleteFailed{"Could not delete message", "Nem sikerült törölni az üzenetet"};
// The two languages name the numbers in opposite order. QString::arg fills the lowest marker
// first, so .arg(failed).arg(total) with 1 and 3 gives "Could not delete 1 of 3 messages" and "3
// üzenetből 1 törlése nem sikerült".
const TextPair deleteManyFailed{"Could not delete %1 of %2 messages",
                                "%2 üzenetből %1 törlése nem sikerült"};
const TextPair retryFailed{"Could not send — tap the message to retry",
                           "Nem sikerült elküldeni — koppints az üzenetre az újrapróbáláshoz"};
const TextPair transcribing{"Transcribing...", "Leiratozás..."};
const TextPair transcribeEmpty{"Couldn't transcribe this voice note",
                               "Nem sikerült leiratozni a hangüzenetet"};
const TextPair transcribeTimeout{
    "Transcription timed out — try again; the first attempt may still finish in the background",
    "Leiratozás időtúllépés — próbáld újra; az első kísérlet a háttérben még futhat"};
const TextPair translating{"Translating...", "Fordítás..."};
const TextPair translateEmpty{"Couldn't translate this message",
                              "Nem sikerült lefordítani az üzenetet"};
const TextPair translateTimeout{"Translation timed out — try again in a moment",
                                "Fordítás időtúllépés — próbáld újra egy pillanat múlva"};
}  // namespace ActionTexts

// How one awaited step ended: its text, or the failure.
struct ActionOutcome {
    QString text;
    // Null means the step succeeded; the text can't tell, as it is also empty after a successful
    // delete or retry.
    std::exception_ptr error;
};

// The error must not be null, since rethrowing a null exception_ptr is undefined; reportAnswer
// checks that first. Only send and receive time-outs count, and other failures, ApiError or not,
// give false.
bool isClientTimeout(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        return e.kind == ApiErrorKind::receiveTimeout || e.kind == ApiErrorKind::sendTimeout;
    } catch (...) {
        return false;
    }
}

// The progress toast goes; a time-out, a refusal or an empty answer is told.
void reportAnswer(ProviderContainer& container, const ActionOutcome& outcome,
                  const TextPair& timedOut, const TextPair& empty) {
    AppToast& toast = container.read(appToastProvider);
    const auto& l10n = container.read(appLocalizationsProvider);
    // Comes before the error toasts, so that it takes away the progress toast and not the error. A
    // non-empty answer ends here with no further toast.
    toast.hide();
    if (outcome.error)
        toast.error(isClientTimeout(outcome.error) ? l10n.text(timedOut)
                                                   : apiErrorMessage(outcome.error));
    else if (outcome.text.isEmpty())
        toast.error(l10n.text(empty));
}

// The chat reference and the id are taken by value because the coroutine can outlive the call that
// started it; a reference parameter could dangle after the co_await.
QCoro::Task<ActionOutcome> runDelete(FamilyRef<ChatController> chat, QString id) {
    try {
        auto deleting = chat->deleteMessage(std::move(id));
        co_await std::move(deleting);
        co_return ActionOutcome{};
    } catch (...) {
        co_return ActionOutcome{{}, std::current_exception()};
    }
}

// Deletes one after the other; the number of deletes that failed.
QCoro::Task<int> runDeleteAll(FamilyRef<ChatController> chat, QStringList ids) {
    int failed = 0;
    for (const QString& id : ids) {
        // runDelete hands a failure back as an outcome instead of throwing, so the remaining ids
        // are still tried: three ids with the second failing give 1.
        auto deleting = runDelete(chat, id);
        const ActionOutcome outcome = co_await std::move(deleting);
        if (outcome.error) ++failed;
    }
    co_return failed;
}

QCoro::Task<ActionOutcome> runRetry(FamilyRef<ChatController> chat, QString id) {
    try {
        auto sending = chat->retrySend(std::move(id));
        co_await std::move(sending);
        co_return ActionOutcome{};
    } catch (...) {
        co_return ActionOutcome{{}, std::current_exception()};
    }
}

QCoro::Task<ActionOutcome> runTranscribe(FamilyRef<ChatController> chat, QString id,
                                         std::chrono::milliseconds limit) {
    try {
        auto asking = chat->transcribe(std::move(id), limit);
        QString text = co_await std::move(asking);
        co_return ActionOutcome{std::move(text), {}};
    } catch (...) {
        co_return ActionOutcome{{}, std::current_exception()};
    }
}

QCoro::Task<ActionOutcome> runTranslate(FamilyRef<ChatController> chat, QString id, QString locale,
                                        std::chrono::milliseconds limit) {
    try {
        auto asking = chat->translate(std::move(id), std::move(locale), limit);
        QString text = co_await std::move(asking);
        co_return ActionOutcome{std::move(text), {}};
    } catch (...) {
        co_return ActionOutcome{{}, std::current_exception()};
    }
}

// The saver lives in this coroutine's frame, so it lasts until the save ends. The view is a
// QPointer, which turns null if the object is destroyed meanwhile.
QCoro::Task<void> runSave(ProviderContainer* container, QPointer<QObject> view, MediaInfo media,
                          QString type) {
    MediaSaver saver(*container);
    auto saving = saver.saveMediaToDevice(view, std::move(media), std::move(type));
    co_await std::move(saving);
}

}  // namespace

ChatMessageActions::ChatMessageActions(ProviderContainer& container, FamilyRef<ChatController> chat,
                                       QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_chat(std::move(chat))
    , m_answerLimit(ApiClient::kSlowReceiveLimit) {
    // The selection title holds translated words as well as the count, so a language switch has to
    // announce it too.
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        emit selectionChanged();
    });
    // Messages that went from the list leave the selection.
    m_chat->listen(this, [this](const ChatState&, const ChatState& next) {
        if (m_selected.isEmpty()) return;
        // The kept ids are a subset of m_selected in the same order, so comparing sizes is enough
        // to see a loss: [a, b, c] with b gone gives [a, c], 2 against 3. Only presence counts
        // here: a message still listed but marked deleted stays selected, and deleteSelected and
        // forwardSelected filter it out.
        QStringList kept;
        for (const QString& id : std::as_const(m_selected))
            for (const Message& m : next.messages)
                if (m.id == id) {
                    kept << id;
                    break;
                }
        if (kept.size() != m_selected.size()) setSelected(kept);
    });
}

ChatMessageActions::~ChatMessageActions() {
    *m_alive = false;
}

QString ChatMessageActions::selectionTitle() const {
    return m_container.read(appLocalizationsProvider)
        .text(ActionTexts::selected)
        .arg(m_selected.size());
}
QString ChatMessageActions::cancelText() const {
    return m_container.read(appLocalizationsProvider).text(ActionTexts::cancel);
}
QString ChatMessageActions::forwardText() const {
    return m_container.read(appLocalizationsProvider).text(ActionTexts::forward);
}
QString ChatMessageActions::deleteText() const {
    return m_container.read(appLocalizationsProvider).text(ActionTexts::remove);
}

std::optional<Message> ChatMessageActions::find(const QString& id) const {
    for (const Message& m : m_chat->state().messages)
        if (m.id == id) return m;
    return std::nullopt;
}

// Empty while the session has no user; deleteSelected then treats no message as the user's own.
QString ChatMessageActions::myId() const {
    const auto& me = m_container.read(sessionProvider).state().me;
    return me ? me->id : QString();
}

void ChatMessageActions::setSelected(QStringList ids) {
    if (ids == m_selected) return;
    m_selected = std::move(ids);
    emit selectionChanged();
}

// Holds one question at a time: a new one replaces an unanswered one, whose callback is dropped
// without running.
void ChatMessageActions::ask(QString title, QString body, std::function<void()> onConfirm) {
    m_confirmTitle = std::move(title);
    m_confirmBody = std::move(body);
    m_onConfirm = std::move(onConfirm);
    emit confirmChanged();
}

void ChatMessageActions::answerConfirm(bool confirmed) {
    // The callback is taken out before anything runs, so a second answer finds none and returns,
    // and a callback that asks a new question keeps that question. Declining drops it too.
    auto onConfirm = std::exchange(m_onConfirm, {});
    if (!onConfirm) return;
    emit confirmChanged();
    if (confirmed) onConfirm();
}

void ChatMessageActions::handle(const QString& messageId, int kind) {
    const auto message = find(messageId);
    // The message may have left the list by the time its action is picked; nothing happens then.
    if (!message) return;
    const auto& l10n = m_container.read(appLocalizationsProvider);
    switch (Kind(kind)) {
        case Reply:
            emit replyRequested(messageId);
            return;
        case Edit:
            emit editRequested(messageId);
            return;
        case Delete:
            ask(l10n.text(ActionTexts::deleteTitle), l10n.text(ActionTexts::deleteBody),
                [this, messageId] { deleteOne(messageId); });
            return;
        case Forward:
            openForward({*message});
            return;
        case Save:
            save(*message);
            return;
        case Retry:
            retry(messageId);
            return;
        case Select:
            // This only adds: an already selected message stays selected, where toggleSelect would
            // remove it.
            if (!message->deleted && !m_selected.contains(messageId))
                setSelected(m_selected + QStringList{messageId});
            return;
        case Transcribe:
            transcribe(messageId);
            return;
        case Translate:
            translate(messageId);
            return;
    }
}

void ChatMessageActions::deleteOne(const QString& messageId) {
    // This object is the context, so the callback does not run once it is destroyed. A successful
    // delete shows no toast.
    QCoro::connect(runDelete(m_chat, messageId), this, [this](ActionOutcome outcome) {
        if (!outcome.error) return;
        m_container.read(appToastProvider)
            .error(m_container.read(appLocalizationsProvider).text(ActionTexts::deleteFailed));
    });
}

void ChatMessageActions::retry(const QString& messageId) {
    QCoro::connect(runRetry(m_chat, messageId), this, [this](ActionOutcome outcome) {
        if (!outcome.error) return;
        m_container.read(appToastProvider)
            .error(m_container.read(appLocalizationsProvider).text(ActionTexts::retryFailed));
    });
}

void ChatMessageActions::save(const Message& message) {
    if (!message.media) return;
    // The media and type are copied into the coroutine, which may still run after the caller's
    // message is gone.
    fireAndForget(runSave(&m_container, QPointer<QObject>(this), *message.media, message.type),
                  QStringLiteral("Chat save media"));
}

void ChatMessageActions::transcribe(const QString& messageId) {
    m_container.read(appToastProvider)
        .info(m_container.read(appLocalizationsProvider).text(ActionTexts::transcribing));
    QCoro::connect(runTranscribe(m_chat, messageId, m_answerLimit), this,
                   [this](ActionOutcome outcome) {
                       reportAnswer(m_container, outcome, ActionTexts::transcribeTimeout,
                                    ActionTexts::transcribeEmpty);
                   });
}

void ChatMessageActions::translate(const QString& messageId) {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    // The target is the app's language when the action is picked, so a later switch does not
    // change a request already running.
    const QString target = l10n.texts().localeName();
    m_container.read(appToastProvider).info(l10n.text(ActionTexts::translating));
    QCoro::connect(runTranslate(m_chat, messageId, target, m_answerLimit), this,
                   [this](ActionOutcome outcome) {
                       reportAnswer(m_container, outcome, ActionTexts::translateTimeout,
                                    ActionTexts::translateEmpty);
                   });
}

void ChatMessageActions::toggleSelect(const QString& messageId) {
    QStringList next = m_selected;
    // Removal needs no lookup, so an id can be deselected even if its message is gone or deleted;
    // only adding asks for a message that is listed and not deleted.
    if (!next.removeOne(messageId)) {
        const auto message = find(messageId);
        if (!message || message->deleted) return;
        next << messageId;
    }
    setSelected(next);
}

void ChatMessageActions::exitSelection() {
    setSelected({});
}

void ChatMessageActions::deleteSelected() {
    const QString me = myId();
    // Only the user's own undeleted messages go in, so the question can count fewer than are
    // selected: three selected with one from someone else asks about 2.
    QStringList ids;
    for (const Message& m : m_chat->state().messages)
        if (m_selected.contains(m.id) && !m.deleted && !me.isEmpty() && m.senderId == me)
            ids << m.id;
    if (ids.isEmpty()) {
        exitSelection();
        return;
    }
    const auto& l10n = m_container.read(appLocalizationsProvider);
    // The ids are captured by value, so a confirmed delete covers the messages counted in the
    // question even if the selection changes before the answer.
    ask(l10n.text(ActionTexts::deleteTitle), l10n.text(ActionTexts::deleteMany).arg(ids.size()),
        [this, ids] {
            // Reached only on a yes; declining leaves the selection as it was.
            exitSelection();
            // Every failure is told: the user must not believe a message is gone
            // for everyone while it still stands on the server.
            QCoro::connect(runDeleteAll(m_chat, ids), this, [this, total = ids.size()](int failed) {
                if (failed == 0) return;
                const auto& l10n = m_container.read(appLocalizationsProvider);
                m_container.read(appToastProvider)
                    .error(total == 1
                               ? l10n.text(ActionTexts::deleteFailed)
                               : l10n.text(ActionTexts::deleteManyFailed).arg(failed).arg(total));
            });
        });
}

void ChatMessageActions::forwardSelected() {
    // Messages from all senders may be forwarded, in the order of the chat state and not the order
    // they were selected in.
    QList<Message> messages;
    for (const Message& m : m_chat->state().messages)
        if (m_selected.contains(m.id) && !m.deleted) messages << m;
    // Unlike deleteSelected, an empty result leaves the selection open.
    if (messages.isEmpty()) return;
    exitSelection();
    openForward(std::move(messages));
}

void ChatMessageActions::openForward(QList<Message> messages) {
    m_container.read(appNavigatorProvider)
        .push(AppPage{QStringLiteral("ForwardScreen"),
                      {{QStringLiteral("messages"), QVariant::fromValue(std::move(messages))}}});
}
