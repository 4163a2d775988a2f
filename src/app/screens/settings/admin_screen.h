#pragma once
// The admin panel: the server's people (bots left out) with their actions,
// adding a person and uploading a sticker pack. The list is the one the
// users notifier holds; every change reloads it from the server.

#include "core/base/providers.h"
#include "models/app_user.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

// The subtitle of a person's row: e-mail, role mark and deactivation mark.
QString adminUserSubtitle(const AppUser& user, const class LocalizationsNotifier& l10n);
// The actions offered on another person's row, as [{value, text}].
QVariantList adminUserActions(const AppUser& user, const class LocalizationsNotifier& l10n);

class AdminUserListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the admin panel")
public:
    enum Role {
        UserIdRole = Qt::UserRole + 1,
        DisplayNameRole,
        SubtitleRole,
        PersonRole,
        IsSelfRole,
        ActionsRole,
    };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    struct Row {
        AppUser user;
        QString subtitle;
        bool isSelf = false;
        QVariantList actions;
    };
    void setRows(QList<Row> rows);
    const QList<Row>& rows() const { return m_rows; }

private:
    QList<Row> m_rows;
};

class AdminScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(AdminUserListModel* users READ users CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit AdminScreenModel(ProviderContainer& container, QObject* parent = nullptr);
    ~AdminScreenModel() override;

    AdminUserListModel* users() { return &m_users; }
    QVariantMap texts() const;
    bool busy() const { return m_busy > 0; }

    // "activate", "deactivate", "promote" or "demote" on a person.
    Q_INVOKABLE void runAction(const QString& userId, const QString& action);
    // The reset prompt's answer: a blank answer changes nothing; any other is
    // sent exactly as typed, spaces included.
    Q_INVOKABLE void resetPassword(const QString& userId, const QString& password);
    // The add dialog's answer; the server checks the fields.
    Q_INVOKABLE void addUser(const QString& displayName, const QString& email,
                             const QString& password);
    // The name prompt's answer: trimmed, a blank one stops before the file
    // dialog; then the picked files go up as one pack.
    Q_INVOKABLE void uploadStickers(const QString& packName);

signals:
    void textsChanged();
    void busyChanged();
    // After each action ended, whatever its outcome (tests wait on it).
    void actionFinished();

private:
    void rebuild();
    void finish(const QString& error, const QString& successText);
    void startBusy();

    ProviderContainer& m_container;
    AdminUserListModel m_users;
    int m_busy = 0;
};
