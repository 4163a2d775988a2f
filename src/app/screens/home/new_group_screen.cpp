/*
 * Lets the user name a group and pick its members, creates it and puts the new chat in the form's
 * place. create() checks the input, blocks a second start and notes which page the form is, then
 * hands copies of everything to a coroutine. That coroutine may outlive the form, so after its
 * wait it checks whether the model still exists before it navigates or reports back. A failure
 * unlocks the form for another try.
 */
#include "screens/home/new_group_screen.h"

#include "core/base/async.h"
#include "core/chat/conversations_notifier.h"
#include "core/people/users_notifier.h"
#include "core/session/session.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "l10n/text_pair.h"
#include "screens/people/connection_requests.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNewGroup, "quillo.new_group")

namespace {
const TextPair kNewGroupTitle{"New group", "Új csoport"};
const TextPair kNewGroupCreate{"Create group", "Csoport létrehozása"};
const TextPair kNewGroupNameLabel{"Group name", "Csoport neve"};
const TextPair kNewGroupAiMember{"AI Member", "MI tag"};
const TextPair kNeedNameAndMember{"Give the group a name and pick at least one member",
                                  "Adj nevet a csoportnak, és válassz legalább egy tagot"};
const TextPair kCreateFailed{"Could not create the group", "Nem sikerült létrehozni a csoportot"};

// Declared ahead for create(). The name and the ids are taken by value because the coroutine keeps
// its parameters across the wait, while references to the caller's locals would dangle once
// create() returns.
QCoro::Task<void> createGroupThenOpen(ProviderContainer* container,
                                      QPointer<NewGroupScreenModel> screen,
                                      std::shared_ptr<bool> alive, QString name,
                                      QStringList memberIds, int routeId);
}  // namespace

NewGroupScreenModel::NewGroupScreenModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    // The candidates hold a translated text too, the AI member subtitle, so they have to be read
    // again along with the labels.
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        emit candidatesChanged();
    });
    connect(&container.read(usersProvider), &NotifierBase::changed, this,
            &NewGroupScreenModel::candidatesChanged);
}

// A running createGroupThenOpen() shares this flag and keeps it in memory after the model is gone;
// false tells it to leave the navigation alone.
NewGroupScreenModel::~NewGroupScreenModel() {
    *m_alive = false;
}

QString NewGroupScreenModel::title() const {
    return m_container.read(appLocalizationsProvider).text(kNewGroupTitle);
}

QString NewGroupScreenModel::createText() const {
    return m_container.read(appLocalizationsProvider).text(kNewGroupCreate);
}

QString NewGroupScreenModel::nameLabel() const {
    return m_container.read(appLocalizationsProvider).text(kNewGroupNameLabel);
}

// Setting the same name sends no signal, so a text field bound both ways does not echo. The name
// is kept as typed and trimmed only in create().
void NewGroupScreenModel::setName(const QString& name) {
    if (name == m_name) return;
    m_name = name;
    emit nameChanged();
}

// Empty until the users are loaded. The signed-in user and inactive users are left out; when there
// is no signed-in user in the session, only the inactive ones are.
QVariantList NewGroupScreenModel::candidates() const {
    const UsersState& users = m_container.read(usersProvider).state();
    const auto& me = m_container.read(sessionProvider).state().me;
    const QString aiMember = m_container.read(appLocalizationsProvider).text(kNewGroupAiMember);
    QVariantList out;
    if (!users.value) return out;
    for (const AppUser& user : *users.value) {
        if ((me && user.id == me->id) || !user.isActive) continue;
        out.append(QVariantMap{{QStringLiteral("userId"), user.id},
                               {QStringLiteral("name"), user.displayName},
                               {QStringLiteral("user"), personToVariant(user)},
                               {QStringLiteral("isBot"), user.isBot},
                               {QStringLiteral("subtitle"), user.isBot ? aiMember : QString()},
                               {QStringLiteral("selected"), m_selectedIds.contains(user.id)}});
    }
    return out;
}

// Comparing with the present state first keeps an id from entering the list twice and spares the
// view a needless signal. Ids stay in the order they were picked.
void NewGroupScreenModel::setSelected(const QString& userId, bool selected) {
    const bool has = m_selectedIds.contains(userId);
    if (selected == has) return;
    if (selected)
        m_selectedIds.append(userId);
    else
        m_selectedIds.removeAll(userId);
    emit candidatesChanged();
}

void NewGroupScreenModel::create() {
    if (m_creating) return;
    const QString name = m_name.trimmed();
    auto& l10n = m_container.read(appLocalizationsProvider);
    // The name is already trimmed here, so one made of spaces alone counts as missing.
    if (name.isEmpty() || m_selectedIds.isEmpty()) {
        m_container.read(appToastProvider).show(l10n.text(kNeedNameAndMember));
        return;
    }
    // Set before the coroutine starts, so a second tap returns at the top of create(). Success
    // does not clear it, which keeps the form from making a second group before its page is
    // replaced; only the failure path resets it.
    m_creating = true;
    emit creatingChanged();
    // The form is the top page while the user taps it: the create replaces
    // exactly that page.
    m_routeId = m_container.read(appNavigatorProvider).top().id;
    fireAndForget(createGroupThenOpen(&m_container, QPointer<NewGroupScreenModel>(this), m_alive,
                                      name, m_selectedIds, m_routeId),
                  QStringLiteral("create group"));
}

namespace {
// Waits for the group, then opens its chat or reports the failure. Nothing of the model may be
// touched after the wait without asking alive or screen first.
QCoro::Task<void> createGroupThenOpen(ProviderContainer* container,
                                      QPointer<NewGroupScreenModel> screen,
                                      std::shared_ptr<bool> alive, QString name,
                                      QStringList memberIds, int routeId) {
    try {
        auto creating = container->read(conversationsProvider).createGroup(name, memberIds);
        Conversation group = co_await std::move(creating);
        qCInfo(lcNewGroup) << "group created:" << group.id;
        // The group exists by now even if the form is gone; only opening its chat is skipped.
        if (!*alive) co_return;
        AppNavigator& navigator = container->read(appNavigatorProvider);
        // Back from the new chat leads where the form was opened from.
        if (navigator.isOpen(routeId) && navigator.top().id == routeId)
            navigator.replaceCurrent(AppPage{QStringLiteral("ChatScreen"),
                                             {{QStringLiteral("conversationId"), group.id}}});
        // Replacing the page may have destroyed the model, so the pointer is checked again; a
        // QPointer turns null when its object is deleted.
        if (screen) emit screen->createFinished(true);
    } catch (const std::exception& e) {
        // The log line is written in any case, but the toast appears only while the form still
        // exists. The form is unlocked before createFinished(false), so whoever handles that
        // signal can already start again.
        qCWarning(lcNewGroup) << "creating the group failed:" << e.what();
        if (!*alive || !screen) co_return;
        auto& l10n = container->read(appLocalizationsProvider);
        container->read(appToastProvider).error(l10n.text(kCreateFailed));
        screen->resetCreating();
        emit screen->createFinished(false);
    }
}
}  // namespace

void NewGroupScreenModel::resetCreating() {
    m_creating = false;
    emit creatingChanged();
}

namespace {
// Built during static initialisation, this ties the page name to its QML file and its model. The
// form takes no arguments, so the page passed to the factory is ignored.
const PageRegistration newGroupPage{
    {QStringLiteral("NewGroupScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/home/NewGroupScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* { return new NewGroupScreenModel(c); }}};
}  // namespace
