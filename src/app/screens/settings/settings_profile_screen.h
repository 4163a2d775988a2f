#pragma once
// "Profile": the signed-in user's photo (picked, framed, uploaded), its
// removal, the display name, the password, and biometric sign-in on this
// device. Every change is one request to the server, and the user it answers
// with replaces the session's, so every screen that shows the user follows at
// once; the page keeps no copy of the user. Its questions (a confirmation or
// one text field) are described here and drawn by the view, one at a time.

#include "core/base/providers.h"
#include "l10n/text_pair.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

class SettingsProfileScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QVariant texts READ texts NOTIFY textsChanged)
    // {id, displayName, isBot, online, avatarUrl?} for UserAvatar; empty when signed out.
    Q_PROPERTY(QVariantMap user READ user NOTIFY userChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY userChanged)
    Q_PROPERTY(QString email READ email NOTIFY userChanged)
    // The user record carries a picture URL (even an empty one).
    Q_PROPERTY(bool canRemoveAvatar READ canRemoveAvatar NOTIFY userChanged)
    // A photo upload runs: the photo actions and the biometric switch rest.
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool biometricSupported READ biometricSupported NOTIFY stateChanged)
    Q_PROPERTY(bool biometricEnabled READ biometricEnabled NOTIFY stateChanged)
    // {open, kind ("confirm" or "text"), title, body, hint, text (what the
    // field starts with), obscured, cancelText, okText, danger}
    Q_PROPERTY(QVariant prompt READ promptValue NOTIFY promptChanged)

public:
    explicit SettingsProfileScreenModel(ProviderContainer& container, QObject* parent = nullptr);
    ~SettingsProfileScreenModel() override;

    QVariant texts() const;
    QVariantMap user() const;
    QString displayName() const;
    QString email() const;
    bool canRemoveAvatar() const;
    bool busy() const { return m_busy; }
    bool biometricSupported() const { return m_biometricSupported; }
    bool biometricEnabled() const { return m_biometricEnabled; }
    QVariantMap prompt() const;
    QVariant promptValue() const { return prompt(); }  // untyped for QML lookups

    Q_INVOKABLE void changeAvatar();
    Q_INVOKABLE void removeAvatar();
    Q_INVOKABLE void changeName();
    Q_INVOKABLE void changePassword();
    Q_INVOKABLE void setBiometric(bool enabled);
    // The open question's answer: `accepted` with the field's text as typed,
    // or not (cancelled, dismissed). Nothing happens when no question is open.
    Q_INVOKABLE void answerPrompt(bool accepted, const QString& text = {});

    // Used by this page's own flows.
    void setBusy(bool busy);
    void setBiometricState(bool supported, bool enabled);
    void askBiometricPassword();
    void finish(const char* action, bool ok);

signals:
    void textsChanged();
    void userChanged();
    void stateChanged();
    void promptChanged();
    // A flow of this page ended, done or stopped ("avatar", "removeAvatar",
    // "name", "password", "biometric"), or the device's biometric support
    // became known ("biometricState", ok when supported); tests wait on it.
    void actionFinished(const QString& action, bool ok);

private:
    struct Prompt {
        QString kind;  // "confirm" or "text"
        QString title;
        QString body;
        QString hint;
        QString text;
        bool obscured = false;
        QString okText;
        bool danger = false;
    };
    // A question already open is dismissed first. The answer is the text, or
    // nothing when the question was not accepted.
    void ask(Prompt prompt, std::function<void(std::optional<QString>)> onAnswer);
    QString text(const TextPair& pair) const;

    ProviderContainer& m_container;
    bool m_busy = false;
    bool m_biometricSupported = false;
    bool m_biometricEnabled = false;
    std::optional<Prompt> m_prompt;
    std::function<void(std::optional<QString>)> m_onAnswer;
};
