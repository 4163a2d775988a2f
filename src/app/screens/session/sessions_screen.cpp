/*
 * Lists the account's signed-in sessions and signs out one, the others or all of them. Requests
 * run as coroutines that turn exceptions into error texts, so the screen model handles results and
 * not exceptions. Loading goes from fetchSessions() to applyLoad(), which fills the list model or
 * sets the error text. The sign-out actions share deleteSessions() and afterSignOut(), which
 * reloads the list or, when this device is included, logs out here. Each action ends with
 * actionFinished(), whether it worked or not.
 */
#include "screens/session/sessions_screen.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/session/session.h"
#include "core/shell/formatting.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "screens/session/sessions_texts.h"

#include <QCoro/QCoroTask>

namespace {

// Sessions without a value mean that the load failed and error says why; an empty list is a
// successful answer.
struct LoadOutcome {
    std::optional<QList<AuthSession>> sessions;
    QString error;
};

QCoro::Task<LoadOutcome> fetchSessions(ApiClient* api) {
    try {
        auto request = api->get(QStringLiteral("/api/auth/sessions"));
        const ApiResponse response = co_await std::move(request);
        const JsonNode body = response.json();
        const JsonNode* list = body.find(u"sessions");
        // Thrown to reach the handler below, so a malformed answer is reported the same way as a
        // failed request.
        if (!list || !list->isArray()) throw std::runtime_error("answer without \"sessions\"");
        QList<AuthSession> sessions;
        for (const JsonNode& item : list->items()) sessions.append(AuthSession::fromJson(item));
        co_return LoadOutcome{std::move(sessions), {}};
    } catch (const std::exception& e) {
        co_return LoadOutcome{std::nullopt, apiErrorMessage(e)};
    }
}

// Empty on success, else the text for the error toast.
QCoro::Task<QString> deleteSessions(ApiClient* api, QString path) {
    try {
        // The path is taken by value, so the coroutine keeps its own copy and the caller's
        // temporary string may go away while the request is under way.
        auto request = api->del(path);
        co_await std::move(request);
        co_return QString();
    } catch (const std::exception& e) {
        co_return apiErrorMessage(e);
    }
}

const QStringList kPastels{"#DCEBFF", "#E8E1FF", "#FFE0EC", "#FFEBD2", "#D6F3EC"};

}  // namespace

QString sessionLastSeenText(const QDateTime& lastSeen, const QDateTime& now,
                            const QTimeZone& zone) {
    using namespace SessionsTexts;
    // A last-seen time ahead of this device's clock counts as 0 seconds ago, which reads as active
    // now and not as a negative age.
    const qint64 seconds = std::max<qint64>(0, lastSeen.secsTo(now));
    // The divisions drop the remainder: 119 seconds are 1 minute and still active now, while 120
    // seconds are "2 minutes".
    const qint64 minutes = seconds / 60;
    if (minutes < 2) return activeNow.en();
    if (minutes < 60) return minutesAgo.en().arg(minutes);
    const qint64 days = seconds / 86400;
    // From one hour up to a full day the time of day is shown. Whole days start at 86400 seconds,
    // and from the seventh on the month and day replace the count.
    if (days < 1) return formatSkeleton(lastSeen, QStringLiteral("Hm"), QStringLiteral("en"), zone);
    if (days < 7) return daysAgo.en().arg(days);
    return formatSkeleton(lastSeen, QStringLiteral("MMMd"), QStringLiteral("en"), zone);
}

// The match is exact and case-sensitive; a platform that is not listed, or an empty one, gets the
// generic icon.
QString sessionPlatformIcon(const QString& platform) {
    if (platform == QLatin1String("windows")) return QStringLiteral("desktop_windows");
    if (platform == QLatin1String("macos")) return QStringLiteral("laptop_mac");
    if (platform == QLatin1String("linux")) return QStringLiteral("computer");
    if (platform == QLatin1String("android")) return QStringLiteral("phone_android");
    if (platform == QLatin1String("ios")) return QStringLiteral("phone_iphone");
    return QStringLiteral("devices");
}

QString sessionPlatformColor(const QString& platform) {
    // A stable hash, so one platform always gets the same colour.
    quint32 hash = 0;
    // Unsigned arithmetic wraps on long names without harm. "ios" hashes to 104461, and 104461 % 5
    // = 1 picks "#E8E1FF"; an empty name stays at 0 and picks the first colour.
    for (const QChar c : platform) hash = hash * 31u + c.unicode();
    // The remainder is taken before the cast to int, so the index cannot be negative. Adding or
    // reordering colours reassigns those of existing platforms.
    return kPastels.at(int(hash % quint32(kPastels.size())));
}

// ---- list ----

int SessionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_sessions.size());
}

QVariant SessionListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const AuthSession& s = m_sessions.at(index.row());
    switch (role) {
        case SessionIdRole:
            return s.id;
        case DeviceLabelRole:
            return s.deviceLabel;
        case SubtitleRole:
            // Subtitles are held in a list parallel to the sessions; value() gives an empty text
            // if that list is shorter.
            return m_subtitles.value(index.row());
        case IconRole:
            return sessionPlatformIcon(s.platform);
        case TileColorRole:
            return sessionPlatformColor(s.platform);
        case CurrentRole:
            return s.current;
    }
    return {};
}

// QML delegates read the roles under these names, so a change here needs the same change there.
QHash<int, QByteArray> SessionListModel::roleNames() const {
    return {{SessionIdRole, "sessionId"}, {DeviceLabelRole, "deviceLabel"},
            {SubtitleRole, "subtitle"},   {IconRole, "iconName"},
            {TileColorRole, "tileColor"}, {CurrentRole, "current"}};
}

// Both lists are swapped within one reset, so no view sees a session beside another one's
// subtitle. They must have the same order.
void SessionListModel::setSessions(QList<AuthSession> sessions, QList<QString> subtitles) {
    beginResetModel();
    m_sessions = std::move(sessions);
    m_subtitles = std::move(subtitles);
    endResetModel();
}

// ---- screen ----

SessionsScreenModel::SessionsScreenModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    // The first load starts with the model, so the screen opens in its loading state.
    load();
}

SessionsScreenModel::~SessionsScreenModel() = default;

QString SessionsScreenModel::text(const TextPair& pair) const {
    return m_container.read(appLocalizationsProvider).text(pair);
}

// Counted from the list last loaded, which a failed reload leaves in place.
int SessionsScreenModel::otherCount() const {
    return int(std::count_if(m_list.sessions().begin(), m_list.sessions().end(),
                             [](const AuthSession& s) { return !s.current; }));
}

QString SessionsScreenModel::signOutOthersText() const {
    return text(SessionsTexts::signOutOthersButton).arg(otherCount());
}

QString SessionsScreenModel::label(const QString& key) const {
    using namespace SessionsTexts;
    // The map is built anew on each call, so the texts follow the current language. An unknown key
    // gives an empty string.
    return QVariantMap{{"title", text(title)},
                       {"hint", text(hint)},
                       {"retry", text(retry)},
                       {"refresh", text(refresh)},
                       {"here", text(here)},
                       {"signOutDevice", text(signOutDeviceTooltip)},
                       {"signOutAll", text(signOutAllButton)},
                       {"cancel", text(cancel)},
                       {"deviceTitle", text(deviceDialogTitle)},
                       {"deviceConfirm", text(deviceDialogConfirm)},
                       {"othersTitle", text(othersDialogTitle)},
                       {"othersBody", text(othersDialogBody)},
                       {"othersConfirm", text(othersDialogConfirm)},
                       {"allTitle", text(allDialogTitle)},
                       {"allBody", text(allDialogBody)},
                       {"allConfirm", text(allDialogConfirm)}}
        .value(key)
        .toString();
}

// Finds the device's name for the confirmation text; an id that is not in the list gives an empty
// string.
QString SessionsScreenModel::deviceDialogText(const QString& sessionId) const {
    for (const AuthSession& s : m_list.sessions())
        if (s.id == sessionId) return text(SessionsTexts::deviceDialogBody).arg(s.deviceLabel);
    return {};
}

void SessionsScreenModel::load() {
    m_loading = true;
    m_errorText.clear();
    // Announced before the request starts, so that the loading state shows and the old error
    // disappears while it runs.
    emit changed();
    // Passing this as context ties the callback to the model: if the screen is closed first, the
    // result is dropped and the lambda does not touch a deleted object.
    QCoro::connect(fetchSessions(&m_container.read(apiProvider)), this,
                   [this](LoadOutcome o) { applyLoad(std::move(o.sessions), std::move(o.error)); });
}

void SessionsScreenModel::applyLoad(std::optional<QList<AuthSession>> sessions, QString error) {
    if (sessions) {
        const QDateTime now = m_container.read(clockProvider).clock().now();
        const QTimeZone zone = QTimeZone::systemTimeZone();
        QList<QString> subtitles;
        for (const AuthSession& s : *sessions) {
            // The subtitle is fixed text worked out at load time, so "5 minutes ago" does not age
            // on screen until the next load.
            const QString seen = sessionLastSeenText(s.lastSeenAt, now, zone);
            subtitles.append(s.current ? text(SessionsTexts::thisDevice).arg(seen) : seen);
        }
        // The subtitles have to be complete by now, since the sessions are moved away here.
        m_list.setSessions(std::move(*sessions), std::move(subtitles));
    } else {
        // The previous list stays, hidden behind the error.
        m_errorText = error;
    }
    m_loading = false;
    emit changed();
}

// Takes the outcome of a deletion, where an empty error means success. The three ways out are a
// failed request, a sign-out that includes this device, and a reload of the remaining sessions.
void SessionsScreenModel::afterSignOut(QString error, QString successText, bool signOutHere) {
    AppToast& toast = m_container.read(appToastProvider);
    if (!error.isEmpty()) {
        // The list is not reloaded after a failure, so it stays as it was before the attempt.
        toast.error(error);
        emit actionFinished();
        return;
    }
    if (signOutHere) {
        // There is no reload on this path, because the logout ends the session that the list
        // request would need. The logout is not awaited, and actionFinished() follows at once.
        fireAndForget(m_container.read(sessionProvider).logout(true, true),
                      QStringLiteral("sign out everywhere"));
        emit actionFinished();
        return;
    }
    m_loading = true;
    m_errorText.clear();
    emit changed();
    // Does the same as load() but with its own callback, because the toast and actionFinished()
    // must wait until the new list is in place. The toast speaks of the deletion, which has
    // succeeded by then, and a reload error is shown separately through applyLoad().
    QCoro::connect(fetchSessions(&m_container.read(apiProvider)), this,
                   [this, successText](LoadOutcome o) {
                       applyLoad(std::move(o.sessions), std::move(o.error));
                       m_container.read(appToastProvider).success(successText);
                       emit actionFinished();
                   });
}

void SessionsScreenModel::signOutDevice(const QString& sessionId) {
    QCoro::connect(deleteSessions(&m_container.read(apiProvider),
                                  QStringLiteral("/api/auth/sessions/") +
                                      QString::fromLatin1(QUrl::toPercentEncoding(sessionId))),
                   this, [this](QString error) {
                       afterSignOut(error, text(SessionsTexts::deviceSignedOut), false);
                   });
}

void SessionsScreenModel::signOutOthers() {
    QCoro::connect(deleteSessions(&m_container.read(apiProvider),
                                  QStringLiteral("/api/auth/sessions?exceptCurrent=true")),
                   this, [this](QString error) {
                       afterSignOut(error, text(SessionsTexts::othersSignedOut), false);
                   });
}

void SessionsScreenModel::signOutAll() {
    QCoro::connect(
        deleteSessions(&m_container.read(apiProvider), QStringLiteral("/api/auth/sessions")), this,
        [this](QString error) { afterSignOut(error, {}, true); });
}

namespace {
// The page takes no arguments. The model is made without a parent, so its lifetime is up to the
// caller.
const PageRegistration sessionsPage{
    {QStringLiteral("SessionsScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/session/SessionsScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* { return new SessionsScreenModel(c); }}};
}  // namespace
