#pragma once
// The new group screen: a name, the members ticked from the active people
// (in the user list's order, in the order they were ticked), and the create
// action, which replaces this screen by the new group's chat page.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <memory>

class NewGroupScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString createText READ createText NOTIFY textsChanged)
    Q_PROPERTY(QString nameLabel READ nameLabel NOTIFY textsChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // {userId, name, user, isBot, subtitle, selected} per candidate.
    Q_PROPERTY(QVariantList candidates READ candidates NOTIFY candidatesChanged)
    Q_PROPERTY(bool creating READ creating NOTIFY creatingChanged)

public:
    explicit NewGroupScreenModel(ProviderContainer& container, QObject* parent = nullptr);
    ~NewGroupScreenModel() override;

    QString title() const;
    QString createText() const;
    QString nameLabel() const;
    QString name() const { return m_name; }
    void setName(const QString& name);
    QVariantList candidates() const;
    bool creating() const { return m_creating; }
    QStringList selectedIds() const { return m_selectedIds; }

    Q_INVOKABLE void setSelected(const QString& userId, bool selected);
    Q_INVOKABLE void create();
    // After a failed create, so the user can try again.
    void resetCreating();

signals:
    void textsChanged();
    void nameChanged();
    void candidatesChanged();
    void creatingChanged();
    // The create request ended (the screen was replaced, or it failed).
    void createFinished(bool created);

private:
    ProviderContainer& m_container;
    QString m_name;
    QStringList m_selectedIds;
    bool m_creating = false;
    int m_routeId = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
