/*
 * Gathers the look and behaviour settings into one page model: the app identity cards, three
 * switch lists, the default wallpaper and the texts for the shortcut sheet's row. The switch lists
 * are models of their own, built from row tables and the shared container, so their changes do not
 * pass through this class. An identity tap goes to the identity notifier, and the selection signal
 * is sent when that notifier reports a different index.
 */
#include "screens/settings/settings_app_style_screen.h"

#include "core/chat/chat_wallpaper.h"
#include "core/shell/app_identity.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "screens/settings/keyboard_shortcuts_screen.h"

#include <QVariantMap>

const TextPair kSettingsAppStyleRow{"Look & behaviour", "Megjelen\u00E9s \u00E9s viselked\u00E9s"};

namespace {
const TextPair kAppStyleIdentitySection{"App icon style", "Alkalmaz\u00E1s ikon st\u00EDlus"};
const TextPair kAppStyleIdentityHint{
    "Choose the app icon shown on your home screen",
    "V\u00E1laszd ki a kezd\u0151k\u00E9perny\u0151n megjelen\u0151 ikont"};
const TextPair kAppStyleIdentityOption{"Option %1", "%1. lehet\u0151s\u00E9g"};
const TextPair kAppStyleHomeSection{"Home screen", "Kezd\u0151k\u00E9perny\u0151"};
const TextPair kAppStyleChatsSection{"Chats", "Cseveg\u00E9sek"};
const TextPair kAppStyleBehaviourSection{"Behaviour", "Viselked\u00E9s"};
const TextPair kAppStyleDefaultWallpaper{"Default chat wallpaper",
                                         "Alap\u00E9rtelmezett cseveg\u00E9s h\u00E1tt\u00E9r"};
const TextPair kAppStyleDefaultWallpaperSub{
    "Background for chats without their own wallpaper",
    "H\u00E1tt\u00E9r a saj\u00E1t h\u00E1tt\u00E9r n\u00E9lk\u00FCli cseveg\u00E9sekhez"};
}  // namespace

// The three row models are members and also have this object as QObject parent. That does not
// delete them twice: members are destroyed before the QObject base, and each leaves its parent's
// child list as it goes.
SettingsAppStyleScreenModel::SettingsAppStyleScreenModel(ProviderContainer& container,
                                                         QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_homeRows(container, appStyleHomeRows(), this)
    , m_chatRows(container, appStyleChatRows(), this)
    , m_behaviourRows(container, appStyleBehaviourRows(), this) {
    m_container.read(appLocalizationsProvider).onSwitch(this, [this] { emit textsChanged(); });
    m_container.read(appIdentityProvider)
        .listen(this, [this](const AppIdentityOption& previous, const AppIdentityOption& next) {
            // The cards are compared by index, so a notification that keeps the same identity does
            // not make QML read the selection again.
            if (previous.index != next.index) emit selectedIdentityChanged();
        });
}

QVariant SettingsAppStyleScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    // The keys are the names QML reads. The shortcut texts come from the shortcut sheet's own
    // file, so the row and the title of the page it opens cannot drift apart.
    return QVariantMap{
        {QStringLiteral("title"), l10n.text(kSettingsAppStyleRow)},
        {QStringLiteral("identitySection"), l10n.text(kAppStyleIdentitySection)},
        {QStringLiteral("identityHint"), l10n.text(kAppStyleIdentityHint)},
        {QStringLiteral("home"), l10n.text(kAppStyleHomeSection)},
        {QStringLiteral("chats"), l10n.text(kAppStyleChatsSection)},
        {QStringLiteral("behaviour"), l10n.text(kAppStyleBehaviourSection)},
        {QStringLiteral("defaultWallpaper"), l10n.text(kAppStyleDefaultWallpaper)},
        {QStringLiteral("defaultWallpaperSub"), l10n.text(kAppStyleDefaultWallpaperSub)},
        {QStringLiteral("shortcuts"), l10n.text(kKeyboardShortcutsRow)},
        {QStringLiteral("shortcutsSub"), l10n.text(kKeyboardShortcutsRowSubtitle)}};
}

QVariantList SettingsAppStyleScreenModel::identities() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    QVariantList out;
    // Only the numbered option text is translated; the name is passed on as stored. Numbering
    // starts at 1 for people while the index starts at 0: index 0 reads "Option 1", or "1."
    // followed by the Hungarian word. That text is why the list is announced again with
    // textsChanged.
    for (const AppIdentityOption& option : appIdentityOptions())
        out.append(QVariantMap{
            {QStringLiteral("index"), option.index},
            {QStringLiteral("name"), option.label},
            {QStringLiteral("icon"), option.iconAsset},
            {QStringLiteral("option"), l10n.text(kAppStyleIdentityOption).arg(option.index + 1)}});
    return out;
}

int SettingsAppStyleScreenModel::selectedIdentity() const {
    return m_container.read(appIdentityProvider).state().index;
}

void SettingsAppStyleScreenModel::selectIdentity(int index) {
    const QList<AppIdentityOption>& options = appIdentityOptions();
    // The range is tested first because at() needs a valid position. The same number serves as
    // list position and is compared with the selected option's own index, so each option's index
    // must equal its place in the list.
    if (index < 0 || index >= options.size() || index == selectedIdentity()) return;
    // No signal is sent from here; the listener set up in the constructor does that once the
    // notifier has changed.
    m_container.read(appIdentityProvider).select(options.at(index));
}

void SettingsAppStyleScreenModel::openDefaultWallpaper() {
    // Only the container is passed, with no chat named, so the picker opens for the default.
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
