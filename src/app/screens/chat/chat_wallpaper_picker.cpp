/*
 * Registers the wallpaper picker page and implements its model, along with the model that gives a
 * chat its background colours. The picker has two modes, set by whether a conversation id was
 * given: with one it holds that conversation's own state and writes through an asynchronous task,
 * without one it sets the account default at once. The tiles are built afresh from the providers
 * on each read, and a tile's key comes back through choose. The background model only follows the
 * resolved wallpaper id and looks up its preset.
 */
#include "screens/chat/chat_wallpaper_picker.h"

#include "core/base/task_outcome.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "l10n/text_pair.h"

#include <QCoro/QCoroTask>

namespace {
namespace WallpaperPickerTexts {
const TextPair title{"Chat wallpaper", "Csevegés háttér"};
const TextPair onlyYou{"Only visible to you — others in this chat won't see it",
                       "Csak neked látszik — a beszélgetés többi tagja nem látja"};
const TextPair followDefault{"Default", "Alapértelmezett"};
const TextPair none{"None", "Nincs"};
const TextPair failed{"Couldn't change the wallpaper", "Nem sikerült módosítani a hátteret"};
}  // namespace WallpaperPickerTexts

// Shares one key space with the preset ids, so no preset may have this id: choose would take it
// for the Default tile.
const QString kFollowDefaultTileKey = QStringLiteral("default");

// Made by the picker's host (App.createPageModel); args: {conversationId},
// empty for the account default.
const PageRegistration wallpaperPickerPage{
    {QStringLiteral("ChatWallpaperPicker"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/chat/ChatWallpaperPickerSheet.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         // A missing argument also becomes an empty string and so opens the picker for the account
         // default.
         return new ChatWallpaperPickerModel(
             c, page.args.value(QStringLiteral("conversationId")).toString());
     }}};

}  // namespace

ChatWallpaperPickerModel::ChatWallpaperPickerModel(ProviderContainer& container,
                                                   QString conversationId, QObject* parent)
    : QObject(parent), m_container(container), m_conversationId(std::move(conversationId)) {
    container.read(chatWallpaperProvider)
        .listen(this, [this](const ChatWallpaperState&, const ChatWallpaperState&) {
            emit tilesChanged();
        });
    // m_meState stays null without a conversation, and followsDefault and tiles use that to tell
    // the two modes apart.
    if (!m_conversationId.isEmpty()) {
        m_meState = container.acquire(conversationMeStateProvider, m_conversationId);
        m_meState->listen(this, [this](const auto&, const auto&) { emit tilesChanged(); });
    }
    // The tile labels are translated too, so the tiles have to be read again along with the texts.
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        emit tilesChanged();
    });
}

QString ChatWallpaperPickerModel::title() const {
    return m_container.read(appLocalizationsProvider).text(WallpaperPickerTexts::title);
}

QString ChatWallpaperPickerModel::subtitle() const {
    if (m_conversationId.isEmpty()) return {};
    return m_container.read(appLocalizationsProvider).text(WallpaperPickerTexts::onlyYou);
}

// True also while the conversation's state has no value yet, so the Default tile is selected until
// an own wallpaper id is known. Without a conversation it is false, which lets tiles mark a preset
// instead.
bool ChatWallpaperPickerModel::followsDefault() const {
    if (!m_meState) return false;
    const auto& me = m_meState->state();
    return !(me.value && me.value->wallpaperId);
}

QVariantList ChatWallpaperPickerModel::tiles() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const QString defaultId = m_container.read(chatWallpaperProvider).state().defaultId;
    const bool following = followsDefault();
    const QString current =
        m_meState ? resolveChatWallpaperId(defaultId, m_meState->state()) : defaultId;
    QVariantList out;
    if (m_meState) {
        out.append(QVariantMap{{"key", kFollowDefaultTileKey},
                               {"label", l10n.text(WallpaperPickerTexts::followDefault)},
                               {"gradient", false},
                               {"icon", QStringLiteral("restore")},
                               {"selected", following}});
    }
    // A preset is marked only when the conversation does not follow the default. If the default is
    // preset A and the conversation has no id of its own, the Default tile is selected and A's
    // tile is not. In account mode A's tile is the selected one.
    for (const WallpaperPreset& preset : wallpaperPresets()) {
        const bool plain = !preset.hasGradient();
        QVariantMap tile{{"key", preset.id},
                         {"label", plain ? l10n.text(WallpaperPickerTexts::none) : preset.label},
                         {"gradient", !plain},
                         {"icon", plain ? QStringLiteral("block") : QString()},
                         {"selected", !following && current == preset.id}};
        // The plain tile has no "top" or "bottom" entry, so readers must check "gradient" first.
        if (!plain) {
            tile.insert("top", preset.colors.front());
            tile.insert("bottom", preset.colors.back());
        }
        out.append(tile);
    }
    return out;
}

void ChatWallpaperPickerModel::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    emit busyChanged();
}

void ChatWallpaperPickerModel::choose(const QString& key) {
    if (m_busy) return;
    if (m_conversationId.isEmpty()) {
        // The account default cannot follow itself, and tiles offers no such tile in this mode.
        if (key == kFollowDefaultTileKey) return;
        m_container.read(chatWallpaperProvider).setDefault(key);
        emit closeRequested();
        return;
    }
    // No id means the conversation goes back to following the account default.
    const std::optional<QString> id =
        key == kFollowDefaultTileKey ? std::nullopt : std::optional<QString>(key);
    // Set before the write starts, so that a second tap returns early until the outcome is in.
    setBusy(true);
    auto writing = captureOutcome(setConversationWallpaper(&m_container, m_conversationId, id));
    // With this object as context, the callback is not run once the model is destroyed, for
    // example when the sheet is closed during the write. Busy is cleared first on both outcomes,
    // so a failed write can be tried again.
    QCoro::connect(std::move(writing), this, [this](const TaskOutcome<void>& outcome) {
        setBusy(false);
        if (outcome.ok()) {
            emit closeRequested();
            return;
        }
        qWarning() << "ChatWallpaperPickerModel choose failed:" << errorTextOf(outcome.error);
        m_container.read(appToastProvider)
            .error(m_container.read(appLocalizationsProvider).text(WallpaperPickerTexts::failed));
    });
}

ChatWallpaperModel::ChatWallpaperModel(ProviderContainer& container, const QString& conversationId,
                                       QObject* parent)
    : QObject(parent), m_id(container.acquire(chatWallpaperIdProvider, conversationId)) {
    m_id->listen(this, [this](const QString&, const QString&) { emit changed(); });
}

// The empty check is needed because front() must not be called on an empty list. A list of one
// colour gives the same top and bottom.
QColor ChatWallpaperModel::top() const {
    const auto& colors = preset().colors;
    return colors.isEmpty() ? QColor(Qt::transparent) : colors.front();
}

QColor ChatWallpaperModel::bottom() const {
    const auto& colors = preset().colors;
    return colors.isEmpty() ? QColor(Qt::transparent) : colors.back();
}
