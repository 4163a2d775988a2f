#pragma once
// "Look & behaviour": the settings that change how the client looks. So far
// its "Chats" section, whose row opens the wallpaper sheet for the account's
// default wallpaper.

#include "core/base/providers.h"
#include "l10n/text_pair.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariant>

class SettingsAppStyleScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QVariant texts READ texts NOTIFY textsChanged)
public:
    explicit SettingsAppStyleScreenModel(ProviderContainer& container, QObject* parent = nullptr);
    QVariant texts() const;
    // The sheet for the default every chat without its own choice shows.
    Q_INVOKABLE void openDefaultWallpaper();

signals:
    void textsChanged();

private:
    ProviderContainer& m_container;
};

// The page's title, which the settings hub's row also shows.
extern const TextPair kSettingsAppStyleRow;
