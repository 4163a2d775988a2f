#pragma once
// "Notes and what not" among the settings (SettingsJournalScreen.qml): how
// the journal syncs across devices with the way to link one, the ticket
// reminder switch and the two quick-reference switches. Every switch shows
// its new value at once and is stored after.

#include "core/base/providers.h"

#include <QObject>
#include <QVariantMap>
#include "l10n/text_pair.h"

#include <QtQml/qqmlregistration.h>

class SettingsJournalScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the navigator")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool remindersEnabled READ remindersEnabled NOTIFY switchesChanged)
    Q_PROPERTY(bool showPhone READ showPhone NOTIFY switchesChanged)
    Q_PROPERTY(bool showAddress READ showAddress NOTIFY switchesChanged)

public:
    explicit SettingsJournalScreenModel(ProviderContainer& container, QObject* parent = nullptr);

    QVariantMap texts() const;
    bool remindersEnabled() const;
    bool showPhone() const;
    bool showAddress() const;

    Q_INVOKABLE void setRemindersEnabled(bool enabled);
    Q_INVOKABLE void setShowPhone(bool visible);
    Q_INVOKABLE void setShowAddress(bool visible);
    Q_INVOKABLE void openLinkDevice();

signals:
    void textsChanged();
    void switchesChanged();

private:
    ProviderContainer& m_container;
};

// The settings hub's row.
extern const TextPair kSettingsJournalRow;
extern const TextPair kSettingsJournalRowSubtitle;
