/*
 * Shows the accounts of the server to an administrator and carries out changes to them, along with
 * sticker pack uploads. Each operation follows the same path: startBusy(), a coroutine that turns
 * exceptions into a text, then finish() with the toast. Rows are never edited in place; after a
 * change the user list is reloaded, and the listener on usersProvider calls rebuild(). Language
 * and session changes lead to the same rebuild.
 */
#include "screens/settings/admin_screen.h"

#include "core/base/async.h"
#include "core/chat/conversations_notifier.h"
#include "core/diagnostics/admin_api.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/people/users_notifier.h"
#include "core/session/session.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "screens/people/connection_requests.h"
#include "screens/settings/admin_texts.h"
#include "services/media/media_dialogs.h"

#include <QJsonObject>
#include <QPointer>

namespace {

// Empty on success, else the text for the error toast.
QCoro::Task<QString> adminChangeThenReload(ProviderContainer* container, QString userId,
                                           QJsonObject change) {
    // Both steps share one try, so a non-empty result means that either the patch or the reload
    // after it threw.
    try {
        auto patching = AdminApi::patchUser(&container->read(apiProvider), userId, change);
        co_await std::move(patching);
        // The reload starts only after the patch has finished, so the list it fetches can already
        // contain the change.
        auto reloading = container->read(usersProvider).refreshUsers();
        co_await std::move(reloading);
        co_return QString();
    } catch (const std::exception& e) {
        co_return apiErrorMessage(e);
    }
}

// Works like adminChangeThenReload() for a new account. The parameters are taken by value because
// they must survive the suspensions.
QCoro::Task<QString> adminAddThenReload(ProviderContainer* container, QString displayName,
                                        QString email, QString password) {
    try {
        auto adding = AdminApi::addUser(&container->read(apiProvider), displayName, email,
                                        std::move(password));
        co_await std::move(adding);
        auto reloading = container->read(usersProvider).refreshUsers();
        co_await std::move(reloading);
        co_return QString();
    } catch (const std::exception& e) {
        co_return apiErrorMessage(e);
    }
}

// Has three meaningful states: sent, failed with an error text, and neither. The last stands for a
// dialog without a choice or a panel that has gone, and finish() shows no toast for it.
struct StickerUploadOutcome {
    bool sent = false;
    QString error;
};

// The file dialog, then (only while the panel is still shown) the upload.
QCoro::Task<StickerUploadOutcome> adminPickAndUpload(ProviderContainer* container, QString name,
                                                     QString dialogTitle, QPointer<QObject> panel) {
    try {
        auto picking = container->read(mediaDialogsProvider)
                           .openFiles(dialogTitle, {QStringLiteral("png"), QStringLiteral("gif"),
                                                    QStringLiteral("webp")});
        QStringList paths = co_await std::move(picking);
        // Empty paths are removed before the test, so a list holding nothing but empty strings
        // counts as no choice.
        paths.removeAll(QString());
        // The QPointer becomes null if the panel is destroyed while the dialog is open, and
        // nothing is uploaded then.
        if (paths.isEmpty() || !panel) co_return StickerUploadOutcome{};
        auto uploading = AdminApi::uploadStickerPack(&container->read(apiProvider), name, paths);
        co_await std::move(uploading);
        co_return StickerUploadOutcome{true, {}};
    } catch (const std::exception& e) {
        co_return StickerUploadOutcome{false, apiErrorMessage(e)};
    }
}

}  // namespace

// Founder is tested first, so a founder who is also an administrator gets only the founder mark.
// The deactivated mark is independent: an inactive administrator shows the e-mail, the admin mark
// and then the deactivated mark.
QString adminUserSubtitle(const AppUser& user, const LocalizationsNotifier& l10n) {
    QString text = user.email;
    if (user.isFounder)
        text += l10n.text(AdminTexts::founderMark);
    else if (user.isAdmin())
        text += l10n.text(AdminTexts::adminMark);
    if (!user.isActive) text += l10n.text(AdminTexts::deactivatedMark);
    return text;
}

QVariantList adminUserActions(const AppUser& user, const LocalizationsNotifier& l10n) {
    using namespace AdminTexts;
    // The value strings are the ones runAction() compares against, so they must be changed in both
    // places. "reset" is the exception: it needs a new password and is carried out by
    // resetPassword().
    const auto action = [&](const char* value, const TextPair& text) {
        return QVariantMap{{"value", QString::fromLatin1(value)}, {"text", l10n.text(text)}};
    };
    QVariantList actions;
    actions.append(user.isActive ? action("deactivate", deactivate) : action("activate", activate));
    // A founder gets no role action, while other users get the one that reverses their present
    // role. An active ordinary user therefore has deactivate, promote and reset.
    if (!user.isFounder)
        actions.append(user.isAdmin() ? action("demote", demote) : action("promote", promote));
    actions.append(action("reset", reset));
    return actions;
}

// ---- list ----

int AdminUserListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AdminUserListModel::data(const QModelIndex& index, int role) const {
    // Rejects invalid and out-of-range indexes before at(), which requires a row that exists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
        case UserIdRole:
            return row.user.id;
        case DisplayNameRole:
            return row.user.displayName;
        case SubtitleRole:
            return row.subtitle;
        case PersonRole:
            return personToVariant(row.user);
        case IsSelfRole:
            return row.isSelf;
        case ActionsRole:
            return row.actions;
    }
    return {};
}

QHash<int, QByteArray> AdminUserListModel::roleNames() const {
    return {{UserIdRole, "userId"}, {DisplayNameRole, "displayName"}, {SubtitleRole, "subtitle"},
            {PersonRole, "person"}, {IsSelfRole, "isSelf"},           {ActionsRole, "actions"}};
}

// The rows must be replaced between the two reset calls, so that views drop their old indexes
// before reading the new data.
void AdminUserListModel::setRows(QList<Row> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// ---- panel ----

AdminScreenModel::AdminScreenModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    auto& l10n = container.read(appLocalizationsProvider);
    l10n.onSwitch(this, [this] {
        emit textsChanged();
        rebuild();
    });
    // The row contents depend on the users and on who is signed in, so both are watched. The call
    // after the listeners fills the list from the state that is already there.
    container.read(usersProvider).listen(this, [this](const auto&, const auto&) { rebuild(); });
    container.read(sessionProvider).listen(this, [this](const auto&, const auto&) { rebuild(); });
    rebuild();
}

AdminScreenModel::~AdminScreenModel() = default;

// Returns all fixed texts in one map, looked up in the active language on each call. The keys are
// what readers of the map depend on, so renaming one breaks its lookup.
QVariantMap AdminScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    namespace T = AdminTexts;
    return {{"title", l10n.text(T::panelTitle)},
            {"users", l10n.text(T::usersSection)},
            {"you", l10n.text(T::you)},
            {"addUser", l10n.text(T::addUser)},
            {"displayName", l10n.text(T::displayName)},
            {"email", l10n.text(T::email)},
            {"password", l10n.text(T::password)},
            {"add", l10n.text(T::add)},
            {"cancel", l10n.text(T::cancel)},
            {"ok", l10n.text(T::ok)},
            {"newPassword", l10n.text(T::newPassword)},
            {"stickers", l10n.text(T::stickersSection)},
            {"uploadPack", l10n.text(T::uploadPack)},
            {"uploadPackSubtitle", l10n.text(T::uploadPackSubtitle)},
            {"packName", l10n.text(T::packName)}};
}

void AdminScreenModel::rebuild() {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const auto& me = m_container.read(sessionProvider).state().me;
    const auto& users = m_container.read(usersProvider).state().value;
    QList<AdminUserListModel::Row> rows;
    // Until a user list is available this runs over an empty list, which leaves the panel without
    // rows.
    for (const AppUser& user : users.value_or(QList<AppUser>())) {
        if (user.isBot) continue;
        const bool self = me && me->id == user.id;
        // The signed-in user's own row gets no actions, so administrators cannot deactivate or
        // demote themselves from this list.
        rows.append({user, adminUserSubtitle(user, l10n), self,
                     self ? QVariantList() : adminUserActions(user, l10n)});
    }
    m_users.setRows(std::move(rows));
}

// Counts running operations, because they may overlap. With two running the counter goes 1, 2, 1,
// 0 and busyChanged is sent only at the first and the last step.
void AdminScreenModel::startBusy() {
    if (m_busy++ == 0) emit busyChanged();
}

// Must be called exactly once for each startBusy(), or the panel stays busy. An error takes
// precedence over the success text, and with both empty there is no toast. actionFinished comes
// last, after the counter has been updated.
void AdminScreenModel::finish(const QString& error, const QString& successText) {
    AppToast& toast = m_container.read(appToastProvider);
    if (!error.isEmpty())
        toast.error(error);
    else if (!successText.isEmpty())
        toast.success(successText);
    if (--m_busy == 0) emit busyChanged();
    emit actionFinished();
}

void AdminScreenModel::runAction(const QString& userId, const QString& action) {
    // An unknown action returns before startBusy(), which keeps the counter balanced. Only the one
    // changed property is put into the request.
    QJsonObject change;
    if (action == QLatin1String("deactivate"))
        change.insert(QStringLiteral("isActive"), false);
    else if (action == QLatin1String("activate"))
        change.insert(QStringLiteral("isActive"), true);
    else if (action == QLatin1String("promote"))
        change.insert(QStringLiteral("role"), QStringLiteral("admin"));
    else if (action == QLatin1String("demote"))
        change.insert(QStringLiteral("role"), QStringLiteral("user"));
    else
        return;
    startBusy();
    QCoro::connect(adminChangeThenReload(&m_container, userId, change), this,
                   [this](QString error) { finish(error, {}); });
}

void AdminScreenModel::resetPassword(const QString& userId, const QString& password) {
    // Trimming serves only to refuse a blank password; an accepted one is sent with its spaces as
    // typed.
    if (password.trimmed().isEmpty()) return;
    startBusy();
    QCoro::connect(
        adminChangeThenReload(&m_container, userId, {{QStringLiteral("password"), password}}), this,
        [this](QString error) {
            // The success text is passed even after a failure, since finish() ignores it when
            // there is an error.
            finish(error,
                   m_container.read(appLocalizationsProvider).text(AdminTexts::passwordUpdated));
        });
}

void AdminScreenModel::addUser(const QString& displayName, const QString& email,
                               const QString& password) {
    // The form values are passed on as given. A refusal by the server arrives as an exception and
    // ends up as the error toast.
    startBusy();
    QCoro::connect(
        adminAddThenReload(&m_container, displayName, email, password), this,
        [this](QString error) {
            finish(error, m_container.read(appLocalizationsProvider).text(AdminTexts::userAdded));
        });
}

void AdminScreenModel::uploadStickers(const QString& packName) {
    const QString name = packName.trimmed();
    if (name.isEmpty()) return;
    const auto& l10n = m_container.read(appLocalizationsProvider);
    // Busy begins before the file dialog opens, so it covers the time spent choosing files as well
    // as the upload.
    startBusy();
    QCoro::connect(adminPickAndUpload(&m_container, name, l10n.text(AdminTexts::uploadPack),
                                      QPointer<QObject>(this)),
                   this, [this, name](StickerUploadOutcome outcome) {
                       QString success;
                       if (outcome.sent) {
                           // The reload is not awaited, so the success toast does not depend on
                           // it.
                           fireAndForget(m_container.read(stickerPacksProvider).reload(),
                                         QStringLiteral("sticker packs reload after an upload"));
                           // The texts are read again here because the language may have changed
                           // during the upload. The name is placed between two parts, which lets
                           // each language put its own words before and after it.
                           const auto& texts = m_container.read(appLocalizationsProvider);
                           success = texts.text(AdminTexts::uploadedBefore) + name +
                                     texts.text(AdminTexts::uploadedAfter);
                       }
                       finish(outcome.error, success);
                   });
}

namespace {
// Registers the page when the program starts; the factory needs only the container, from which the
// model reads its services when it uses them.
const PageRegistration adminPage{
    {QStringLiteral("AdminScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/settings/AdminScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* { return new AdminScreenModel(c); }}};
}  // namespace
