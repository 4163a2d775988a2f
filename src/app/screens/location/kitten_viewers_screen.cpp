/*
 * Lets someone choose which other users may see the cats' tracking. The page factory starts load()
 * at once; its answer fills m_selected, and rows() matches those ids with the users list to give
 * each person a tick. toggle() changes only m_selected, and save() sends that list as a whole.
 * Both requests run as coroutines that turn exceptions into plain results, and changed() makes the
 * page read everything again.
 */
#include "screens/location/kitten_viewers_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/people/users_notifier.h"
#include "core/session/session.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "l10n/text_pair.h"
#include "models/json/json_node.h"
#include "screens/people/connection_requests.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {

const PageRegistration viewersPage{
    {QStringLiteral("KittenViewersScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/location/KittenViewersScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         auto* model = new KittenViewersScreenModel(c);
         model->load();
         return model;
     }}};

const QString kViewersPath = QStringLiteral("/api/tractive/admin/viewers");

const TextPair kViewersTitle{"Tracking viewers", "Követés nézői"};
const TextPair kViewersSave{"Save", "Mentés"};
const TextPair kViewersExplain{
    "Choose who can see kitten GPS tracking (founder always has access).",
    "Ki láthatja a macskák GPS követését (alapító mindig látja)."};
const TextPair kViewersNone{"No other users to add yet.", "Még nincs más felhasználó."};
const TextPair kViewersSaved{"Viewer list updated", "Nézőlista frissítve"};
const TextPair kViewersSaveFailed{"Could not save viewer list",
                                  "Nem sikerült menteni a nézőlistát"};
const TextPair kViewersLoadFailed{"Could not load the viewer list",
                                  "Nem sikerült betölteni a nézőlistát"};
const TextPair kViewersRetry{"Retry", "Újra"};

// ids is set on success, even when the list is empty; only std::nullopt means that the load
// failed. load() relies on this difference to decide whether anything may be ticked or saved.
struct ViewersAnswer {
    std::optional<QStringList> ids;
    QString error;
};

QCoro::Task<ViewersAnswer> fetchViewers(ApiClient* api) {
    try {
        auto asking = api->get(kViewersPath);
        const ApiResponse response = co_await std::move(asking);
        QStringList ids;
        const JsonNode body = response.json();
        // A missing list is an empty one; each id is taken as text.
        const JsonNode* list = body.find(u"viewerUserIds");
        if (list && list->isArray())
            for (const JsonNode& id : list->items()) ids.append(jsonTextForm(id));
        co_return ViewersAnswer{ids, {}};
    } catch (const std::exception& e) {
        co_return ViewersAnswer{std::nullopt, apiErrorMessage(e)};
    }
}

// Takes the ids by value: the coroutine keeps its own copy across the wait, so a tick changed
// meanwhile alters m_selected but not the list being sent.
QCoro::Task<bool> putViewers(ApiClient* api, QStringList ids) {
    try {
        auto sending =
            api->put(kViewersPath, QJsonObject{{"viewerUserIds", QJsonArray::fromStringList(ids)}});
        co_await std::move(sending);
        co_return true;
    } catch (const std::exception&) {
        co_return false;
    }
}

}  // namespace

KittenViewersScreenModel::KittenViewersScreenModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        emit changed();
    });
    // Names and avatars come from the users list, so rows() has to be read again when it changes.
    connect(&container.read(usersProvider), &NotifierBase::changed, this,
            &KittenViewersScreenModel::changed);
}

QVariantMap KittenViewersScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{"title", l10n.text(kViewersTitle)},           {"save", l10n.text(kViewersSave)},
            {"explain", l10n.text(kViewersExplain)},       {"none", l10n.text(kViewersNone)},
            {"loadFailed", l10n.text(kViewersLoadFailed)}, {"retry", l10n.text(kViewersRetry)}};
}

// Empty until the users are loaded. Without a known session user only the bots are left out.
QVariantList KittenViewersScreenModel::rows() const {
    const auto& users = m_container.read(usersProvider).state();
    const auto& me = m_container.read(sessionProvider).state().me;
    QList<AppUser> listed;
    if (users.value)
        for (const AppUser& u : *users.value)
            if (!u.isBot && (!me || u.id != me->id)) listed.append(u);
    // A plain < on the names puts capitals before small letters; people with equal names keep the
    // order of the users list.
    std::stable_sort(listed.begin(), listed.end(), [](const AppUser& a, const AppUser& b) {
        return a.displayName < b.displayName;
    });
    QVariantList rows;
    for (const AppUser& u : listed)
        rows.append(QVariantMap{{"id", u.id},
                                {"name", u.displayName},
                                {"email", u.email},
                                {"user", personToVariant(u)},
                                {"ticked", m_selected.contains(u.id)}});
    return rows;
}

// A failed load leaves m_selected and m_loaded as they were. After a failed first load m_loaded is
// therefore still false, and neither toggle() nor save() does anything until a retry succeeds.
void KittenViewersScreenModel::load() {
    m_loading = true;
    m_loadError.clear();
    emit changed();
    QCoro::connect(
        fetchViewers(&m_container.read(apiProvider)), this, [this](ViewersAnswer answer) {
            m_loading = false;
            if (answer.ids) {
                m_selected = *answer.ids;
                m_loaded = true;
            } else {
                m_loadError = m_container.read(appLocalizationsProvider).text(kViewersLoadFailed);
            }
            emit changed();
        });
}

// A new tick goes to the end, so taking one away and setting it again moves it: from [a, b],
// toggling a twice gives [b, a]. An id without a row stays in the list and goes back to the server
// with the rest.
void KittenViewersScreenModel::toggle(const QString& userId) {
    if (m_loading || !m_loaded) return;
    if (!m_selected.removeOne(userId)) m_selected.append(userId);
    emit changed();
}

// canSave() also turns away a second press while a save is running. A failed save keeps the ticks,
// so pressing again sends the same choice.
void KittenViewersScreenModel::save() {
    if (!canSave()) return;
    m_saving = true;
    emit changed();
    QCoro::connect(putViewers(&m_container.read(apiProvider), m_selected), this, [this](bool ok) {
        const auto& l10n = m_container.read(appLocalizationsProvider);
        AppToast& toast = m_container.read(appToastProvider);
        if (ok)
            toast.success(l10n.text(kViewersSaved));
        else
            toast.error(l10n.text(kViewersSaveFailed));
        m_saving = false;
        emit changed();
    });
}
