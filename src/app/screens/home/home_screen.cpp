#include "screens/home/home_screen.h"

#include "core/session/session.h"
#include "core/shell/app_language.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/session_position.h"
#include "services/notifications/notification_service.h"

namespace {
const TextPair kWelcome{"Welcome, %1", "Üdv, %1"};
const TextPair kWelcomeBody{"Your conversations and household cards will show here.",
                            "Itt jelennek meg a beszélgetéseid és a háztartás kártyái."};
const TextPair kSettings{"Settings", "Beállítások"};
}  // namespace

HomeScreenModel::HomeScreenModel(SessionNotifier& session, AppLanguageNotifier& language,
                                 LocalizationsNotifier& l10n, QObject* parent)
    : QObject(parent), m_session(session), m_language(language), m_l10n(l10n) {
    m_l10n.onSwitch(this, [this] { emit textsChanged(); });
    m_session.listen(this, [this](const SessionState& prev, const SessionState& next) {
        if (prev.me != next.me) emit textsChanged();
    });
}

HomeScreenModel::HomeScreenModel(SessionNotifier& session, AppLanguageNotifier& language,
                                 LocalizationsNotifier& l10n,
                                 SessionPositionSaverNotifier* positionSaver,
                                 const AppNavigationStackObserver* routes, QObject* parent)
    : HomeScreenModel(session, language, l10n, parent) {
    m_positionSaver = positionSaver;
    m_routes = routes;
    if (m_positionSaver) m_positionSaver->registerSaver([this] { persistSessionPosition(); });
}

HomeScreenModel::~HomeScreenModel() {
    if (m_positionSaver) m_positionSaver->clear();
}

void HomeScreenModel::persistSessionPosition() const {
    // The stand-in home has one tab and no split layout, so no conversation.
    saveSessionPosition(std::nullopt, 0, m_routes ? m_routes->stack() : QStringList());
}

QString HomeScreenModel::welcomeTitle() const {
    const auto& me = m_session.state().me;
    return m_l10n.text(kWelcome).arg(me ? me->displayName : QString());
}

QString HomeScreenModel::welcomeBody() const {
    return m_l10n.text(kWelcomeBody);
}

QString HomeScreenModel::settingsText() const {
    return m_l10n.text(kSettings);
}

bool HomeScreenModel::hungarianActive() const {
    return m_l10n.texts().localeName() == QLatin1String("hu");
}

QString HomeScreenModel::otherLanguageText() const {
    // Each language is named in itself, so it is found whatever is shown.
    return hungarianActive() ? QStringLiteral("English") : QStringLiteral("Magyar");
}

void HomeScreenModel::switchLanguage() {
    m_language.setLanguage(hungarianActive() ? AppLanguage::en : AppLanguage::hu);
}

namespace {
// A clicked notification goes back to the home and opens what it is about;
// the navigator is read at click time (the home is made while it is).
void bindNotificationTargets(ProviderContainer& c, HomeScreenModel* home) {
    auto& notifications = c.read(notificationServiceProvider);
    ProviderContainer* container = &c;
    notifications.bindConversationOpened([container](const QString& conversationId) {
        AppNavigator& navigator = container->read(appNavigatorProvider);
        navigator.popToHome();
        navigator.pushPage(QStringLiteral("ChatScreen"),
                           {{QStringLiteral("conversationId"), conversationId}});
    });
    notifications.bindJournalTicketOpened([container](const QString& ticketId) {
        AppNavigator& navigator = container->read(appNavigatorProvider);
        navigator.popToHome();
        navigator.pushPage(QStringLiteral("JournalTicketPreviewScreen"),
                           {{QStringLiteral("ticketId"), ticketId}});
    });
    notifications.bindKittenTrackingOpened([container] {
        AppNavigator& navigator = container->read(appNavigatorProvider);
        navigator.popToHome();
        navigator.pushPage(QStringLiteral("KittenTrackingScreen"));
    });
    QObject::connect(home, &QObject::destroyed, &notifications,
                     [&notifications] { notifications.clearNavigationHandlers(); });
}

const PageRegistration homePage{
    {QStringLiteral("HomeScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/home/HomeScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         auto* model = new HomeScreenModel(
             c.read(sessionProvider), c.read(appLanguageProvider), c.read(appLocalizationsProvider),
             &c.read(sessionPositionSaverProvider), &c.read(appNavigationStackObserverProvider));
         bindNotificationTargets(c, model);
         return model;
     }}};
}  // namespace
