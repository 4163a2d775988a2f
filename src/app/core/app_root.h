#pragma once
// The root of the running client as QML sees it (the `App` singleton): the one
// provider container, the session's decision of what to show, the language,
// the identity, the toast and the window the client lives in. QML reaches the
// object graph only through it.

#include "core/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

#include "core/toasts.h"
class QQmlEngine;
class QJSEngine;
class QWindow;
class WindowPrefs;
class QtWindowManager;

// The lifecycle states the client reacts to.
enum class AppLifecycle { resumed, inactive, hidden, paused };

// Qt's application state plus whether the window is minimised; a minimised
// window counts as hidden, a merely unfocused one as inactive.
AppLifecycle lifecycleFor(Qt::ApplicationState state, bool windowMinimized);

class AppRoot : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(bool initialized READ initialized NOTIFY sessionChanged)
    Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY sessionChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY sessionChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY sessionChanged)
    Q_PROPERTY(QString locale READ locale NOTIFY localeChanged)
    Q_PROPERTY(bool hungarian READ hungarian NOTIFY localeChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(AppToast* toast READ toast CONSTANT)

public:
    // The process's container; tests give their own.
    explicit AppRoot(ProviderContainer& container, QObject* parent = nullptr);
    ~AppRoot() override;

    // The instance QML gets; set before the first QML file loads.
    static void setInstance(AppRoot* root);
    static AppRoot* instance();
    static AppRoot* create(QQmlEngine*, QJSEngine*);

    ProviderContainer& container() { return container_; }

    bool initialized() const;
    bool loggedIn() const;
    bool offline() const;
    QString userName() const;
    QString locale() const { return locale_; }
    bool hungarian() const { return locale_ == QLatin1String("hu"); }
    QString title() const { return title_; }
    AppToast* toast() const { return toast_; }

    // Starts the long-lived services (session, reconnect loop, link watcher).
    void startServices();
    // Runs the start-up preloads, then hands the window its options.
    void bootstrapPrefsAndWindow(QWindow* window);
    void setLifecycle(AppLifecycle state);

    // "en", "hu" or "system".
    Q_INVOKABLE void setLanguage(const QString& language);
    Q_INVOKABLE QString pick(const QString& english, const QString& hungarian) const {
        return hungarian_() ? hungarian : english;
    }
    Q_INVOKABLE void signOut();

signals:
    void sessionChanged();
    void localeChanged();
    void titleChanged();

private:
    bool hungarian_() const { return hungarian(); }
    void refreshLocale();
    void refreshTitle();
    void setupWindow(QWindow* window);

    ProviderContainer& container_;
    AppToast* toast_;
    QString locale_ = QStringLiteral("en");
    QString title_;
    QPointer<QWindow> window_;
    std::unique_ptr<QtWindowManager> windowManager_;
    std::unique_ptr<WindowPrefs> windowPrefs_;
};
