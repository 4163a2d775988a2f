#pragma once
// "Notifications": the background watcher switch. Turning it on asks for the
// account's password in a dialog (the watcher signs in as a device of its
// own); the server's refusal shows in the dialog and nothing changes. The
// switch and its subtitle follow the watcher status.

#include "core/base/providers.h"
#include "l10n/text_pair.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>

class SettingsNotificationsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QVariant texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool watcherEnabled READ watcherEnabled NOTIFY stateChanged)
    Q_PROPERTY(QString watcherSubtitle READ watcherSubtitle NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY passwordErrorChanged)

public:
    explicit SettingsNotificationsScreenModel(ProviderContainer& container,
                                              QObject* parent = nullptr);

    QVariant texts() const;
    bool watcherEnabled() const;
    QString watcherSubtitle() const;
    bool busy() const { return m_busy; }
    QString passwordError() const { return m_passwordError; }

    // The switch asked for `enabled`: on asks for the password first
    // (passwordRequested), off switches off at once.
    Q_INVOKABLE void setWatcherEnabled(bool enabled);
    // The dialog's password: the watcher signs in with it once.
    Q_INVOKABLE void submitPassword(QString password);
    Q_INVOKABLE void cancelPassword();

signals:
    void textsChanged();
    void stateChanged();
    void busyChanged();
    void passwordErrorChanged();
    void passwordRequested();
    // The dialog's work is done (switched on, or nothing to switch on).
    void passwordFinished();

private:
    QString text(const TextPair& pair) const;
    void setBusy(bool busy);
    void setPasswordError(const QString& error);

    ProviderContainer& m_container;
    bool m_busy = false;
    QString m_passwordError;
};

// The hub's section and row that open the page.
extern const TextPair kSettingsNotificationsRow;
extern const TextPair kSettingsNotificationsRowSubtitle;
