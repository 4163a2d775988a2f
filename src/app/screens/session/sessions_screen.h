#pragma once
// The device sessions screen: the devices where the account is signed in,
// signing one of them out, all the others, or every device with this one.

#include "core/base/providers.h"
#include "models/app_user.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QDateTime>
#include <QObject>
#include <QTimeZone>

class AppToast;

// "Active now", "5m ago", "14:05", "3d ago", "Dec 7", by the time since `lastSeen`.
QString sessionLastSeenText(const QDateTime& lastSeen, const QDateTime& now, const QTimeZone& zone);
// The outline icon and the pastel tile colour of a platform.
QString sessionPlatformIcon(const QString& platform);
QString sessionPlatformColor(const QString& platform);

class SessionListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the sessions screen")

public:
    enum Role {
        SessionIdRole = Qt::UserRole + 1,
        DeviceLabelRole,
        SubtitleRole,
        IconRole,
        TileColorRole,
        CurrentRole,
    };
    explicit SessionListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setSessions(QList<AuthSession> sessions, QList<QString> subtitles);
    const QList<AuthSession>& sessions() const { return m_sessions; }

private:
    QList<AuthSession> m_sessions;
    QList<QString> m_subtitles;
};

class SessionsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(SessionListModel* sessions READ sessions CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(int otherCount READ otherCount NOTIFY changed)
    Q_PROPERTY(QString signOutOthersText READ signOutOthersText NOTIFY changed)

public:
    SessionsScreenModel(ProviderContainer& container, QObject* parent = nullptr);
    ~SessionsScreenModel() override;

    SessionListModel* sessions() { return &m_list; }
    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText; }
    int otherCount() const;
    QString signOutOthersText() const;
    // The screen's fixed texts by key ("title", "hint", "cancel", ...).
    Q_INVOKABLE QString label(const QString& key) const;

    Q_INVOKABLE void load();
    // "Sign out "<label>" remotely?"
    Q_INVOKABLE QString deviceDialogText(const QString& sessionId) const;
    // The three actions, run after their dialog was confirmed.
    Q_INVOKABLE void signOutDevice(const QString& sessionId);
    Q_INVOKABLE void signOutOthers();
    Q_INVOKABLE void signOutAll();

signals:
    void changed();
    // After each action's request and reload ended (tests wait on it).
    void actionFinished();

private:
    void applyLoad(std::optional<QList<AuthSession>> sessions, QString error);
    void afterSignOut(QString error, QString successText, bool signOutHere);
    QString text(const class TextPair& pair) const;

    ProviderContainer& m_container;
    SessionListModel m_list;
    bool m_loading = true;
    QString m_errorText;
};
