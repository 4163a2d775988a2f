/*
 * Loads two pieces of privacy data through ChatApi and publishes them as async states: the set of
 * people the user hides from, and the client labels of one contact. Each notifier starts its load
 * in the constructor and turns a standard exception into a failure state. The coroutines can
 * outlive their notifier, so they check a shared alive flag after waiting and before they touch
 * the state. Changing the hidden set goes by way of the server: send, fetch again, publish, then
 * reload the user list.
 */
#include "core/people/privacy_settings.h"

#include "core/base/async.h"
#include "core/chat/chat_api.h"
#include "core/net/api_client.h"
#include "core/people/users_notifier.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPrivacy, "quillo.privacy")

PrivacySettingsNotifier::PrivacySettingsNotifier(ProviderContainer& container)
    : StateNotifier<PrivacySettingsState>(PrivacySettingsState::loading()), m_container(container) {
    fireAndForget(build(), QStringLiteral("privacy settings"));
}

PrivacySettingsNotifier::~PrivacySettingsNotifier() {
    *m_alive = false;
}

// Uses the notifier only before the wait, so it needs no alive check of its own; callers check
// before they use the result.
QCoro::Task<QSet<QString>> PrivacySettingsNotifier::fetch() {
    auto request = ChatApi::hideSeenFrom(&m_container.read(apiProvider));
    const QStringList ids = co_await std::move(request);
    co_return QSet<QString>(ids.begin(), ids.end());
}

QCoro::Task<void> PrivacySettingsNotifier::build() {
    // The copy lives in the coroutine's frame and stays readable after the notifier, and with it
    // m_alive, has been destroyed.
    auto alive = m_alive;
    try {
        auto fetching = fetch();
        QSet<QString> ids = co_await std::move(fetching);
        if (*alive) setState(PrivacySettingsState::data(std::move(ids)));
    } catch (const std::exception& e) {
        qCWarning(lcPrivacy).noquote() << "privacy settings failed:" << e.what();
        if (*alive) setState(PrivacySettingsState::failure(QString::fromUtf8(e.what())));
    }
}

QCoro::Task<void> PrivacySettingsNotifier::setHideSeenFrom(QString userId, bool hidden) {
    auto alive = m_alive;
    auto sending = ChatApi::setHideSeenFrom(&m_container.read(apiProvider), userId, hidden);
    co_await std::move(sending);
    // The change has reached the server by now; a destroyed notifier only skips the fetch, the new
    // state and the user list reload.
    if (!*alive) co_return;
    auto fetching = fetch();
    QSet<QString> ids = co_await std::move(fetching);
    if (!*alive) co_return;
    setState(PrivacySettingsState::data(std::move(ids)));
    // refreshUsers() logs standard exceptions instead of passing them on, so a failed reload of
    // the list does not make the privacy change look failed.
    auto refreshing = m_container.read(usersProvider).refreshUsers();
    co_await std::move(refreshing);
}

const Provider<PrivacySettingsNotifier> privacySettingsProvider{
    [](ProviderContainer& c) { return std::make_unique<PrivacySettingsNotifier>(c); }};

ContactActiveClientsNotifier::ContactActiveClientsNotifier(ProviderContainer& container,
                                                           QString userId)
    : StateNotifier<ActiveClientsState>(ActiveClientsState::loading()) {
    fireAndForget(load(&container, std::move(userId)), QStringLiteral("active clients"));
}

ContactActiveClientsNotifier::~ContactActiveClientsNotifier() {
    *m_alive = false;
}

QCoro::Task<void> ContactActiveClientsNotifier::load(ProviderContainer* container, QString userId) {
    auto alive = m_alive;
    try {
        auto request = ChatApi::activeClients(&container->read(apiProvider), userId);
        QStringList labels = co_await std::move(request);
        if (*alive) setState(ActiveClientsState::data(std::move(labels)));
    } catch (const std::exception& e) {
        qCInfo(lcPrivacy).noquote() << "active clients failed:" << e.what();
        if (*alive) setState(ActiveClientsState::failure(QString::fromUtf8(e.what())));
    }
}

const Family<ContactActiveClientsNotifier, QString> contactActiveClientsProvider{
    [](ProviderContainer& c, const QString& userId) {
        return std::make_unique<ContactActiveClientsNotifier>(c, userId);
    }};

// Keeps order and duplicates: " Desktop ", "", "Unknown", "Desktop" gives "Desktop" twice.
QStringList usefulClientLabels(const QStringList& labels) {
    QStringList out;
    for (const QString& raw : labels) {
        const QString label = raw.trimmed();
        if (label.isEmpty() || label.compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0)
            continue;
        out.append(label);
    }
    return out;
}
