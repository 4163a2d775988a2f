#pragma once
// The administrator menu: four admin tools for an administrator, a dash for
// anyone else. Follows the signed-in user's role while it is shown.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

class SettingsAdminScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY isAdminChanged)
    // [{name, icon, title, subtitle, page}] in menu order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY textsChanged)

public:
    explicit SettingsAdminScreenModel(ProviderContainer& container, QObject* parent = nullptr);

    QString title() const;
    QString placeholder() const;
    bool isAdmin() const { return m_isAdmin; }
    QVariantList rows() const;

signals:
    void textsChanged();
    void isAdminChanged();

private:
    void followRole();

    ProviderContainer& m_container;
    bool m_isAdmin = false;
};

// Whether the signed-in user (if any) is an administrator; "Admin" in
// another case is not.
bool signedInIsAdmin(ProviderContainer& container);
