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
const TextPair kHomePartComingSoon{"This part of the home is coming soon.",
                                   "A kezdőlapnak ez a része hamarosan elkészül."};
}  // namespace

HomeScreenModel::HomeScreenModel(SessionNotifier& session, AppLanguageNotifier& language,
                                 LocalizationsNotifier& l10n, QObject* parent)
    : QObject(parent), m_session(session), m_language(language), m_l10n(l10n) {
    m_l10n.onSwitch(this, [this] {
        emit textsChanged();
        emit selectionChanged();
    });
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
    // One tab; the conversation chosen in the rail, if one is.
    std::optional<QString> conversation = m_selectedId;
    if (conversation && conversation->startsWith(QLatin1String("__"))) conversation.reset();
    saveSessionPosition(conversation, 0, m_routes ? m_routes->stack() : QStringList());
}

void HomeScreenModel::setRail(DesktopLeftRailModel* rail) {
    m_rail = rail;
    if (!m_rail) return;
    // A conversation's title arrives with the lists.
    connect(m_rail->body(), &QAbstractItemModel::dataChanged, this,
            [this] { emit selectionChanged(); });
    connect(m_rail->body(), &QAbstractItemModel::rowsInserted, this,
            [this] { emit selectionChanged(); });
}

QVariant HomeScreenModel::selectedId() const {
    return m_selectedId ? QVariant(*m_selectedId) : QVariant::fromValue(nullptr);
}

QString HomeScreenModel::selectedTitle() const {
    if (!m_selectedId || !m_rail) return {};
    return m_rail->titleOf(*m_selectedId);
}

QString HomeScreenModel::comingSoonText() const {
    return m_l10n.text(kHomePartComingSoon);
}

void HomeScreenModel::selectEntry(const QVariant& id) {
    const QString text = id.isNull() ? QString() : id.toString();
    std::optional<QString> next;
    if (!text.isEmpty()) next = text;
    if (next == m_selectedId) return;
    m_selectedId = next;
    emit selectionChanged();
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
         model->setRail(new DesktopLeftRailModel(c, model));
         bindNotificationTargets(c, model);
         return model;
     }}};
}  // namespace
