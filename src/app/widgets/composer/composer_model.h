#pragma once
// The composer under a chat's message list: the field's text and selection,
// the one open panel, the reply and edit banners, the queued-messages chip,
// mention suggestions, and what the text does when it leaves: a send or an
// edit through the chat controller, typing notices, the draft kept in the
// local database and the send diagnostics. Composer.qml binds to it and
// forwards the field's keys and edits; every rule lives here.
//
// The field reports each edit by the user (`userEdited`) and each caret move
// (`selectionMoved`); Backspace, Delete, cut, typing over a selection, paste,
// Enter and the format shortcuts come to `handleKey` before the field sees
// them. Changes the model makes itself come back through `valueChanged`.
#include "core/base/providers.h"
#include "core/chat/chat_controller.h"
#include "core/chat/conversations_notifier.h"
#include "core/chat/outbox_service.h"
#include "core/composer/composer_mentions.h"
#include "core/composer/composer_text_format.h"
#include "core/composer/composer_value.h"
#include "core/prefs/upload_video_settings.h"
#include "models/app_user.h"
#include "models/message.h"
#include "widgets/emoji/emoji_picker_model.h"
#include "widgets/emoji/sticker_picker_model.h"
#include "widgets/media/media_bank_picker.h"

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QObject>

#include <QVariantList>
#include <functional>

#include <memory>
#include <optional>

class AppTimer;
class TextPair;

class ComposerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with the chat screen's model")
    Q_PROPERTY(QString text READ text NOTIFY valueChanged)
    Q_PROPERTY(int selectionBase READ selectionBase NOTIFY valueChanged)
    Q_PROPERTY(int selectionExtent READ selectionExtent NOTIFY valueChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY sendStateChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY sendStateChanged)
    Q_PROPERTY(Panel panel READ panel NOTIFY panelChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(QString queuedText READ queuedText NOTIFY queuedChanged)
    Q_PROPERTY(QVariantList mentions READ mentions NOTIFY mentionsChanged)
    Q_PROPERTY(bool replying READ replying NOTIFY bannerChanged)
    Q_PROPERTY(QString replyTitle READ replyTitle NOTIFY bannerChanged)
    // The replied message's preview: its text (emoji tokens kept, drawn as
    // stills) or the word for its kind; an animated emoji or a sticker drawn
    // in place of the text; a picture or video thumbnail at the right.
    Q_PROPERTY(QString replyText READ replyText NOTIFY bannerChanged)
    Q_PROPERTY(bool replyRich READ replyRich NOTIFY bannerChanged)
    Q_PROPERTY(QString replyType READ replyType NOTIFY bannerChanged)
    Q_PROPERTY(QString replyEmojiAsset READ replyEmojiAsset NOTIFY bannerChanged)
    Q_PROPERTY(QString replyStickerUrl READ replyStickerUrl NOTIFY bannerChanged)
    Q_PROPERTY(QString replyThumbUrl READ replyThumbUrl NOTIFY bannerChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY bannerChanged)
    Q_PROPERTY(QString editTitle READ editTitle NOTIFY bannerChanged)
    Q_PROPERTY(QString editText READ editText NOTIFY bannerChanged)
    Q_PROPERTY(QString imageButtonIcon READ imageButtonIcon CONSTANT)
    // The microphone in the field, where the screen has a voice sheet.
    Q_PROPERTY(bool microphoneShown READ microphoneShown NOTIFY microphoneChanged)
    Q_PROPERTY(QString attachTooltip READ attachTooltip NOTIFY textsChanged)
    Q_PROPERTY(QString emojiTooltip READ emojiTooltip NOTIFY textsChanged)
    Q_PROPERTY(QString formatTooltip READ formatTooltip NOTIFY textsChanged)
    Q_PROPERTY(QString stickerTooltip READ stickerTooltip NOTIFY textsChanged)
    Q_PROPERTY(QStringList formatLabels READ formatLabels NOTIFY textsChanged)
    Q_PROPERTY(QStringList attachLabels READ attachLabels NOTIFY textsChanged)
    // Made when their panel first opens (the sticker packs load then).
    Q_PROPERTY(EmojiPickerModel* emojiPicker READ emojiPicker NOTIFY panelChanged)
    Q_PROPERTY(StickerPickerModel* stickerPicker READ stickerPicker NOTIFY panelChanged)
    Q_PROPERTY(MediaBankPickerModel* mediaBankPicker READ mediaBankPicker NOTIFY panelChanged)

public:
    enum class Panel { None, Emoji, Stickers, Attach, Format, MediaBank };
    Q_ENUM(Panel)

    static constexpr int kTypingStopMs = 3000;
    static constexpr int kDraftSaveMs = 400;
    static constexpr int kSendDiagMs = 2000;
    static constexpr int kMaxSuggestions = 5;

    ComposerModel(ProviderContainer& container, QString conversationId, QObject* parent = nullptr);
    // Stops typing and saves the draft once more, without waiting.
    ~ComposerModel() override;

    // Another conversation in the same screen: the old one is left as on
    // close, the new one starts as on open.
    void setConversationId(const QString& id);
    QString conversationId() const { return m_conversationId; }

    const ComposerTextValue& value() const { return m_value; }
    QString text() const { return m_value.text; }
    int selectionBase() const { return m_value.base; }
    int selectionExtent() const { return m_value.extent; }
    bool canSend() const;
    QString hint() const;
    Panel panel() const { return m_panel; }
    bool sending() const { return m_sending; }
    QString queuedText() const;
    QVariantList mentions() const;
    QList<AppUser> mentionUsers() const { return m_suggestions; }
    bool replying() const { return m_replyTo.has_value(); }
    QString replyTitle() const;
    QString replyText() const;
    bool replyRich() const;
    QString replyType() const { return m_replyTo ? m_replyTo->type : QString(); }
    QString replyEmojiAsset() const;
    QString replyStickerUrl() const;
    QString replyThumbUrl() const;
    bool editing() const { return m_editing.has_value(); }
    QString editTitle() const;
    QString editText() const;
    QString imageButtonIcon() const;
    QString attachTooltip() const;
    QString emojiTooltip() const;
    QString formatTooltip() const;
    QString stickerTooltip() const;
    QStringList formatLabels() const;
    QStringList attachLabels() const;
    EmojiPickerModel* emojiPicker() const { return m_emojiPicker; }
    StickerPickerModel* stickerPicker() const { return m_stickerPicker; }
    MediaBankPickerModel* mediaBankPicker() const { return m_mediaBankPicker; }
    std::optional<int> emojiInsertOffset() const { return m_emojiInsertOffset; }
    std::optional<QString> replyToId() const;
    std::optional<QString> editingId() const;

    // ---- what the field reports ----
    // An edit by the user: emoji tokens are protected and placeholders
    // expanded; the field follows `valueChanged` when the value differs.
    Q_INVOKABLE void userEdited(const QString& text, int base, int extent);
    Q_INVOKABLE void selectionMoved(int base, int extent);
    // A key pressed in the field; true when the model took it.
    Q_INVOKABLE bool handleKey(int key, int modifiers, const QString& text, bool autoRepeat);

    // ---- commands ----
    Q_INVOKABLE void attachButton();
    Q_INVOKABLE void closePanel();
    Q_INVOKABLE void toggleEmojiPanel();
    Q_INVOKABLE void toggleStickerPanel();
    Q_INVOKABLE void toggleFormatPanel();
    Q_INVOKABLE void toggleAttachPanel();
    // A chip of the formatting toolbar (ChatFormatKind's order).
    Q_INVOKABLE void applyFormat(int kind);
    Q_INVOKABLE void applyMention(const QString& userId);
    Q_INVOKABLE void cancelReply();
    Q_INVOKABLE void cancelEdit();
    // An action of the attach panel: 0 media bank, 1 file, 2 location.
    Q_INVOKABLE void attachAction(int index);
    Q_INVOKABLE void imageButtonTapped();
    Q_INVOKABLE void microphoneTapped();
    bool microphoneShown() const { return m_microphoneShown && m_microphoneAction != nullptr; }
    // What the microphone does (the voice sheet's open), and whether it shows.
    void setMicrophoneAction(std::function<void()> action);
    // What the Location action does when the chat offers more than the
    // place now (a live share); without it the action sends the place now.
    void setLocationAction(std::function<void()> action) { m_locationAction = std::move(action); }
    void setMicrophoneShown(bool shown);
    // The back action: closes an open panel and says so.
    Q_INVOKABLE bool handleSystemBack();
    // A change made by the program (not by the user): no token protection.
    void setFieldValue(const ComposerTextValue& value) { setValue(value); }
    // What Enter does; false when nothing was sent.
    bool sendText();
    void insertTextAtCursor(const QString& text);
    void insertEmoji(const AnimatedEmojiRef& emoji);
    // A sticker tapped in the sticker panel: recorded as recently used and
    // sent at once; the panel stays open for the next one.
    void sendSticker(const StickerRef& sticker);
    // An item tapped in the media bank panel: the panel closes and the
    // item's own media goes out (no upload), answering the message replied
    // to when there is one. Ignored while sending is impossible.
    void sendFromBank(const MediaBankItem& item);
    void startReply(const QString& messageId);
    void startEdit(const QString& messageId);

    // ---- attachments (composer_attach.cpp) ----
    // The File action: one file of any type from the dialog; pictures and
    // videos go through the preview, anything else is queued at once.
    void pickFile();
    // Files dropped on the chat, one after another: pictures and videos
    // through the preview, the rest queued. Ignored while sending is
    // impossible.
    void handleDesktopFileDrop(const QStringList& paths);
    // The Location action: one position fix sent as a location message.
    void sendCurrentLocation();
    // Queues the upload of a local file and its message (the reply, if any,
    // is fixed now) and returns the job's id; the composer is free at once.
    QString sendMediaFile(const QString& path, const QString& type, const QString& name,
                          std::optional<QString> caption = std::nullopt,
                          std::optional<int> durationMs = std::nullopt,
                          std::optional<UploadVideoQuality> quality = std::nullopt);
    // How long the position source may take for the one fix.
    static constexpr int kLocationFixLimitMs = 120000;

signals:
    void valueChanged();
    void sendStateChanged();
    void panelChanged();
    void sendingChanged();
    void queuedChanged();
    void mentionsChanged();
    void bannerChanged();
    void textsChanged();
    // A text was sent or an edit confirmed: the list shows its newest end.
    void sent();
    void microphoneChanged();
    // The field should take the keyboard focus.
    void focusRequested();

private:
    void attach();
    void detach();
    void restoreDraft();
    void setValue(const ComposerTextValue& value);
    void onUserValue(ComposerTextValue value);
    void onTextChanged(const QString& text);
    void stopTyping();
    void scheduleDraftSave();
    void saveDraftNow();
    QString draftText() const;
    void setPanel(Panel panel);
    void togglePanel(Panel panel);
    void rememberEmojiInsertOffset();
    void updateMentions();
    MentionContext mentionContext() const;
    void prepareForSend();
    void runTextSend(bool edit, QJsonObject payload, QString editId, QString text);
    void runQuickSend(QJsonObject payload);
    void leaveReplyAndEdit();
    void leaveEdit(bool onlyIntoEmptyField);
    void showSendError(std::exception_ptr error);
    QCoro::Task<void> pickFileFlow();
    QCoro::Task<void> pickImageFlow(bool gallery);
    // The in-app camera; what its preview sends goes into the chat.
    QCoro::Task<void> cameraFlow();
    // True when the preview sent something.
    QCoro::Task<bool> openMediaPreview(QString name, bool isVideo, QString path,
                                       bool fromDeviceGallery);
    QCoro::Task<void> dropFlow(QStringList paths);
    QCoro::Task<void> pasteFlow();
    QCoro::Task<void> locationFlow();
    void startSendDiag(const QString& kind);
    void stopSendDiag(const QString& kind, const QString& error, qint64 ms, bool ok);
    QString sendDiagContext() const;
    std::optional<Message> messageById(const QString& id) const;
    QString tr(const TextPair& pair) const;

    ProviderContainer& m_container;
    QString m_conversationId;
    FamilyRef<ChatController> m_chat;
    FamilyRef<ConversationByIdNotifier> m_conversation;
    FamilyRef<OutboxCountNotifier> m_outbox;
    ComposerTextValue m_value;
    Panel m_panel = Panel::None;
    bool m_sending = false;
    bool m_typingSent = false;
    std::optional<int> m_emojiInsertOffset;
    std::optional<Message> m_replyTo;
    std::optional<Message> m_editing;
    // What the field held when an edit began; it comes back when it ends.
    std::optional<QString> m_textBeforeEdit;
    QList<AppUser> m_suggestions;
    int m_queued = 0;
    std::unique_ptr<AppTimer> m_typingTimer;
    std::unique_ptr<AppTimer> m_draftTimer;
    std::unique_ptr<AppTimer> m_diagTimer;
    QString m_diagKind;
    qint64 m_sendStartedMs = 0;
    QList<QMetaObject::Connection> m_connections;
    EmojiPickerModel* m_emojiPicker = nullptr;
    StickerPickerModel* m_stickerPicker = nullptr;
    MediaBankPickerModel* m_mediaBankPicker = nullptr;
    // Replaced for every conversation, so late results of the old one drop.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::function<void()> m_microphoneAction;
    std::function<void()> m_locationAction;
    bool m_microphoneShown = false;
};
