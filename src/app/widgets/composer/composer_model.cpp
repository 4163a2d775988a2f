/*
 * Keeps the state of the message field for one conversation at a time and turns keys, panel taps
 * and picks into changes of it. attach() takes up a conversation and detach() lets go of it; the
 * shared flag they renew and clear tells suspended flows whether their conversation is still the
 * current one. Edits by the user first pass the emoji token protection in onUserValue, then
 * setValue stores them, signals the change, schedules the draft save and refreshes the mention
 * suggestions. The getters at the end compute their texts on each call, so a change signal is
 * enough to refresh them.
 */
#include "widgets/composer/composer_model.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/composer/emoji_token_protect.h"
#include "core/diagnostics/composer_send_debug_log.h"
#include "core/emoji/emoji_catalog.h"
#include "core/emoji/emoji_history.h"
#include "core/net/network_link.h"
#include "core/people/users_notifier.h"
#include "core/prefs/chat_prefs.h"
#include "core/session/offline.h"
#include "core/session/session.h"
#include "core/shell/localizations.h"
#include "widgets/composer/composer_texts.h"
#include "widgets/emoji/emoji_picker_model.h"
#include "widgets/emoji/sticker_picker_model.h"

#include <QClipboard>
#include <QGuiApplication>

ComposerModel::ComposerModel(ProviderContainer& container, QString conversationId, QObject* parent)
    : QObject(parent), m_container(container), m_conversationId(std::move(conversationId)) {
    Clock& clock = container.read(clockProvider).clock();
    m_typingTimer = clock.createTimer(this);
    m_typingTimer->setSingleShot(true);
    connect(m_typingTimer.get(), &AppTimer::timeout, this, [this] { stopTyping(); });
    m_draftTimer = clock.createTimer(this);
    m_draftTimer->setSingleShot(true);
    connect(m_draftTimer.get(), &AppTimer::timeout, this, [this] { saveDraftNow(); });
    m_diagTimer = clock.createTimer(this);
    m_diagTimer->setSingleShot(true);
    // This timer only writes to the log when a send is still pending; it does not cancel or repeat
    // the send.
    connect(m_diagTimer.get(), &AppTimer::timeout, this, [this] {
        if (m_sending)
            logComposerSendSuspicious(QStringLiteral("Send spinner still active ≥%1ms (%2) | %3")
                                          .arg(kSendDiagMs)
                                          .arg(m_diagKind, sendDiagContext()));
    });

    // Unicode emoji are turned into tokens on send once the packs are in.
    if (!EmojiCatalog::isLoaded())
        fireAndForget(
            []() -> QCoro::Task<void> {
                // The lambda captures nothing, so loading can go on safely after this
                // constructor's temporaries, or the model itself, are gone.
                auto loading = EmojiCatalog::loadAllPacks();
                co_await std::move(loading);
            }(),
            QStringLiteral("Composer emoji packs"));
    // One handler serves both sources because the hint depends on both: airplane mode picks the
    // wording, the other decides whether sending is possible.
    auto sendState = [this](const bool&, const bool&) { emit sendStateChanged(); };
    container.read(cannotSendProvider).listen(this, sendState);
    container.read(airplaneModeProvider).listen(this, sendState);
    container.read(usersProvider).listen(this, [this](const UsersState&, const UsersState&) {
        updateMentions();
        emit bannerChanged();
    });
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        emit sendStateChanged();
        emit queuedChanged();
        emit bannerChanged();
    });
    // Comes last, so the timers and listeners exist before the conversation's draft is restored.
    attach();
}

// detach() saves the draft and clears the shared flag, so flows still waiting stop at their next
// check.
ComposerModel::~ComposerModel() {
    detach();
}

// Moves the same model to another conversation. Signals go out only after attach(), so that
// listeners read the new conversation's state and not the half-cleared one.
void ComposerModel::setConversationId(const QString& id) {
    if (id == m_conversationId) return;
    // Must run before the id and the text change, because it saves the current text as the draft
    // of the old conversation.
    detach();
    m_conversationId = id;
    // Assigned directly and not through setValue, which would schedule a draft save for the
    // emptied field.
    m_value = {};
    m_replyTo.reset();
    m_editing.reset();
    m_textBeforeEdit.reset();
    m_emojiInsertOffset.reset();
    m_panel = Panel::None;
    attach();
    emit valueChanged();
    emit panelChanged();
    emit bannerChanged();
    updateMentions();
}

void ComposerModel::attach() {
    // A new flag is made for each conversation. Setting the old one back to true would revive
    // flows that were begun in the previous conversation.
    m_alive = std::make_shared<bool>(true);
    // Without an id there is nothing to acquire, so the references stay null; code that uses them
    // has to test for that.
    if (m_conversationId.isEmpty()) return;
    m_chat = m_container.acquire(chatProvider, m_conversationId);
    m_conversation = m_container.acquire(conversationByIdProvider, m_conversationId);
    m_outbox = m_container.acquire(outboxCountProvider, m_conversationId);
    m_connections << m_conversation->listen(this,
                                            [this](const auto&, const auto&) { updateMentions(); });
    // A count that has not loaded counts as 0, and an unchanged count emits nothing.
    auto count = [this](const AsyncValue<int>& state) {
        const int queued = state.value.value_or(0);
        if (queued == m_queued) return;
        m_queued = queued;
        emit queuedChanged();
    };
    // Takes the count as it stands now; the listener below brings the later ones.
    count(m_outbox->state());
    m_connections << m_outbox->listen(
        this, [count](const AsyncValue<int>&, const AsyncValue<int>& next) { count(next); });
    restoreDraft();
}

// What closing the chat does: timers stop, typing ends, the draft is saved.
void ComposerModel::detach() {
    *m_alive = false;
    // The listeners go first, so that nothing from the old conversation calls into the model while
    // it is being cleared.
    for (const auto& c : m_connections) disconnect(c);
    m_connections.clear();
    m_draftTimer->stop();
    m_typingTimer->stop();
    m_diagTimer->stop();
    // Typing is ended and the draft saved while the id and the references still stand. The draft
    // timer was stopped above, so a save that was still pending is made up for here.
    if (!m_conversationId.isEmpty()) {
        stopTyping();
        saveDraftNow();
    }
    m_sending = false;
    m_queued = 0;
    m_chat.reset();
    m_conversation.reset();
    m_outbox.reset();
}

QString ComposerModel::tr(const TextPair& pair) const {
    return m_container.read(appLocalizationsProvider).text(pair);
}

// ---- the value ----

// Placeholders never stand in the field: a text given back compressed (a
// failed edit) shows its tokens at once, not private-use glyphs.
void ComposerModel::setValue(const ComposerTextValue& given) {
    const ComposerTextValue value = expandComposerPlaceholders(given);
    // A value equal to the current one ends here, without a signal or a draft save, which also
    // stops the field and the model from answering each other endlessly.
    if (value == m_value) return;
    m_value = value;
    emit valueChanged();
    scheduleDraftSave();
    onTextChanged(m_value.text);
    updateMentions();
}

void ComposerModel::onUserValue(ComposerTextValue value) {
    // The protection compares the new value with the old one, so it has to run before setValue
    // overwrites m_value.
    value = expandComposerPlaceholders(protectEmojiTokens(m_value, value));
    setValue(value);
    // While the emoji panel is open, the insert position follows the caret, but not a selected
    // range.
    if (m_panel == Panel::Emoji && value.hasSelection() && value.isCollapsed())
        m_emojiInsertOffset = value.extent;
    // Called here too because setValue returns early on an unchanged value, as when insertEmoji
    // hands m_value back.
    onTextChanged(value.text);
}

void ComposerModel::userEdited(const QString& text, int base, int extent) {
    // The same text means that only the caret or selection moved, so the token protection is not
    // needed.
    if (text == m_value.text) {
        selectionMoved(base, extent);
        return;
    }
    onUserValue({text, base, extent});
}

void ComposerModel::selectionMoved(int base, int extent) {
    const int length = int(m_value.text.size());
    // Offsets past the end are pulled back and -1 is let through: in a text of 5 characters, 9
    // becomes 5 and -4 becomes -1.
    setValue({m_value.text, std::clamp(base, -1, length), std::clamp(extent, -1, length)});
}

// Replaces the selection, or inserts at the caret when nothing is selected. In "hello" with 1 to 3
// selected, "XY" gives "hXYlo" with the caret at 3. A negative offset is clamped to 0, so the text
// then goes to the front.
void ComposerModel::insertTextAtCursor(const QString& text) {
    const int length = int(m_value.text.size());
    const int start = std::clamp(m_value.start(), 0, length);
    const int end = std::clamp(m_value.end(), 0, length);
    QString next = m_value.text;
    next.replace(start, end - start, text);
    setValue(ComposerTextValue::caretAt(next, start + int(text.size())));
}

namespace {

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The modifiers that make a shortcut; the keypad flag is not one of them.
Qt::KeyboardModifiers shortcutModifiers(int modifiers) {
    return Qt::KeyboardModifiers(modifiers) &
           (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
}

// The modifiers must match exactly, which keeps Ctrl+X free for cutting while Ctrl+Shift+X strikes
// through.
std::optional<ChatFormatKind> formatShortcut(int key, Qt::KeyboardModifiers mods) {
    if (mods == Qt::ControlModifier) {
        if (key == Qt::Key_B) return ChatFormatKind::bold;
        if (key == Qt::Key_I) return ChatFormatKind::italic;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        if (key == Qt::Key_X) return ChatFormatKind::strike;
        if (key == Qt::Key_M) return ChatFormatKind::mono;
    }
    return std::nullopt;
}

// One character before or after `at`, a surrogate pair counted as one.
int previousBoundary(const QString& text, int at) {
    // The caller makes sure that `at` is above 0. For one letter followed by a surrogate pair, the
    // length is 3 and the boundary before 3 is 1, so the pair is never split.
    if (at >= 2 && text.at(at - 1).isLowSurrogate() && text.at(at - 2).isHighSurrogate())
        return at - 2;
    return at - 1;
}
int nextBoundary(const QString& text, int at) {
    // `at` must be below the length, which the caller tests. A combining accent is a character of
    // its own here, so it is removed separately from its letter.
    if (at + 1 < text.size() && text.at(at).isHighSurrogate() && text.at(at + 1).isLowSurrogate())
        return at + 2;
    return at + 1;
}

}  // namespace

// Returns true when the key has been dealt with and false to leave it to the field. The order
// matters: format shortcuts come first, then paste and Enter, cut, deletion, and last typing over
// a selection.
bool ComposerModel::handleKey(int key, int modifiers, const QString& text, bool autoRepeat) {
    const Qt::KeyboardModifiers mods = shortcutModifiers(modifiers);
    if (const auto kind = formatShortcut(key, mods)) {
        // The shortcut counts as handled even when sending is not possible, so the field does not
        // act on it.
        if (canSend()) applyFormat(int(*kind));
        return true;
    }
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const int length = int(m_value.text.size());
    // With a bare caret, start and end are equal. With no caret at all both are the length, so
    // Backspace takes the last character.
    const int start = m_value.hasSelection() ? std::clamp(m_value.start(), 0, length) : length;
    const int end = m_value.hasSelection() ? std::clamp(m_value.end(), 0, length) : length;
    // Goes through onUserValue, so that deleting part of an emoji token meets the same protection
    // as typing. It returns true so that callers can return its result directly.
    auto removing = [&](int from, int to) {
        QString next = m_value.text;
        next.remove(from, to - from);
        onUserValue(ComposerTextValue::caretAt(next, from));
        return true;
    };

    // Repeats from a held key skip this block, so holding Enter sends no more than once.
    if (!autoRepeat) {
        const bool paste = (key == Qt::Key_V && (ctrl || (mods & Qt::MetaModifier))) ||
                           (key == Qt::Key_Insert && shift);
        if (paste) {
            // A copied picture or file goes through the preview; text lands
            // at the caret. The field's own paste never runs.
            if (canSend()) fireAndForget(pasteFlow(), QStringLiteral("Composer paste"));
            return true;
        }
        // Shift makes a line break. Plain Enter during a running send does nothing but still
        // counts as handled.
        if (isEnter(key)) {
            if (shift)
                insertTextAtCursor(QStringLiteral("\n"));
            else if (!m_sending)
                sendText();
            return true;
        }
    }
    const bool cut = (key == Qt::Key_X && mods == Qt::ControlModifier) ||
                     (key == Qt::Key_Delete && mods == Qt::ShiftModifier);
    if (cut) {
        // The clipboard gets the emoji tokens spelled out, since placeholders mean nothing outside
        // the composer. With nothing selected, the clipboard is left as it was.
        if (start < end) {
            QGuiApplication::clipboard()->setText(
                EmojiCatalog::expandComposerPlaceholders(m_value.text.mid(start, end - start)));
            return removing(start, end);
        }
        return true;
    }
    // Backspace with Ctrl or Alt is left to the field.
    if (key == Qt::Key_Backspace && !ctrl && !(mods & Qt::AltModifier)) {
        if (start < end) return removing(start, end);
        if (start == 0) return true;
        return removing(previousBoundary(m_value.text, start), start);
    }
    if (key == Qt::Key_Delete && mods == Qt::NoModifier) {
        if (start < end) return removing(start, end);
        // Nothing follows the caret, so there is nothing to delete; this also keeps nextBoundary
        // within the text.
        if (end >= length) return true;
        return removing(end, nextBoundary(m_value.text, end));
    }
    // Typing over a selection replaces it through the same protection.
    const bool typed = !text.isEmpty() && text.at(0).isPrint() && !ctrl &&
                       !(mods & Qt::MetaModifier) && !isEnter(key);
    if (typed && start < end) {
        QString next = m_value.text;
        next.replace(start, end - start, text);
        onUserValue(ComposerTextValue::caretAt(next, start + int(text.size())));
        return true;
    }
    return false;
}

// ---- panels ----

void ComposerModel::setPanel(Panel panel) {
    if (panel == m_panel) return;
    // Each picker is built when its panel is first opened and then kept. The model is its parent,
    // so the callbacks that capture the model do not outlive it.
    if (panel == Panel::Emoji && !m_emojiPicker)
        m_emojiPicker = new EmojiPickerModel(
            m_container, [this](const AnimatedEmojiRef& emoji) { insertEmoji(emoji); }, this);
    if (panel == Panel::Stickers && !m_stickerPicker)
        m_stickerPicker = new StickerPickerModel(
            m_container, [this](const StickerRef& sticker) { sendSticker(sticker); }, this);
    if (panel == Panel::MediaBank && !m_mediaBankPicker)
        m_mediaBankPicker = new MediaBankPickerModel(
            m_container, [this](const MediaBankItem& item) { sendFromBank(item); }, this);
    m_panel = panel;
    emit panelChanged();
    // The attach and sticker tooltips depend on which panel is open, so the texts change along
    // with it.
    emit textsChanged();
}

void ComposerModel::togglePanel(Panel panel) {
    setPanel(m_panel == panel ? Panel::None : panel);
}

void ComposerModel::closePanel() {
    // The remembered position belongs to one opening of the panel; without it, an emoji is
    // inserted at the end.
    m_emojiInsertOffset.reset();
    setPanel(Panel::None);
}

// Works as a close button whenever any panel is open, in step with attachTooltip().
void ComposerModel::attachButton() {
    if (!canSend()) return;
    if (m_panel == Panel::None)
        toggleAttachPanel();
    else
        closePanel();
}

void ComposerModel::toggleAttachPanel() {
    if (m_panel == Panel::None) setPanel(Panel::Attach);
}

void ComposerModel::toggleEmojiPanel() {
    if (!canSend()) return;
    // Noted before the panel opens, and only on opening, so a second tap that closes it does not
    // move the position.
    if (m_panel != Panel::Emoji) rememberEmojiInsertOffset();
    togglePanel(Panel::Emoji);
}

void ComposerModel::toggleStickerPanel() {
    if (!canSend()) return;
    togglePanel(Panel::Stickers);
}

void ComposerModel::toggleFormatPanel() {
    if (!canSend()) return;
    if (m_panel == Panel::Format) {
        setPanel(Panel::None);
        return;
    }
    setPanel(Panel::Format);
    emit focusRequested();
}

// True means that the back action was used up by closing a panel; false leaves it to the caller.
bool ComposerModel::handleSystemBack() {
    if (m_panel == Panel::None) return false;
    closePanel();
    return true;
}

// The index follows the order of attachLabels(): 0 media bank, 1 file, 2 location. Both have to be
// changed together.
void ComposerModel::attachAction(int index) {
    if (index < 0 || index > 2) return;
    if (index == 0)
        setPanel(Panel::MediaBank);
    else
        closePanel();
    if (index == 1) pickFile();
    if (index == 2) {
        // An action set from outside takes the place of the built-in location flow.
        if (m_locationAction)
            m_locationAction();
        else
            sendCurrentLocation();
    }
}

void ComposerModel::microphoneTapped() {
    if (m_microphoneAction && canSend()) m_microphoneAction();
}

void ComposerModel::setMicrophoneAction(std::function<void()> action) {
    // Functions cannot be compared with each other, so the signal goes out on every call, unlike
    // in setMicrophoneShown.
    m_microphoneAction = std::move(action);
    emit microphoneChanged();
}

void ComposerModel::setMicrophoneShown(bool shown) {
    if (shown == m_microphoneShown) return;
    m_microphoneShown = shown;
    emit microphoneChanged();
}

void ComposerModel::imageButtonTapped() {
    if (!canSend()) return;
    closePanel();
    // The mode is read at each tap, so a changed setting applies at once. Any mode other than the
    // camera and the gallery opens the dialog for pictures only.
    const ComposerImageButtonMode mode = m_container.read(composerImageButtonModeProvider).state();
    if (mode == ComposerImageButtonMode::inAppCamera) {
        fireAndForget(cameraFlow(), QStringLiteral("Composer camera"));
        return;
    }
    const bool gallery = mode == ComposerImageButtonMode::recentGallery;
    fireAndForget(pickImageFlow(gallery), QStringLiteral("Composer image button"));
}

void ComposerModel::applyFormat(int kind) {
    // The kind arrives as a plain number, so it is checked before the cast to the enum.
    if (kind < 0 || kind > int(ChatFormatKind::mono)) return;
    setValue(applyChatFormatToComposer(m_value, ChatFormatKind(kind)));
    emit focusRequested();
}

// ---- emoji ----

void ComposerModel::rememberEmojiInsertOffset() {
    const int length = int(m_value.text.size());
    m_emojiInsertOffset = m_value.hasSelection() ? std::clamp(m_value.end(), 0, length) : length;
}

// Inserts at the remembered position, not at the field's caret, and moves that position past the
// token so that several picks line up. With "ab", position 1 and a token of 6 characters, the next
// emoji goes in at 7.
void ComposerModel::insertEmoji(const AnimatedEmojiRef& emoji) {
    if (!canSend()) return;
    const QString token = EmojiCatalog::tokenFor(emoji.id);
    const int length = int(m_value.text.size());
    // The text may have become shorter since the position was noted, so it is clamped again.
    const int at = std::clamp(m_emojiInsertOffset.value_or(length), 0, length);
    QString next = m_value.text;
    next.insert(at, token);
    const int caret = at + int(token.size());
    m_emojiInsertOffset = caret;
    setValue(ComposerTextValue::caretAt(next, caret));
    emit focusRequested();
    m_container.read(emojiHistoryProvider).record(emoji);
    onUserValue(m_value);
}

// ---- mentions ----

MentionContext ComposerModel::mentionContext() const {
    // Until the conversation and the session are loaded, their parts of the context keep their
    // defaults.
    MentionContext context;
    if (m_conversation) {
        if (const auto& conversation = m_conversation->state()) {
            context.isGroup = conversation->isGroup();
            context.members = conversation->members;
        }
    }
    if (const auto& me = m_container.read(sessionProvider).state().me) context.myId = me->id;
    return context;
}

void ComposerModel::updateMentions() {
    QList<AppUser> next;
    const auto& users = m_container.read(usersProvider).state().value;
    // Without a loaded user list or a caret, the new list stays empty, which takes down
    // suggestions still on show.
    if (users && m_value.hasSelection())
        next = mentionSuggestions(*users, mentionContext(), m_value.text, m_value.base);
    if (next == m_suggestions) return;
    m_suggestions = next;
    emit mentionsChanged();
}

QVariantList ComposerModel::mentions() const {
    QVariantList out;
    for (const AppUser& user : m_suggestions)
        out << QVariantMap{{"id", user.id}, {"name", user.displayName}, {"isBot", user.isBot}};
    return out;
}

void ComposerModel::applyMention(const QString& userId) {
    for (const AppUser& user : m_suggestions) {
        if (user.id != userId) continue;
        // The leading colons pick the free function; the plain name would find this method. It may
        // give no value, and then the text stays as it is.
        if (auto next = ::applyMention(m_value, user)) setValue(*next);
        emit focusRequested();
        // setValue may have replaced m_suggestions through updateMentions, so the loop must end
        // here and `user` must not be read again.
        return;
    }
}

// ---- state shown ----

bool ComposerModel::canSend() const {
    return !m_container.read(cannotSendProvider).state();
}

QString ComposerModel::hint() const {
    // Asked first, so airplane mode keeps its own hint even when sending is blocked as well.
    if (m_container.read(airplaneModeProvider).state()) return tr(ComposerTexts::hintAirplane);
    if (!canSend()) return tr(ComposerTexts::hintOffline);
    return tr(ComposerTexts::hintMessage);
}

QString ComposerModel::queuedText() const {
    // An empty text stands for an empty queue; a single message has its own wording, and only
    // larger counts put in the number.
    if (m_queued <= 0) return {};
    if (m_queued == 1) return tr(ComposerTexts::queuedOne);
    return tr(ComposerTexts::queuedMany).arg(m_queued);
}

QString ComposerModel::imageButtonIcon() const {
    return m_container.read(composerImageButtonModeProvider).state() ==
                   ComposerImageButtonMode::recentGallery
               ? QStringLiteral("image")
               : QStringLiteral("photo_camera");
}

QString ComposerModel::attachTooltip() const {
    return tr(m_panel == Panel::None ? ComposerTexts::attach : ComposerTexts::close);
}
QString ComposerModel::emojiTooltip() const {
    return tr(ComposerTexts::animatedEmoji);
}
QString ComposerModel::formatTooltip() const {
    return tr(ComposerTexts::textFormatting);
}
QString ComposerModel::stickerTooltip() const {
    return tr(m_panel == Panel::Stickers ? ComposerTexts::showKeyboard : ComposerTexts::stickers);
}
QStringList ComposerModel::formatLabels() const {
    return {tr(ComposerTexts::bold), tr(ComposerTexts::italic), tr(ComposerTexts::strike),
            tr(ComposerTexts::mono)};
}
QStringList ComposerModel::attachLabels() const {
    return {tr(ComposerTexts::mediaBank), tr(ComposerTexts::file), tr(ComposerTexts::location)};
}
