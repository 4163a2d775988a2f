#pragma once
// The root of the running client as QML sees it (the `App` singleton): the one
// provider container, the session's decision of what to show, the language,
// the identity, the toast and the window the client lives in. QML reaches the
// object graph only through it.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

#include "core/shell/toasts.h"
class AppNavigator;
class DesktopWindow;
struct SessionState;
class BiometricEnrollmentListenerModel;
class ScreenSecurityBadgesModel;
class NivoraLocationPeekBadgeModel;
class HomeWeatherChipModel;
class AppUpdateHomeCardModel;
class ShellTexts;
class ChatWallpaperPickerRequests;
class ShowOfflineBannerNotifier;
class QQmlEngine;
class QJSEngine;
class QWindow;
class WindowManager;

// The lifecycle states the client reacts to.
enum class AppLifecycle { resumed, inactive, hidden, paused };

// Qt's application state plus whether the window is minimised; a minimised
// window counts as hidden, a merely unfocused one as inactive.
AppLifecycle lifecycleFor(Qt::ApplicationState state, bool windowMinimized);

class AppRoot : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("core/shell/app_navigator.h")
    Q_MOC_INCLUDE("core/shell/desktop_window.h")
    Q_MOC_INCLUDE("core/shell/offline_banner.h")
    Q_MOC_INCLUDE("core/shell/shell_texts.h")
    Q_MOC_INCLUDE("widgets/session/biometric_enrollment_listener.h")
    Q_MOC_INCLUDE("widgets/settings/screen_security_badges.h")
    Q_MOC_INCLUDE("widgets/weather/nivora_peek_badge.h")
    Q_MOC_INCLUDE("widgets/weather/home_weather_chip.h")
    Q_MOC_INCLUDE("widgets/updates/app_update_home_card.h")
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(bool initialized READ initialized NOTIFY sessionChanged)
    Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY sessionChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY sessionChanged)
    Q_PROPERTY(bool sessionEnded READ sessionEnded NOTIFY sessionChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY sessionChanged)
    Q_PROPERTY(QString locale READ locale NOTIFY localeChanged)
    Q_PROPERTY(ShellTexts* texts READ texts CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString identityIcon READ identityIcon NOTIFY titleChanged)
    Q_PROPERTY(bool windowMaximized READ windowMaximized NOTIFY windowMaximizedChanged)
    Q_PROPERTY(AppToast* toast READ toast CONSTANT)
    Q_PROPERTY(AppNavigator* navigator READ navigator CONSTANT)
    Q_PROPERTY(DesktopWindow* desktopWindow READ desktopWindow CONSTANT)
    Q_PROPERTY(ShowOfflineBannerNotifier* offlineBanner READ offlineBanner CONSTANT)
    Q_PROPERTY(BiometricEnrollmentListenerModel* enrollment READ enrollment CONSTANT)
    Q_PROPERTY(ScreenSecurityBadgesModel* screenSecurity READ screenSecurity CONSTANT)
    Q_PROPERTY(NivoraLocationPeekBadgeModel* locationPeek READ locationPeek CONSTANT)
    Q_PROPERTY(HomeWeatherChipModel* weatherChip READ weatherChip CONSTANT)
    Q_PROPERTY(AppUpdateHomeCardModel* updateCard READ updateCard CONSTANT)
    Q_PROPERTY(ChatWallpaperPickerRequests* wallpaperPicker READ wallpaperPicker CONSTANT)

public:
    // The process's container; tests give their own.
    explicit AppRoot(ProviderContainer& container, QObject* parent = nullptr);
    ~AppRoot() override;

    // The instance QML gets; set before the first QML file loads.
    static void setInstance(AppRoot* root);
    static AppRoot* instance();
    static AppRoot* create(QQmlEngine*, QJSEngine*);

    ProviderContainer& container() { return m_container; }

    bool initialized() const;
    bool loggedIn() const;
    bool offline() const;
    // The server refused the session's refresh: the user must sign in again.
    bool sessionEnded() const;
    QString userName() const;
    QString locale() const;
    QString title() const { return m_title; }
    // The current identity's icon asset ("assets/icon/...").
    QString identityIcon() const { return m_identityIcon; }
    // Whether the window is maximised (the frame then offers restore).
    bool windowMaximized() const;
    AppToast* toast() const;
    ShellTexts* texts() const;
    AppNavigator* navigator() const;
    // The window the frames follow and operate.
    DesktopWindow* desktopWindow() const;
    ShowOfflineBannerNotifier* offlineBanner() const;
    BiometricEnrollmentListenerModel* enrollment() const { return m_enrollment; }
    // What the capture-protection badges and buttons show.
    ScreenSecurityBadgesModel* screenSecurity() const { return m_screenSecurity; }
    NivoraLocationPeekBadgeModel* locationPeek() const { return m_locationPeek; }
    // What the home's weather chip shows.
    HomeWeatherChipModel* weatherChip() const { return m_weatherChip; }
    AppUpdateHomeCardModel* updateCard() const { return m_updateCard; }
    // Where the wallpaper picker sheet is asked for (its host listens).
    ChatWallpaperPickerRequests* wallpaperPicker() const;

    // A new model for a registered page (see PageRegistry), owned by `owner`
    // (the item that shows it); null for pages without one. `args` are the
    // page's arguments, as a push would give them (an embedded chat's id).
    // Opens the wallpaper picker for the conversation; an empty id edits
    // the account default.
    Q_INVOKABLE void showChatWallpaperPicker(const QString& conversationId = {});

    Q_INVOKABLE QObject* createPageModel(const QString& kind, QObject* owner,
                                         const QVariantMap& args = {});

    // Starts the long-lived services (session, reconnect loop, link watcher)
    // and the application-wide handlers: lifecycle and quit.
    void startServices();
    // What the application does as it is about to quit, however its window
    // was closed: every live share ends (its last messages leave at once),
    // the position and the window's bounds are saved.
    void prepareToQuit();
    // The window is about to be shown for the first time: gives it its
    // options (our frame, minimum size, saved or default bounds) and starts
    // following it (focus, minimise, the bounds saver). Independent of the
    // preloads, so a failed preload never leaves the window unmanaged.
    void attachWindow(std::unique_ptr<WindowManager> window);
    WindowManager* windowManager() const { return m_windowManager.get(); }
    // Runs the start-up preloads (after the first frame).
    void bootstrapPrefs();
    // After the window's first frame: the network link check held back
    // by `startServices`, then the preloads.
    void startAfterFirstFrame();
    void setLifecycle(AppLifecycle state);

    // "en", "hu" or "system".
    Q_INVOKABLE void setLanguage(const QString& language);
    Q_INVOKABLE void signOut();
    // From an ended session to the sign-in screen, keeping the local data.
    Q_INVOKABLE void signInAgain();

    // The title bar is ours (the native one is hidden): its buttons and drag.
    Q_INVOKABLE void minimizeWindow();
    Q_INVOKABLE void toggleMaximized();
    Q_INVOKABLE void closeWindow();
    Q_INVOKABLE void startWindowMove();
    // `edges`: Qt::Edges of the border being dragged.
    Q_INVOKABLE void startWindowResize(int edges);

signals:
    void sessionChanged();
    void localeChanged();
    void titleChanged();
    void windowMaximizedChanged();

private:
    void refreshTitle();
    QCoro::Task<void> bootstrap();
    void onApplicationState(Qt::ApplicationState state);
    // Binds the notifications while someone is signed in with a profile.
    void followSessionWithNotifications(const SessionState& state);
    void followSessionWithJournal(const SessionState& prev, const SessionState& next);
    void followSessionWithPetHealth(const SessionState& state);
    void followSessionWithWeather(const SessionState& state);

    ProviderContainer& m_container;
    QString m_title;
    QString m_identityIcon;
    bool m_windowMinimized = false;
    std::optional<AppLifecycle> m_lifecycle;
    BiometricEnrollmentListenerModel* m_enrollment = nullptr;
    ScreenSecurityBadgesModel* m_screenSecurity = nullptr;
    NivoraLocationPeekBadgeModel* m_locationPeek = nullptr;
    HomeWeatherChipModel* m_weatherChip = nullptr;
    AppUpdateHomeCardModel* m_updateCard = nullptr;
    std::unique_ptr<WindowManager> m_windowManager;
};
