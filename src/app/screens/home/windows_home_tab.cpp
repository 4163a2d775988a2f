/*
 * Fills the empty home's header, people strip and request banner from the session, user,
 * connection, clock and language providers. The header texts are worked out on each read, so a
 * change there only needs headerChanged, while the strip and the banner are stored and rebuilt.
 * Changes that touch the strip go through schedulePeople, which folds a burst into one
 * rebuildPeople on a later turn of the event loop; rebuildRequests runs at once. Both rebuilds
 * compare with what is stored before they signal.
 */
#include "screens/home/windows_home_tab.h"

#include "core/base/clock.h"
#include "core/chat/connections_notifier.h"
#include "core/people/users_notifier.h"
#include "core/session/session.h"
#include "core/shell/formatting.h"
#include "core/shell/localizations.h"
#include "core/weather/greeting.h"
#include "screens/home/home_texts.h"
#include "screens/people/connection_requests.h"
#include "widgets/people/person_tile.h"

#include <QSet>
#include <QTimer>

QString firstNameOf(const QString& displayName) {
    // "Ann Lee" has its space at index 3, so left(3) gives "Ann".
    const qsizetype space = displayName.indexOf(QLatin1Char(' '));
    return space < 0 ? displayName : displayName.left(space);
}

QVariant PeopleStripModel::data(const QModelIndex& index, int role) const {
    // An invalid index has row -1, and a view may still ask for a row that has just gone; both get
    // an empty value instead of a read outside the list.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const PersonChipRow& row = rows()[index.row()];
    switch (role) {
        case UserIdRole:
            return row.id;
        case Qt::DisplayRole:
        case FirstNameRole:
            return row.firstName;
        case UserRole:
            return row.user;
        case ShowPresenceRole:
            return row.showPresence;
        default:
            return {};
    }
}

QHash<int, QByteArray> PeopleStripModel::roleNames() const {
    // QML delegates bind to these names, so renaming one breaks the delegates that use it.
    return {{UserIdRole, "userId"},
            {FirstNameRole, "firstName"},
            {UserRole, "user"},
            {ShowPresenceRole, "showPresence"}};
}

WindowsHomeTabModel::WindowsHomeTabModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container), m_people(new PeopleStripModel(this)) {
    // The banner is stored as finished text, so a new language needs a rebuild and not just a
    // signal.
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit headerChanged();
        rebuildRequests();
    });
    // The signed-in user supplies the first name and is also the one left out of the strip.
    connect(&container.read(sessionProvider), &NotifierBase::changed, this, [this] {
        emit headerChanged();
        schedulePeople();
    });
    connect(&container.read(usersProvider), &NotifierBase::changed, this,
            [this] { schedulePeople(); });
    // Accepted connections affect presence in the strip, incoming ones the banner.
    connect(&container.read(connectionsProvider), &NotifierBase::changed, this, [this] {
        schedulePeople();
        rebuildRequests();
    });
    // The date and the greeting follow the clock.
    m_minuteTick = container.read(clockProvider).clock().createTimer(this);
    // The getters read the clock themselves; the tick only makes the bindings ask again.
    connect(m_minuteTick.get(), &AppTimer::timeout, this, [this] { emit headerChanged(); });
    m_minuteTick->start(60 * 1000);
    rebuildPeople();
    rebuildRequests();
}

// Defined here because the header only forward-declares AppTimer, and unique_ptr needs the full
// type to delete it.
WindowsHomeTabModel::~WindowsHomeTabModel() = default;

QString WindowsHomeTabModel::dateText() const {
    // In the app's language and in its own order ("Tuesday, Dec 15",
    // "dec. 15., kedd").
    const QDateTime now = m_container.read(clockProvider).clock().now();
    return formatSkeleton(now, QStringLiteral("MMMEEEEd"),
                          m_container.read(appLocalizationsProvider).texts().localeName(),
                          QTimeZone::systemTimeZone());
}

QString WindowsHomeTabModel::greeting() const {
    const QDateTime now = m_container.read(clockProvider).clock().now();
    // Converted to the system zone whatever zone the clock's value carries, so the greeting and
    // dateText agree on the local day.
    const int hour = now.toTimeZone(QTimeZone::systemTimeZone()).time().hour();
    return timeOfDayGreeting(m_container.read(appLocalizationsProvider).texts(), hour) +
           QLatin1Char(',');
}

QString WindowsHomeTabModel::firstName() const {
    const auto& me = m_container.read(sessionProvider).state().me;
    return me ? firstNameOf(me->displayName) : QString();
}

QString WindowsHomeTabModel::peopleTitle() const {
    return m_container.read(appLocalizationsProvider).text(HomeTexts::people);
}

void WindowsHomeTabModel::schedulePeople() {
    // Three changes in one turn leave one queued rebuild. The timer has this model as its context,
    // so nothing runs once the model is destroyed.
    if (m_peopleQueued) return;
    m_peopleQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so a change that arrives during it can queue another.
        m_peopleQueued = false;
        rebuildPeople();
    });
}

void WindowsHomeTabModel::rebuildPeople() {
    const UsersState& users = m_container.read(usersProvider).state();
    const auto& me = m_container.read(sessionProvider).state().me;
    QString status;
    QList<PersonChipRow> rows;
    if (users.value && me) {
        QSet<QString> connected;
        // While the connections are not loaded the set stays empty, and the people are listed all
        // the same.
        if (const auto& list = m_container.read(connectionsProvider).state().value)
            for (const UserConnection& c : *list)
                if (c.status == QLatin1String("accepted")) connected.insert(c.otherUser.id);
        for (const AppUser& person : sortedActivePeople(*users.value, me->id)) {
            rows.append(PersonChipRow{
                .id = person.id,
                .firstName = firstNameOf(person.displayName),
                .user = personToVariant(person),
                .showPresence = canSeeUserPresence(connected.contains(person.id), *me, person),
            });
        }
        status = rows.isEmpty() ? QStringLiteral("none") : QStringLiteral("shown");
    } else {
        // An error ends the wait, so no room is held for a strip that will not come.
        status = users.hasError() ? QStringLiteral("none") : QStringLiteral("loading");
    }
    // The rows go in before peopleChanged, so a listener finds them in place. They are moved from
    // here, which is why the status is settled above.
    m_people->setRows(std::move(rows));
    if (status != m_peopleStatus) {
        m_peopleStatus = status;
        emit peopleChanged();
    }
}

void WindowsHomeTabModel::rebuildRequests() {
    const ConnectionsState& state = m_container.read(connectionsProvider).state();
    QString text;
    if (state.value) {
        QList<UserConnection> incoming;
        for (const UserConnection& c : *state.value)
            if (c.isIncoming()) incoming.append(c);
        const auto& l10n = m_container.read(appLocalizationsProvider);
        // One request names the person, several give their number, and none leaves the text empty.
        if (incoming.size() == 1)
            text = l10n.text(HomeTexts::wantsToConnect).arg(incoming.first().otherUser.displayName);
        else if (incoming.size() > 1)
            text = l10n.text(HomeTexts::connectionRequests).arg(incoming.size());
    }
    if (text == m_requestsText) return;
    m_requestsText = text;
    emit requestsChanged();
}
