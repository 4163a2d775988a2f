#pragma once
// The model of the signed-in home. It stands in for the full home screen
// (conversations, people, module cards): a welcome panel and the language
// switch.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

#include "widgets/home/desktop_left_rail_model.h"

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
    Q_PROPERTY(DesktopLeftRailModel* rail READ rail CONSTANT)
    // The rail entry shown in the main panel: a conversation id, a module's
    // reserved id, or null for the empty home (the welcome panel).
    Q_PROPERTY(QVariant selectedId READ selectedId NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY selectionChanged)
    Q_PROPERTY(QString comingSoonText READ comingSoonText NOTIFY textsChanged)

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

    // The rail (made by the page registration; none in bare tests).
    void setRail(DesktopLeftRailModel* rail);
    DesktopLeftRailModel* rail() const { return m_rail; }
    QVariant selectedId() const;
    QString selectedTitle() const;
    QString comingSoonText() const;
    // What the rail chose; null or an empty id: the empty home.
    Q_INVOKABLE void selectEntry(const QVariant& id);

signals:
    void textsChanged();
    void selectionChanged();

private:
    bool hungarianActive() const;

    SessionNotifier& m_session;
    AppLanguageNotifier& m_language;
    LocalizationsNotifier& m_l10n;
    SessionPositionSaverNotifier* m_positionSaver = nullptr;
    const AppNavigationStackObserver* m_routes = nullptr;
    DesktopLeftRailModel* m_rail = nullptr;
    std::optional<QString> m_selectedId;
};
