#pragma once
// "Look & behaviour": which identity (name and icon) the client shows, which
// cards the home offers, the default chat wallpaper, how chats draw bubbles,
// thumbnails and link previews, and two start-up behaviours, with a link to
// the keyboard shortcut sheet. The page keeps no state: it shows what the
// owning notifiers hold and changes it through them.

#include "core/base/providers.h"
#include "l10n/text_pair.h"
#include "screens/settings/app_style_rows.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariant>
#include <QVariantList>

class SettingsAppStyleScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QVariant texts READ texts NOTIFY textsChanged)
    // [{index, name, icon, option}], in index order.
    Q_PROPERTY(QVariantList identities READ identities NOTIFY textsChanged)
    Q_PROPERTY(int selectedIdentity READ selectedIdentity NOTIFY selectedIdentityChanged)
    Q_PROPERTY(AppStyleSwitchRowsModel* homeRows READ homeRows CONSTANT)
    Q_PROPERTY(AppStyleSwitchRowsModel* chatRows READ chatRows CONSTANT)
    Q_PROPERTY(AppStyleSwitchRowsModel* behaviourRows READ behaviourRows CONSTANT)
public:
    explicit SettingsAppStyleScreenModel(ProviderContainer& container, QObject* parent = nullptr);
    QVariant texts() const;
    QVariantList identities() const;
    int selectedIdentity() const;
    AppStyleSwitchRowsModel* homeRows() { return &m_homeRows; }
    AppStyleSwitchRowsModel* chatRows() { return &m_chatRows; }
    AppStyleSwitchRowsModel* behaviourRows() { return &m_behaviourRows; }

    // The identity card `index` was tapped: the selected one changes nothing.
    Q_INVOKABLE void selectIdentity(int index);
    // The sheet for the default every chat without its own choice shows.
    Q_INVOKABLE void openDefaultWallpaper();

signals:
    void textsChanged();
    void selectedIdentityChanged();

private:
    ProviderContainer& m_container;
    AppStyleSwitchRowsModel m_homeRows;
    AppStyleSwitchRowsModel m_chatRows;
    AppStyleSwitchRowsModel m_behaviourRows;
};

// The page's title, which the settings hub's row also shows.
extern const TextPair kSettingsAppStyleRow;
