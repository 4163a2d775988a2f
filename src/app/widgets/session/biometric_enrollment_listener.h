#pragma once
// Turns the session's pending offer of biometric sign-in into one dialog at a
// time. The QML wrapper (BiometricEnrollmentListener) shows the dialog while
// `dialogOpen` is set and reports the answer.

#include "services/session/biometric_login.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <optional>

class AppToast;
class LocalizationsNotifier;

class BiometricEnrollmentListenerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the app")
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY dialogOpenChanged)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString body READ body NOTIFY textsChanged)
    Q_PROPERTY(QString dismissText READ dismissText NOTIFY textsChanged)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY textsChanged)

public:
    BiometricEnrollmentListenerModel(BiometricEnrollmentNotifier& offers,
                                     BiometricLoginService& service, LocalizationsNotifier& l10n,
                                     AppToast* toast, QObject* parent = nullptr);

    bool dialogOpen() const { return m_dialogOpen; }
    QString title() const;
    QString body() const;
    QString dismissText() const;
    QString confirmText() const;

    // "Enable" (true) or "Not now" and any other dismissal (false).
    Q_INVOKABLE void answer(bool enable);

signals:
    void dialogOpenChanged();
    void textsChanged();
    // The outcome of an accepted offer, for tests and the log.
    void enableFinished(bool enabled);

private:
    void considerOffer();
    void setDialogOpen(bool open);

    BiometricEnrollmentNotifier& m_offers;
    BiometricLoginService& m_service;
    LocalizationsNotifier& m_l10n;
    AppToast* m_toast;
    bool m_dialogOpen = false;
    bool m_checking = false;
    std::optional<BiometricEnrollmentOffer> m_shown;
};
