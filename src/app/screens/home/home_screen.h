#pragma once
// The model of the signed-in home. It stands in for the full home screen
// (conversations, people, module cards): a welcome panel and the language
// switch.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

class AppLanguageNotifier;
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
};
