#pragma once
// Chat wallpapers: seven fixed presets, the account's default kept on this
// device, each conversation's own choice kept on the server (per user, seen
// by that user alone), and what a chat shows: its own choice, else the
// default.
#include "core/base/async_value.h"
#include "core/base/providers.h"
#include "models/conversation.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

struct SessionState;

struct WallpaperPreset {
    QString id;
    QString label;         // English only
    QList<QColor> colors;  // top to bottom; empty for the plain preset
    // Whether a gradient is painted at all (the plain preset paints none).
    bool hasGradient() const { return !colors.isEmpty(); }
};

// In the picker's order; the first is the plain "none".
const QList<WallpaperPreset>& wallpaperPresets();
// The preset with that id, else the plain one.
const WallpaperPreset& wallpaperPresetById(const QString& id);

struct ChatWallpaperState {
    QString defaultId = QStringLiteral("none");
    ChatWallpaperState copyWith(std::optional<QString> newDefaultId) const {
        return {newDefaultId.value_or(defaultId)};
    }
    bool operator==(const ChatWallpaperState&) const = default;
};

// The signed-in account's default wallpaper. Each account signed in loads its
// own key once; older keys (one shared default, per-chat keys) are cleaned up
// on that load.
class ChatWallpaperNotifier : public StateNotifier<ChatWallpaperState> {
    Q_OBJECT
public:
    explicit ChatWallpaperNotifier(ProviderContainer& container);

    // Nothing happens while nobody is signed in.
    void setDefault(const QString& id);

    static QString defaultKey(const QString& accountId);
    static constexpr const char* kLegacyDefaultKey = "wallpaper_default";
    static constexpr const char* kLegacyChatKeyPrefix = "wallpaper_chat_";

private:
    void follow(const SessionState& session);
    void load(const QString& accountId);

    ProviderContainer& m_container;
    QString m_loadedAccountId;
};

extern const Provider<ChatWallpaperNotifier> chatWallpaperProvider;

// This user's own settings of one conversation, from the server: fetched when
// first held, again on refresh(), on "conversation:updated" for it (another
// device of the same user changed it) and when the socket reconnects.
class ConversationMeStateNotifier : public StateNotifier<AsyncValue<ConversationMeState>> {
    Q_OBJECT
public:
    ConversationMeStateNotifier(ProviderContainer& container, QString conversationId);
    void refresh();

private:
    ProviderContainer& m_container;
    QString m_conversationId;
    int m_generation = 0;
};

extern const Family<ConversationMeStateNotifier, QString> conversationMeStateProvider;

// The chat's own choice while the state holds one, else the default (also
// while it loads or after it failed).
QString resolveChatWallpaperId(const QString& defaultId,
                               const AsyncValue<ConversationMeState>& meState);

// The preset id a conversation shows, following both the default and the
// conversation's own choice.
class ChatWallpaperIdNotifier : public StateNotifier<QString> {
    Q_OBJECT
public:
    ChatWallpaperIdNotifier(ProviderContainer& container, QString conversationId);
    ConversationMeStateNotifier& meState() const { return *m_meState; }

private:
    void recompute();

    // Held rather than read from the container on each change: an answer that
    // arrives while the container is being torn down must not recreate it.
    QPointer<ChatWallpaperNotifier> m_defaults;
    FamilyRef<ConversationMeStateNotifier> m_meState;
};

extern const Family<ChatWallpaperIdNotifier, QString> chatWallpaperIdProvider;

// Writes the conversation's own choice (none: back to the account default),
// then refetches its state so every view of it follows. Throws the HTTP
// client's error when the write fails.
QCoro::Task<void> setConversationWallpaper(ProviderContainer* container, QString conversationId,
                                           std::optional<QString> wallpaperId);

// Where the picker sheet is asked for; the root view's sheet host listens.
class ChatWallpaperPickerRequests : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through App.wallpaperPicker")
public:
    using QObject::QObject;
signals:
    // An empty id: the account default.
    void requested(const QString& conversationId);
};

extern const Provider<ChatWallpaperPickerRequests> chatWallpaperPickerRequestsProvider;

// Opens the wallpaper picker for the conversation, or for the account
// default when the id is empty.
void showChatWallpaperPicker(ProviderContainer& container, const QString& conversationId = {});
