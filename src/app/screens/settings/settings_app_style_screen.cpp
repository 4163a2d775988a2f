#include "screens/settings/settings_app_style_screen.h"

#include "core/chat/chat_wallpaper.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "screens/settings/keyboard_shortcuts_screen.h"

#include <QVariantMap>

const TextPair kSettingsAppStyleRow{"Look & behaviour", "Megjelen\u00E9s \u00E9s viselked\u00E9s"};

namespace {
const TextPair kChatsSection{"Chats", "Cseveg\u00E9sek"};
const TextPair kDefaultWallpaper{"Default chat wallpaper",
                                 "Alap\u00E9rtelmezett cseveg\u00E9s h\u00E1tt\u00E9r"};
const TextPair kDefaultWallpaperSub{
    "Background for chats without their own wallpaper",
    "H\u00E1tt\u00E9r a saj\u00E1t h\u00E1tt\u00E9r n\u00E9lk\u00FCli cseveg\u00E9sekhez"};
}  // namespace

SettingsAppStyleScreenModel::SettingsAppStyleScreenModel(ProviderContainer& container,
                                                         QObject* parent)
    : QObject(parent), m_container(container) {
    m_container.read(appLocalizationsProvider).onSwitch(this, [this] { emit textsChanged(); });
}

QVariant SettingsAppStyleScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return QVariantMap{{QStringLiteral("title"), l10n.text(kSettingsAppStyleRow)},
                       {QStringLiteral("chats"), l10n.text(kChatsSection)},
                       {QStringLiteral("defaultWallpaper"), l10n.text(kDefaultWallpaper)},
                       {QStringLiteral("defaultWallpaperSub"), l10n.text(kDefaultWallpaperSub)},
                       {QStringLiteral("shortcuts"), l10n.text(kKeyboardShortcutsRow)},
                       {QStringLiteral("shortcutsSub"), l10n.text(kKeyboardShortcutsRowSubtitle)}};
}

void SettingsAppStyleScreenModel::openDefaultWallpaper() {
    showChatWallpaperPicker(m_container);
}

namespace {
const PageRegistration appStylePage{
    {QStringLiteral("SettingsAppStyleScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/settings/SettingsAppStyleScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         return new SettingsAppStyleScreenModel(c);
     }}};
}  // namespace
