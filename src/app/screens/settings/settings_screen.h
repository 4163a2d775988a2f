#pragma once
// The settings hub: the profile header, the card of the account's pages
// (some shown only to whom they concern), the group chat row while the home
// hides its own, notifications, app updates with their dot, fun facts and
// the server, diagnostics, signing out and the version footer. Without a
// signed-in user it has nothing to show but a loader.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

class LocalizationsNotifier;

// One row of the hub's main card.
struct SettingsHubRow {
    QString name;  // the row's objectName
    QString icon;
    QString title;
    QString subtitle;
    QString page;  // the page kind it opens
    bool shown = true;
};

class SettingsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    // A user is signed in and known; until then only a loader shows.
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY profileChanged)
    // The signed-in user as the avatar reads it; empty while signed out.
    Q_PROPERTY(QVariantMap profileUser READ profileUser NOTIFY profileChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY profileChanged)
    Q_PROPERTY(QString email READ email NOTIFY profileChanged)
    Q_PROPERTY(QString adminPill READ adminPill NOTIFY textsChanged)
    Q_PROPERTY(QString profileHint READ profileHint NOTIFY textsChanged)
    // Every row the main card can hold, in order, each {name, icon, title,
    // subtitle, page, shown}. Always as many, so that the page keeps its row
    // items while rows come and go.
    Q_PROPERTY(QVariantList mainRows READ mainRows NOTIFY mainRowsChanged)
    Q_PROPERTY(int mainRowCount READ mainRowCount CONSTANT)
    // The home no longer offers its group chat card, so the hub does.
    Q_PROPERTY(bool groupRowVisible READ groupRowVisible NOTIFY groupRowVisibleChanged)
    Q_PROPERTY(QString newGroupTitle READ newGroupTitle NOTIFY textsChanged)
    Q_PROPERTY(QString newGroupSubtitle READ newGroupSubtitle NOTIFY textsChanged)
    Q_PROPERTY(QString notificationsTitle READ notificationsTitle NOTIFY textsChanged)
    Q_PROPERTY(QString notificationsSubtitle READ notificationsSubtitle NOTIFY textsChanged)
    Q_PROPERTY(QString appUpdatesTitle READ appUpdatesTitle NOTIFY textsChanged)
    Q_PROPERTY(QString appUpdatesSubtitle READ appUpdatesSubtitle NOTIFY textsChanged)
    // An update is available or downloaded and waits for the user.
    Q_PROPERTY(bool appUpdateDot READ appUpdateDot NOTIFY appUpdateDotChanged)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY isAdminChanged)
    // The cats' tracking is switched on and open to this user.
    Q_PROPERTY(bool kittenVisible READ kittenVisible NOTIFY kittenVisibleChanged)
    Q_PROPERTY(QString funFactsTitle READ funFactsTitle NOTIFY textsChanged)
    Q_PROPERTY(QString funFactsSubtitle READ funFactsSubtitle NOTIFY textsChanged)
    Q_PROPERTY(QString serverTitle READ serverTitle NOTIFY textsChanged)
    Q_PROPERTY(QString serverSubtitle READ serverSubtitle NOTIFY textsChanged)
    Q_PROPERTY(QString diagnosticSection READ diagnosticSection NOTIFY textsChanged)
    Q_PROPERTY(QString diagnosticTitle READ diagnosticTitle NOTIFY textsChanged)
    Q_PROPERTY(QString diagnosticSubtitle READ diagnosticSubtitle NOTIFY textsChanged)
    Q_PROPERTY(QString signOutTitle READ signOutTitle NOTIFY textsChanged)
    Q_PROPERTY(QString signOutQuestion READ signOutQuestion NOTIFY textsChanged)
    Q_PROPERTY(QString cancelText READ cancelText NOTIFY textsChanged)
    Q_PROPERTY(QString madeByText READ madeByText CONSTANT)
    Q_PROPERTY(QString versionText READ versionText NOTIFY textsChanged)

public:
    explicit SettingsScreenModel(ProviderContainer& container, QObject* parent = nullptr);

    QString title() const;
    bool signedIn() const;
    QVariantMap profileUser() const;
    QString displayName() const;
    QString email() const;
    QString adminPill() const;
    QString profileHint() const;
    // The main card's rows, each shown or not by its condition.
    QList<SettingsHubRow> rows() const;
    QVariantList mainRows() const;
    int mainRowCount() const;
    bool groupRowVisible() const;
    QString newGroupTitle() const;
    QString newGroupSubtitle() const;
    // The section and its one row read the same.
    QString notificationsTitle() const;
    QString notificationsSubtitle() const;
    QString appUpdatesTitle() const;
    QString appUpdatesSubtitle() const;
    bool appUpdateDot() const;
    bool isAdmin() const { return m_isAdmin; }
    bool kittenVisible() const;
    QString funFactsTitle() const;
    QString funFactsSubtitle() const;
    QString serverTitle() const;
    QString serverSubtitle() const;
    QString diagnosticSection() const;
    QString diagnosticTitle() const;
    QString diagnosticSubtitle() const;
    QString signOutTitle() const;
    QString signOutQuestion() const;
    QString cancelText() const;
    QString madeByText() const;
    QString versionText() const;

    // The confirmed sign-out: the session ends at once (its clean-up goes
    // on by itself) and no page of the account stays open.
    Q_INVOKABLE void signOut();

signals:
    void textsChanged();
    void profileChanged();
    void mainRowsChanged();
    void isAdminChanged();
    void appUpdateDotChanged();
    void kittenVisibleChanged();
    void groupRowVisibleChanged();

private:
    ProviderContainer& m_container;
    LocalizationsNotifier& m_l10n;
    bool m_isAdmin = false;
};
