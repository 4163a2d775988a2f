/*
 * Builds a read-only cheat sheet from a fixed table of shortcuts and registers the page that shows
 * it. The table is turned into nested variant maps for QML, while the title alone goes through the
 * localizations and is announced again when the language switches. No key is handled here, so
 * changing an entry changes only what the sheet says.
 */
#include "screens/settings/keyboard_shortcuts_screen.h"

#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"

#include <QVariantList>
#include <QVariantMap>

const TextPair kKeyboardShortcutsRow{"Keyboard shortcuts", "Billenty\u0171parancsok"};
const TextPair kKeyboardShortcutsRowSubtitle{"Desktop hotkeys cheat sheet",
                                             "Asztali gyorsbillenty\u0171k list\u00E1ja"};

// Builds a fresh list on each call, in display order. A key text is not unique: Esc stands under
// both Chat and Media viewer with different actions, so an entry is identified by its group and
// key together.
QList<KeyboardShortcutGroup> keyboardShortcutGroups() {
    return {
        {QStringLiteral("Composer"),
         {{QStringLiteral("Enter"), QStringLiteral("Send message")},
          {QStringLiteral("Shift + Enter"), QStringLiteral("New line")},
          {QStringLiteral("Ctrl + B"), QStringLiteral("Bold")},
          {QStringLiteral("Ctrl + I"), QStringLiteral("Italic")},
          {QStringLiteral("Ctrl + Shift + X"), QStringLiteral("Strikethrough")},
          {QStringLiteral("Ctrl + Shift + M"), QStringLiteral("Monospace")},
          {QStringLiteral("Ctrl + V"), QStringLiteral("Paste image or text")}}},
        {QStringLiteral("Chat"),
         {{QStringLiteral("Esc"), QStringLiteral("Cancel reply / edit")},
          {QStringLiteral("Right-click"), QStringLiteral("Message actions")},
          {QStringLiteral("?"), QStringLiteral("Show this cheat sheet")}}},
        {QStringLiteral("Media viewer"),
         {{QStringLiteral("Esc"), QStringLiteral("Close viewer")},
          {QStringLiteral("\u2190 / \u2192"), QStringLiteral("Previous / next item")}}},
    };
}

KeyboardShortcutsScreenModel::KeyboardShortcutsScreenModel(ProviderContainer& container,
                                                           QObject* parent)
    : QObject(parent), m_container(container) {
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit textsChanged(); });
}

QString KeyboardShortcutsScreenModel::title() const {
    return m_container.read(appLocalizationsProvider).text(kKeyboardShortcutsRow);
}

// Map keys must match the names the QML reads. The table does not depend on the language, which is
// what lets the property be constant while the title needs a change signal.
QVariant KeyboardShortcutsScreenModel::groups() const {
    QVariantList list;
    for (const KeyboardShortcutGroup& group : keyboardShortcutGroups()) {
        QVariantList rows;
        for (const KeyboardShortcut& s : group.shortcuts)
            rows.append(QVariantMap{{QStringLiteral("keys"), s.keys},
                                    {QStringLiteral("action"), s.action}});
        list.append(
            QVariantMap{{QStringLiteral("name"), group.name}, {QStringLiteral("shortcuts"), rows}});
    }
    return list;
}

namespace {
// Constructed during static initialisation; the factory runs later, once per page model wanted,
// and gives the model no parent.
const PageRegistration shortcutsPage{
    {QStringLiteral("KeyboardShortcutsScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/settings/KeyboardShortcutsScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         return new KeyboardShortcutsScreenModel(c);
     }}};
}  // namespace
