#pragma once
// What the capture-protection badges and "allow one screenshot" buttons show,
// for whichever screen places them: whether protection is switched on, in
// force or lifted for a screenshot, the countdown and the texts.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

class ScreenSecurityBadgesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through App.screenSecurity")
    Q_PROPERTY(bool switchedOn READ switchedOn NOTIFY stateChanged)
    Q_PROPERTY(bool inForce READ inForce NOTIFY stateChanged)
    Q_PROPERTY(bool allowanceRunning READ allowanceRunning NOTIFY stateChanged)
    // -1 without a countdown.
    Q_PROPERTY(int secondsRemaining READ secondsRemaining NOTIFY stateChanged)
    Q_PROPERTY(QString unshieldedText READ unshieldedText NOTIFY textsChanged)
    Q_PROPERTY(QString badgeTooltip READ badgeTooltip NOTIFY textsChanged)
    Q_PROPERTY(QString buttonTooltip READ buttonTooltip NOTIFY stateChanged)

public:
    explicit ScreenSecurityBadgesModel(ProviderContainer& container, QObject* parent = nullptr);

    bool switchedOn() const;
    bool inForce() const;
    bool allowanceRunning() const;
    int secondsRemaining() const;
    QString unshieldedText() const;
    QString badgeTooltip() const;
    QString buttonTooltip() const;

    // The 30-second allowance with its toasts; `view` is the pressed button.
    Q_INVOKABLE void allowOneScreenshot(QObject* view);
    // The privacy settings, where the switch is.
    Q_INVOKABLE void openPrivacySettings();

signals:
    void stateChanged();
    void textsChanged();

private:
    ProviderContainer& m_container;
};
