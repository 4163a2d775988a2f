/*
 * Turns the user list into rows for QML. Changes to users, nicknames or the language go through
 * scheduleRebuild, which folds them into one rebuild per event-loop turn. The rebuild makes a full
 * new list, reuses cached rows for unchanged users and passes the result to applyRows, with keyOf
 * and changedRoles telling how rows match and differ.
 */
#include "screens/people/people_list_model.h"

#include "core/base/clock.h"
#include "core/people/presence_texts.h"
#include "core/people/users_notifier.h"
#include "core/shell/localizations.h"

#include <QTimer>

PeopleListModel::PeopleListModel(ProviderContainer& container, QObject* parent)
    : KeyedListModel<PersonRow>(parent)
    , m_container(container)
    , m_nicknames(container, this, [this] { scheduleRebuild(); }) {
    connect(&container.read(usersProvider), &NotifierBase::changed, this,
            [this] { scheduleRebuild(); });
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        // Cached rows hold label text in the old language, and the reuse test compares only the
        // user and the name, so without this the old labels would stay.
        m_cache.clear();
        scheduleRebuild();
    });
    // The first build runs directly, so the rows are there when the constructor returns.
    rebuild();
}

bool PeopleListModel::loading() const {
    return m_container.read(usersProvider).state().isLoading();
}

QString PeopleListModel::error() const {
    return m_container.read(usersProvider).state().error;
}

void PeopleListModel::scheduleRebuild() {
    if (m_rebuildQueued) return;
    m_rebuildQueued = true;
    // With this as the context object, Qt drops the call if the model is destroyed first. Five
    // changes in one turn queue one rebuild; the flag is cleared before it runs, so a change made
    // during it queues another.
    QTimer::singleShot(0, this, [this] {
        m_rebuildQueued = false;
        rebuild();
    });
}

void PeopleListModel::rebuild() {
    const UsersState& users = m_container.read(usersProvider).state();
    const AppLocalizations& l10n = m_container.read(appLocalizationsProvider).texts();
    const QDateTime now = m_container.read(clockProvider).clock().now();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QList<PersonRow> next;
    if (users.value) {
        next.reserve(users.value->size());
        // Filled afresh with the users seen in this pass, so entries of removed users disappear
        // when it replaces m_cache.
        QHash<QString, Cached> cache;
        cache.reserve(users.value->size());
        for (const AppUser& user : *users.value) {
            const std::optional<QString> nickname = m_nicknames.nickname(user.id);
            // An empty nickname counts as none, so the row never loses its name to it.
            const QString name = nickname && !nickname->isEmpty() ? *nickname : user.displayName;
            auto hit = m_cache.constFind(user.id);
            // The name is compared apart from the user because a nickname can change while the
            // user record stays equal.
            if (hit != m_cache.constEnd() && hit->user == user && hit->row.name == name) {
                next.append(hit->row);
                cache.insert(user.id, *hit);
                continue;
            }
            PersonRow row{
                .id = user.id,
                .name = name,
                .avatarUrl = user.avatarUrl,
                .online = user.online,
                .presenceLabel = formatPeoplePresenceLabel(l10n, user.lastSeenAt, l10n.localeName(),
                                                           user.online, now, zone),
                .isBot = user.isBot,
                .isAdmin = user.isAdmin(),
            };
            next.append(row);
            cache.insert(user.id, Cached{user, row});
        }
        m_cache = std::move(cache);
    }
    m_nicknames.releaseUnused();
    applyRows(std::move(next));
    emit statusChanged();
}

// The id is not compared, as it is the key that pairs the two rows. A new field in PersonRow needs
// its own line here to be reported as changed.
QList<int> PeopleListModel::changedRoles(const PersonRow& a, const PersonRow& b) const {
    QList<int> roles;
    if (a.name != b.name) roles << NameRole;
    if (a.avatarUrl != b.avatarUrl) roles << AvatarUrlRole;
    if (a.online != b.online) roles << OnlineRole;
    if (a.presenceLabel != b.presenceLabel) roles << PresenceLabelRole;
    if (a.isBot != b.isBot) roles << IsBotRole;
    if (a.isAdmin != b.isAdmin) roles << IsAdminRole;
    return roles;
}

QVariant PeopleListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const PersonRow& row = rows()[index.row()];
    switch (role) {
        case IdRole:
            return row.id;
        case Qt::DisplayRole:
        case NameRole:
            return row.name;
        case AvatarUrlRole:
            // A missing picture reaches QML as an empty string, not as undefined.
            return row.avatarUrl.value_or(QString());
        case OnlineRole:
            return row.online;
        case PresenceLabelRole:
            return row.presenceLabel;
        case IsBotRole:
            return row.isBot;
        case IsAdminRole:
            return row.isAdmin;
        default:
            return {};
    }
}

QHash<int, QByteArray> PeopleListModel::roleNames() const {
    return {{IdRole, "userId"},
            {NameRole, "name"},
            {AvatarUrlRole, "avatarUrl"},
            {OnlineRole, "online"},
            {PresenceLabelRole, "presenceLabel"},
            {IsBotRole, "isBot"},
            {IsAdminRole, "isAdmin"}};
}
