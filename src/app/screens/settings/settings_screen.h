#pragma once
// The settings hub, so far with the rows whose pages exist: look and
// behaviour, language, camera, the administrator menu (administrators only),
// notifications, app updates, fun facts, the server's statistics, storage,
// the diagnostic entry, signing out and the version footer. The profile
// header and the other rows come with their pages.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

class LocalizationsNotifier;

class SettingsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString appStyleTitle READ appStyleTitle NOTIFY textsChanged)
    Q_PROPERTY(QString privacyTitle READ privacyTitle NOTIFY textsChanged)
    Q_PROPERTY(QString languageTitle READ languageTitle NOTIFY textsChanged)
    // The current choice's label; follows the choice and the interface's language.
    Q_PROPERTY(QString languageSubtitle READ languageSubtitle NOTIFY languageChanged)
    Q_PROPERTY(QString funFactsTitle READ funFactsTitle NOTIFY textsChanged)
    Q_PROPERTY(QString funFactsSubtitle READ funFactsSubtitle NOTIFY textsChanged)
    Q_PROPERTY(QString cameraTitle READ cameraTitle NOTIFY textsChanged)
    Q_PROPERTY(QString cameraSubtitle READ cameraSubtitle NOTIFY textsChanged)
    Q_PROPERTY(QString journalTitle READ journalTitle NOTIFY textsChanged)
    Q_PROPERTY(QString journalSubtitle READ journalSubtitle NOTIFY textsChanged)
    Q_PROPERTY(QString notificationsTitle READ notificationsTitle NOTIFY textsChanged)
    Q_PROPERTY(QString notificationsSubtitle READ notificationsSubtitle NOTIFY textsChanged)
    Q_PROPERTY(QString appUpdatesTitle READ appUpdatesTitle NOTIFY textsChanged)
    Q_PROPERTY(QString appUpdatesSubtitle READ appUpdatesSubtitle NOTIFY textsChanged)
    // An update is available or downloaded and waits for the user.
    Q_PROPERTY(bool appUpdateDot READ appUpdateDot NOTIFY appUpdateDotChanged)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY isAdminChanged)
    Q_PROPERTY(QString adminTitle READ adminTitle NOTIFY textsChanged)
    // The cats' tracking is switched on and open to this user.
    Q_PROPERTY(bool kittenVisible READ kittenVisible NOTIFY kittenVisibleChanged)
    Q_PROPERTY(QString kittenTitle READ kittenTitle NOTIFY textsChanged)
    Q_PROPERTY(QString serverTitle READ serverTitle NOTIFY textsChanged)
    Q_PROPERTY(QString serverSubtitle READ serverSubtitle NOTIFY textsChanged)
    Q_PROPERTY(QString diagnosticSection READ diagnosticSection NOTIFY textsChanged)
    Q_PROPERTY(QString diagnosticTitle READ diagnosticTitle NOTIFY textsChanged)
    Q_PROPERTY(QString diagnosticSubtitle READ diagnosticSubtitle NOTIFY textsChanged)
    Q_PROPERTY(QString storageSection READ storageSection NOTIFY textsChanged)
    Q_PROPERTY(QString storageTitle READ storageTitle NOTIFY textsChanged)
    Q_PROPERTY(QString storageSubtitle READ storageSubtitle NOTIFY textsChanged)
    Q_PROPERTY(QString signOutTitle READ signOutTitle NOTIFY textsChanged)
    Q_PROPERTY(QString signOutQuestion READ signOutQuestion NOTIFY textsChanged)
    Q_PROPERTY(QString cancelText READ cancelText NOTIFY textsChanged)
    Q_PROPERTY(QString madeByText READ madeByText CONSTANT)
    Q_PROPERTY(QString versionText READ versionText NOTIFY textsChanged)

public:
    explicit SettingsScreenModel(ProviderContainer& container, QObject* parent = nullptr);

    QString title() const;
    QString appStyleTitle() const;
    QString privacyTitle() const;
    QString languageTitle() const;
    QString languageSubtitle() const;
    QString funFactsTitle() const;
    QString funFactsSubtitle() const;
    QString cameraTitle() const;
    QString cameraSubtitle() const;
    QString journalTitle() const;
    QString journalSubtitle() const;
    // The section and its one row read the same.
    QString notificationsTitle() const;
    QString notificationsSubtitle() const;
    QString appUpdatesTitle() const;
    QString appUpdatesSubtitle() const;
    bool appUpdateDot() const;
    bool isAdmin() const { return m_isAdmin; }
    QString adminTitle() const;
    bool kittenVisible() const;
    QString kittenTitle() const;
    QString serverTitle() const;
    QString serverSubtitle() const;
    QString diagnosticSection() const;
    QString diagnosticTitle() const;
    QString diagnosticSubtitle() const;
    QString storageSection() const;
    QString storageTitle() const;
    QString storageSubtitle() const;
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
    void isAdminChanged();
    void appUpdateDotChanged();
    void kittenVisibleChanged();
    void languageChanged();

private:
    ProviderContainer& m_container;
    LocalizationsNotifier& m_l10n;
    bool m_isAdmin = false;
};
