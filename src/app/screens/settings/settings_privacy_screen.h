#pragma once
// "Privacy & account": the signed-in devices, capture protection with its
// one-screenshot allowance, linking another device, and the persona's look at
// the user's coarse place with its history. The page holds no state: it follows the notifiers and
// forwards the flips.

#include "core/base/providers.h"
#include "l10n/text_pair.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>

class SettingsPrivacyScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QVariant texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool protectionOn READ protectionOn NOTIFY stateChanged)
    Q_PROPERTY(bool allowanceRunning READ allowanceRunning NOTIFY stateChanged)
    Q_PROPERTY(QString protectionSubtitle READ protectionSubtitle NOTIFY stateChanged)
    Q_PROPERTY(QString allowSubtitle READ allowSubtitle NOTIFY stateChanged)
    Q_PROPERTY(bool peekEnabled READ peekEnabled NOTIFY stateChanged)
    Q_PROPERTY(QString peekSubtitle READ peekSubtitle NOTIFY stateChanged)

public:
    explicit SettingsPrivacyScreenModel(ProviderContainer& container, QObject* parent = nullptr);

    QVariant texts() const;
    bool protectionOn() const;
    bool allowanceRunning() const;
    // Claims protection only while the host window says it is in force.
    QString protectionSubtitle() const;
    QString allowSubtitle() const;
    bool peekEnabled() const;
    QString peekSubtitle() const;

    Q_INVOKABLE void openSessions();
    Q_INVOKABLE void setProtection(bool enabled);
    // The 30-second allowance with its toasts; `view` is the row that asked.
    // Nothing happens while switched off or while an allowance runs.
    Q_INVOKABLE void allowOneScreenshot(QObject* view);
    Q_INVOKABLE void openLinkDevice();
    Q_INVOKABLE void setPeekEnabled(bool enabled);
    Q_INVOKABLE void openPeekHistory();

signals:
    void textsChanged();
    void stateChanged();

private:
    QString text(const TextPair& pair) const;

    ProviderContainer& m_container;
};

// The page's title, which the settings hub's row also shows.
extern const TextPair kSettingsPrivacyRow;
