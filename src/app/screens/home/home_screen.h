#pragma once
// The model of the signed-in home. It stands in for the full home screen
// (conversations, people, module cards): a welcome panel and the language
// switch.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

class AppLanguageNotifier;
class AppNavigationStackObserver;
class SessionPositionSaverNotifier;
class LocalizationsNotifier;
class SessionNotifier;

class HomeScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QString welcomeTitle READ welcomeTitle NOTIFY textsChanged)
    Q_PROPERTY(QString welcomeBody READ welcomeBody NOTIFY textsChanged)
    Q_PROPERTY(QString settingsText READ settingsText NOTIFY textsChanged)
    Q_PROPERTY(QString otherLanguageText READ otherLanguageText NOTIFY textsChanged)

public:
    HomeScreenModel(SessionNotifier& session, AppLanguageNotifier& language,
                    LocalizationsNotifier& l10n, QObject* parent = nullptr);
    // While it exists, the home is what saves the user's position (when the
    // app leaves the foreground or the window closes).
    HomeScreenModel(SessionNotifier& session, AppLanguageNotifier& language,
                    LocalizationsNotifier& l10n, SessionPositionSaverNotifier* positionSaver,
                    const AppNavigationStackObserver* routes, QObject* parent = nullptr);
    ~HomeScreenModel() override;

    // The home's tab and the open settings-area pages.
    void persistSessionPosition() const;

    // "Welcome, <name>".
    QString welcomeTitle() const;
    QString welcomeBody() const;
    QString settingsText() const;
    // The name of the language the switch turns to, in that language.
    QString otherLanguageText() const;

    // Between English and Hungarian.
    Q_INVOKABLE void switchLanguage();

signals:
    void textsChanged();

private:
    bool hungarianActive() const;

    SessionNotifier& m_session;
    AppLanguageNotifier& m_language;
    LocalizationsNotifier& m_l10n;
    SessionPositionSaverNotifier* m_positionSaver = nullptr;
    const AppNavigationStackObserver* m_routes = nullptr;
};
