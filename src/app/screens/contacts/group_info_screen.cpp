/*
 * Backs the page of a group chat: it derives what the page shows from the conversation, the user
 * list and the session, and sends the group's changes to the server. The getters compute their
 * values on demand, and a change in any of those sources or of the language emits changed().
 * Renaming, adding, removing, leaving and clearing the photo ask in a dialog first, then go
 * through runChange(), which sends the request, refreshes the conversation list and reports the
 * outcome. A new photo has its own coroutine, guarded by a busy flag. Both coroutines may outlive
 * the page, so they hold it through a QPointer.
 */
#include "screens/contacts/group_info_screen.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/chat/chat_api.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/people/users_notifier.h"
#include "core/session/session.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "l10n/text_pair.h"
#include "screens/people/connection_requests.h"
#include "services/media/media_dialogs.h"
#include "services/upload/media_service.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

// The category name can be used in Qt's logging rules, for example
// "quillo.group_info.warning=false" to silence the failures logged here.
Q_LOGGING_CATEGORY(lcGroupInfo, "quillo.group_info")

namespace {
const TextPair kGroupInfoTitle{"Group info", "Csoport adatai"};
const TextPair kGroupInfoGone{"You are no longer in this group",
                              "Már nem vagy tagja ennek a csoportnak"};
const TextPair kGroupInfoGroup{"Group", "Csoport"};
const TextPair kGroupInfoMembers{"%1 members", "%1 tag"};
const TextPair kGroupInfoRemovePhoto{"Remove group photo", "Csoportfotó eltávolítása"};
const TextPair kGroupInfoAddMembers{"Add members", "Tagok hozzáadása"};
const TextPair kGroupInfoRemoveTooltip{"Remove from group", "Eltávolítás a csoportból"};
const TextPair kGroupInfoLeave{"Leave group", "Kilépés a csoportból"};
const TextPair kGroupInfoAdmin{"Group admin", "Csoport admin"};
const TextPair kGroupInfoMember{"Member", "Tag"};
const TextPair kGroupInfoAiMember{"AI Member", "MI tag"};
const TextPair kGroupInfoCancel{"Cancel", "Mégse"};
const TextPair kGroupInfoSave{"Save", "Mentés"};
const TextPair kGroupInfoAdd{"Add", "Hozzáadás"};
const TextPair kGroupInfoRemove{"Remove", "Eltávolítás"};
const TextPair kGroupInfoLeaveButton{"Leave", "Kilépés"};
const TextPair kGroupInfoDelete{"Delete", "Törlés"};
const TextPair kGroupInfoRenameTitle{"Rename group", "Csoport átnevezése"};
const TextPair kGroupInfoRemoveTitle{"Remove %1?", "Eltávolítod: %1?"};
const TextPair kGroupInfoLeaveTitle{"Leave this group?", "Kilépsz a csoportból?"};
const TextPair kGroupInfoRemovePhotoTitle{"Remove group photo?", "Csoportfotó eltávolítása?"};
const TextPair kGroupInfoRemovePhotoText{"The group photo will be removed.",
                                         "A csoport fotója eltávolításra kerül."};
const TextPair kGroupInfoPhotoUpdated{"Group photo updated", "Csoportfotó frissítve"};
const TextPair kGroupInfoPhotoRemoved{"Group photo removed", "Csoportfotó eltávolítva"};
const TextPair kGroupInfoPickTitle{"Choose a group photo", "Válassz csoportfotót"};

// The answer value of the confirming button. Cancel buttons carry an empty value, and the dialog
// callbacks act only on this one, so any other answer changes nothing.
const QString kGroupInfoOk = QStringLiteral("ok");

// The parameters are taken by value because a coroutine keeps them in its frame; references could
// dangle after the first suspension. The request is kept there too, so the ids captured by its
// lambda live until the call has finished. The container is a plain pointer and has to outlive the
// whole run.
QCoro::Task<void> runGroupChange(ProviderContainer* container,
                                 QPointer<GroupInfoScreenModel> screen, QString what,
                                 std::function<QCoro::Task<void>()> request, QString successToast,
                                 bool thenHome) {
    // Held before the request: leaving pops what lies above the home.
    AppNavigator& navigator = container->read(appNavigatorProvider);
    // Set only after both the request and the refresh have succeeded.
    bool ok = false;
    try {
        auto sending = request();
        co_await std::move(sending);
        // Part of the same try block: if the refresh throws, the change is reported as failed,
        // although the request before it went through.
        auto refreshing = container->read(conversationsProvider).refreshList();
        co_await std::move(refreshing);
        ok = true;
    } catch (const std::exception& e) {
        // Logged even when the page is closed by now; the toast is shown only while it is open.
        qCWarning(lcGroupInfo).noquote() << what << "failed:" << e.what();
        if (screen) container->read(appToastProvider).error(apiErrorMessage(e));
    }
    // The QPointer turns null once the model is destroyed. Without this check, a reply arriving
    // after the page was closed could still send the user home from wherever they are by then.
    if (!screen) co_return;
    if (ok && !successToast.isEmpty()) container->read(appToastProvider).success(successToast);
    if (ok && thenHome) navigator.popToHome();
    // Checked again because the pop to home may have destroyed this page's model.
    if (screen) emit screen->actionFinished(ok);
}

QCoro::Task<void> uploadGroupPicture(ProviderContainer* container,
                                     QPointer<GroupInfoScreenModel> screen,
                                     QString conversationId) {
    auto& l10n = container->read(appLocalizationsProvider);
    auto picking = container->read(mediaDialogsProvider).openImage(l10n.text(kGroupInfoPickTitle));
    const std::optional<QString> path = co_await std::move(picking);
    // No path or an empty one means that nothing was picked. The run then ends before the busy
    // flag is set, and without actionFinished.
    if (!path || path->isEmpty() || !screen) co_return;
    // Stays set until the try block is left, whether by success or by a caught failure.
    screen->setAvatarBusy(true);
    bool ok = false;
    try {
        ApiClient* api = &container->read(apiProvider);
        // Retry waits on the app's clock, as every other upload's.
        MediaService service(*api, &container->read(clockProvider).clock());
        UploadFileOptions options;
        options.uploadKind = QStringLiteral("image");
        auto uploading = service.uploadFile(*path, options);
        // The upload comes first because the group is given the URL it returns. The service is a
        // local of this coroutine, so it lives through the wait.
        const MediaInfo media = co_await std::move(uploading);
        auto saving = ChatApi::setGroupAvatar(api, conversationId, media.url);
        co_await std::move(saving);
        auto refreshing = container->read(conversationsProvider).refreshList();
        co_await std::move(refreshing);
        ok = true;
        // Looked up when the upload is over, so the toast follows a language switch made in the
        // meantime.
        if (screen) container->read(appToastProvider).success(l10n.text(kGroupInfoPhotoUpdated));
    } catch (const std::exception& e) {
        qCWarning(lcGroupInfo).noquote() << "group photo failed:" << e.what();
        if (screen) container->read(appToastProvider).error(apiErrorMessage(e));
    }
    // Closing the page does not stop the work above: the upload, the saving and the refresh run
    // on, and only the toasts, the busy flag and the signal are skipped.
    if (!screen) co_return;
    screen->setAvatarBusy(false);
    emit screen->actionFinished(ok);
}
}  // namespace

GroupInfoScreenModel::GroupInfoScreenModel(ProviderContainer& container, QString conversationId,
                                           QObject* parent)
    : InfoDialogHost(parent), m_container(container), m_conversationId(std::move(conversationId)) {
    // Uses the member, as the parameter was already moved from in the initializer list.
    m_conversation = container.acquire(conversationByIdProvider, m_conversationId);
    // Three sources feed the getters: the conversation gives name, photo, members and admins, the
    // user list gives the people, and the session tells who "me" is. Dropping one of these
    // connections would leave the values that depend on it stale on the page.
    connect(m_conversation.get(), &NotifierBase::changed, this, &GroupInfoScreenModel::changed);
    connect(&container.read(usersProvider), &NotifierBase::changed, this,
            &GroupInfoScreenModel::changed);
    connect(&container.read(sessionProvider), &NotifierBase::changed, this,
            &GroupInfoScreenModel::changed);
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit changed(); });
}

GroupInfoScreenModel::~GroupInfoScreenModel() {
    *m_alive = false;
}

// An empty state counts as gone whatever the reason for it.
bool GroupInfoScreenModel::gone() const {
    return !m_conversation->state().has_value();
}

QString GroupInfoScreenModel::displayName() const {
    const auto& c = m_conversation->state();
    // A missing conversation, a missing name and an empty name all fall back to the translated
    // "Group".
    if (c && c->name && !c->name->isEmpty()) return *c->name;
    return m_container.read(appLocalizationsProvider).text(kGroupInfoGroup);
}

QString GroupInfoScreenModel::avatarUrl() const {
    const auto& c = m_conversation->state();
    return c ? c->avatarUrl.value_or(QString()) : QString();
}

bool GroupInfoScreenModel::isAdmin() const {
    const auto& c = m_conversation->state();
    const auto& me = m_container.read(sessionProvider).state().me;
    // False as long as either the conversation or the signed-in user is unknown, so admin actions
    // stay off until both are there.
    return c && me && c->admins.contains(me->id);
}

bool GroupInfoScreenModel::canRemovePhoto() const {
    // Only while there is a picture to remove: the server clears it to none
    // (or an empty text), and either means there is nothing left.
    return isAdmin() && !avatarUrl().isEmpty();
}

// Active users who are not members yet, in the user list's order. With A and C active, B inactive
// and A already a member, the result is C alone. An empty list can also mean that the conversation
// or the users are not loaded.
QStringList GroupInfoScreenModel::addCandidateIds() const {
    QStringList ids;
    const auto& c = m_conversation->state();
    const UsersState& users = m_container.read(usersProvider).state();
    if (!c || !users.value) return ids;
    for (const AppUser& user : *users.value)
        if (user.isActive && !c->members.contains(user.id)) ids.append(user.id);
    return ids;
}

bool GroupInfoScreenModel::canAddMembers() const {
    return isAdmin() && !addCandidateIds().isEmpty();
}

// Walks the known users and not the member ids, so a member without an entry in the user list gets
// no row. Inactive members are kept, unlike in addCandidateIds().
QVariantList GroupInfoScreenModel::members() const {
    QVariantList out;
    const auto& c = m_conversation->state();
    const UsersState& users = m_container.read(usersProvider).state();
    if (!c || !users.value) return out;
    QList<AppUser> shown;
    for (const AppUser& user : *users.value)
        if (c->members.contains(user.id)) shown.append(user);
    // Plain code-unit order, as the server's names are compared elsewhere.
    std::stable_sort(shown.begin(), shown.end(), [](const AppUser& a, const AppUser& b) {
        // Capitals sort before small letters and accented ones after both: "Zoe", "adam", "Ádám".
        // The sort is stable, so people with equal names keep the user list's order.
        return QString::compare(a.displayName, b.displayName, Qt::CaseSensitive) < 0;
    });
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const auto& me = m_container.read(sessionProvider).state().me;
    const bool admin = isAdmin();
    for (const AppUser& user : shown) {
        // Being an admin wins over being a bot: an assistant that is an admin is labelled "Group
        // admin".
        const QString subtitle =
            c->admins.contains(user.id)
                ? l10n.text(kGroupInfoAdmin)
                : l10n.text(user.isBot ? kGroupInfoAiMember : kGroupInfoMember);
        // A row is removable only for an admin and not on their own entry, since leaving has its
        // own action with its own question.
        out.append(QVariantMap{{QStringLiteral("userId"), user.id},
                               {QStringLiteral("name"), user.displayName},
                               {QStringLiteral("user"), personToVariant(user)},
                               {QStringLiteral("isBot"), user.isBot},
                               {QStringLiteral("subtitle"), subtitle},
                               {QStringLiteral("removable"), admin && me && user.id != me->id}});
    }
    return out;
}

QString GroupInfoScreenModel::membersText() const {
    // Counts the rows shown, not the ids in the conversation: five member ids with four known
    // users give "4 members".
    return m_container.read(appLocalizationsProvider).text(kGroupInfoMembers).arg(members().size());
}

UploadQueueViewModel* GroupInfoScreenModel::uploads() const {
    return &m_container.read(uploadQueueViewModelProvider);
}

QVariantMap GroupInfoScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{QStringLiteral("title"), l10n.text(kGroupInfoTitle)},
            {QStringLiteral("gone"), l10n.text(kGroupInfoGone)},
            {QStringLiteral("removePhoto"), l10n.text(kGroupInfoRemovePhoto)},
            {QStringLiteral("addMembers"), l10n.text(kGroupInfoAddMembers)},
            {QStringLiteral("removeTooltip"), l10n.text(kGroupInfoRemoveTooltip)},
            {QStringLiteral("leave"), l10n.text(kGroupInfoLeave)}};
}

void GroupInfoScreenModel::setAvatarBusy(bool busy) {
    // Without this check, setting the same value again would make the view read its properties
    // anew for nothing.
    if (busy == m_avatarBusy) return;
    m_avatarBusy = busy;
    emit changed();
}

void GroupInfoScreenModel::runChange(QString what, std::function<QCoro::Task<void>()> request,
                                     QString successToast, bool thenHome) {
    // The label is copied twice and not moved, because the order in which arguments are evaluated
    // is unspecified and the other use could find it emptied. The request is passed unstarted, so
    // it begins inside the coroutine's try block and a throw at its start is caught there.
    fireAndForget(runGroupChange(&m_container, QPointer<GroupInfoScreenModel>(this), what,
                                 std::move(request), std::move(successToast), thenHome),
                  what);
}

void GroupInfoScreenModel::rename() {
    if (gone()) return;
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const auto& c = m_conversation->state();
    InfoDialogSpec spec;
    spec.title = l10n.text(kGroupInfoRenameTitle);
    // Reading the name is valid because gone() was ruled out above. It takes the stored name and
    // not displayName(), so an unnamed group starts with an empty field instead of the word
    // "Group".
    spec.field = c->name.value_or(QString());
    spec.actions = {{l10n.text(kGroupInfoCancel), QString()},
                    {l10n.text(kGroupInfoSave), kGroupInfoOk}};
    ask(std::move(spec), [this](const InfoDialogAnswer& answer) {
        // "  Trip " is sent as "Trip", while a name of spaces only ends like Cancel.
        const QString name = answer.field.trimmed();
        if (answer.value != kGroupInfoOk || name.isEmpty()) return;
        ApiClient* api = &m_container.read(apiProvider);
        // Copied so that the request lambda captures values and not the model, which may be
        // destroyed while the request runs.
        const QString id = m_conversationId;
        runChange(QStringLiteral("rename group"),
                  [api, id, name] { return ChatApi::renameGroup(api, id, name); });
    });
}

void GroupInfoScreenModel::addMembers() {
    if (!isAdmin()) return;
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const UsersState& users = m_container.read(usersProvider).state();
    const QStringList candidates = addCandidateIds();
    // With nobody left to add, no dialog opens.
    if (candidates.isEmpty() || !users.value) return;
    InfoDialogSpec spec;
    spec.title = l10n.text(kGroupInfoAddMembers);
    // The id goes first and the name second: the checked entries come back as ids and are sent to
    // the server as they are.
    for (const AppUser& user : *users.value)
        if (candidates.contains(user.id)) spec.options.append({user.id, user.displayName});
    spec.actions = {{l10n.text(kGroupInfoCancel), QString()},
                    {l10n.text(kGroupInfoAdd), kGroupInfoOk}};
    ask(std::move(spec), [this](const InfoDialogAnswer& answer) {
        if (answer.value != kGroupInfoOk || answer.checked.isEmpty()) return;
        ApiClient* api = &m_container.read(apiProvider);
        const QString id = m_conversationId;
        const QStringList ids = answer.checked;
        runChange(QStringLiteral("add group members"),
                  [api, id, ids] { return ChatApi::addGroupMembers(api, id, ids); });
    });
}

void GroupInfoScreenModel::removeMember(const QString& userId) {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const auto user = m_container.read(usersProvider).userById(userId);
    InfoDialogSpec spec;
    // Falls back to the id when the user is not in the list, so the question still names someone.
    spec.title = l10n.text(kGroupInfoRemoveTitle).arg(user ? user->displayName : userId);
    spec.actions = {{l10n.text(kGroupInfoCancel), QString()},
                    {l10n.text(kGroupInfoRemove), kGroupInfoOk}};
    spec.danger = true;
    ask(std::move(spec), [this, userId](const InfoDialogAnswer& answer) {
        if (answer.value != kGroupInfoOk) return;
        ApiClient* api = &m_container.read(apiProvider);
        const QString id = m_conversationId;
        runChange(QStringLiteral("remove group member"),
                  [api, id, userId] { return ChatApi::removeGroupMember(api, id, userId); });
    });
}

void GroupInfoScreenModel::leave() {
    const auto& me = m_container.read(sessionProvider).state().me;
    if (!me) return;
    const auto& l10n = m_container.read(appLocalizationsProvider);
    InfoDialogSpec spec;
    spec.title = l10n.text(kGroupInfoLeaveTitle);
    spec.actions = {{l10n.text(kGroupInfoCancel), QString()},
                    {l10n.text(kGroupInfoLeaveButton), kGroupInfoOk}};
    spec.danger = true;
    // Copied now because the session may have changed by the time the dialog is answered.
    const QString myId = me->id;
    ask(std::move(spec), [this, myId](const InfoDialogAnswer& answer) {
        if (answer.value != kGroupInfoOk) return;
        ApiClient* api = &m_container.read(apiProvider);
        const QString id = m_conversationId;
        // Leaving is the removal of oneself, by the same call as removeMember(). The empty text
        // means no success toast, and true closes the pages above the home, but only after
        // success; on failure the page stays open.
        runChange(
            QStringLiteral("leave group"),
            [api, id, myId] { return ChatApi::removeGroupMember(api, id, myId); }, {}, true);
    });
}

void GroupInfoScreenModel::changeAvatar() {
    // The busy flag keeps a second upload from starting while one is running.
    if (!isAdmin() || m_avatarBusy) return;
    fireAndForget(
        uploadGroupPicture(&m_container, QPointer<GroupInfoScreenModel>(this), m_conversationId),
        QStringLiteral("group photo"));
}

void GroupInfoScreenModel::removeAvatar() {
    if (!canRemovePhoto() || m_avatarBusy) return;
    const auto& l10n = m_container.read(appLocalizationsProvider);
    InfoDialogSpec spec;
    spec.title = l10n.text(kGroupInfoRemovePhotoTitle);
    spec.body = l10n.text(kGroupInfoRemovePhotoText);
    spec.actions = {{l10n.text(kGroupInfoCancel), QString()},
                    {l10n.text(kGroupInfoDelete), kGroupInfoOk}};
    spec.danger = true;
    ask(std::move(spec), [this](const InfoDialogAnswer& answer) {
        if (answer.value != kGroupInfoOk) return;
        ApiClient* api = &m_container.read(apiProvider);
        const QString id = m_conversationId;
        // An empty URL is what clears the photo. This goes through runChange(), so the busy flag
        // is not set, and the toast text is fixed before the request starts.
        runChange(
            QStringLiteral("remove group photo"),
            [api, id] { return ChatApi::setGroupAvatar(api, id, QString()); },
            m_container.read(appLocalizationsProvider).text(kGroupInfoPhotoRemoved));
    });
}

namespace {
// Ties the page name to its QML file and to the factory of its model. The conversation id comes
// from the page's arguments, so whoever opens the page has to supply it under this key. The model
// gets no parent here, which leaves its ownership to the factory's caller.
const PageRegistration groupInfoPage{
    {QStringLiteral("GroupInfoScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/contacts/GroupInfoScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         return new GroupInfoScreenModel(
             c, page.args.value(QStringLiteral("conversationId")).toString());
     }}};
}  // namespace
