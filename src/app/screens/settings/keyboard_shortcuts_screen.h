#pragma once
// "Keyboard shortcuts": the desktop hotkeys as a cheat sheet. The keys act
// where they belong (composer, chat, media viewer); this page only lists
// them, in English in both languages apart from its title.

#include "core/base/providers.h"
#include "l10n/text_pair.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

struct KeyboardShortcut {
    QString keys;
    QString action;
};

struct KeyboardShortcutGroup {
    QString name;
    QList<KeyboardShortcut> shortcuts;
};

QList<KeyboardShortcutGroup> keyboardShortcutGroups();

class KeyboardShortcutsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    // [{ name, shortcuts: [{ keys, action }] }]
    Q_PROPERTY(QVariant groups READ groups CONSTANT)

public:
    explicit KeyboardShortcutsScreenModel(ProviderContainer& container, QObject* parent = nullptr);

    QString title() const;
    QVariant groups() const;

signals:
    void textsChanged();

private:
    ProviderContainer& m_container;
};

// The look-and-behaviour page's row that opens the sheet.
extern const TextPair kKeyboardShortcutsRow;
extern const TextPair kKeyboardShortcutsRowSubtitle;
