/*
 * Holds the signed-in user's media bank as observable state. followSession starts afresh whenever
 * the user changes, and socket events lead to refresh through a timer, while uploads and deletions
 * edit the published list without asking for it again. Requests overlap with sign-outs and with
 * destruction, so each operation that publishes after a wait first copies m_alive and m_generation
 * and leaves the state alone if the notifier is gone or the user has changed.
 */
#include "core/media/media_bank_notifier.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/media/media_bank_api.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/net/socket_service.h"
#include "core/session/session.h"

#include <QLoggingCategory>
#include <QSet>

#include <stdexcept>
#include <vector>

Q_LOGGING_CATEGORY(lcMediaBank, "quillo.media.bank")

QList<MediaBankDayGroup> groupBankMediaByDay(const QList<MediaBankItem>& items,
                                             const QTimeZone& zone) {
    // An item is compared with the last group only, so the input must be ordered by time: days A,
    // A, B give two groups, but A, B, A give three.
    QList<MediaBankDayGroup> groups;
    for (int i = 0; i < items.size(); ++i) {
        // The day depends on the zone: 23:30 UTC already belongs to the next day at UTC+2.
        const QDate day = items[i].createdAt.toTimeZone(zone).date();
        if (groups.isEmpty() || groups.last().day != day)
            groups.append(MediaBankDayGroup{day, {}, i});
        groups.last().items.append(items[i]);
    }
    return groups;
}

QCoro::Task<MediaBankItem> MediaBankUploader::uploadToBank(ApiClient&, QString,
                                                           std::shared_ptr<ApiCancelToken>,
                                                           std::optional<QString>,
                                                           MediaUploadProgress) {
    throw std::logic_error("Uploads are not available");
    // Never reached, but it makes the function a coroutine, so the error surfaces at the await and
    // not at the call.
    co_return MediaBankItem{};
}

const Provider<MediaBankUploader> mediaBankUploaderProvider{
    [](ProviderContainer&) { return std::make_unique<MediaBankUploader>(); }};

const Provider<MediaBankNotifier> mediaBankProvider{
    [](ProviderContainer& c) { return std::make_unique<MediaBankNotifier>(c); }};

MediaBankNotifier::MediaBankNotifier(ProviderContainer& container, QObject* parent)
    : StateNotifier(MediaBankAsyncState::loading(), parent), m_container(container) {
    m_reloadTimer = container.read(clockProvider).clock().createTimer(this);
    m_reloadTimer->setSingleShot(true);
    connect(m_reloadTimer.get(), &AppTimer::timeout, this,
            [this] { fireAndForget(refresh(), QStringLiteral("media bank reload")); });
    // Only object payloads reach the stream; what they hold is never read.
    connect(&container.read(socketProvider).onMediaBankChanged(), &SocketEventStream::received,
            this, [this] {
                // Events are ignored while nobody is signed in; otherwise the timer lets a burst
                // of them share one reload.
                if (!m_userId.isEmpty()) m_reloadTimer->start(kReloadDebounceMs);
            });
    container.read(sessionProvider).listen(this, [this](const SessionState&, const SessionState&) {
        followSession();
    });
    followSession();
}

// Waiting coroutines hold their own copy of this pointer, so they can still read the flag once the
// members are gone.
MediaBankNotifier::~MediaBankNotifier() {
    *m_alive = false;
}

void MediaBankNotifier::followSession() {
    const SessionState& session = m_container.read(sessionProvider).state();
    // A login without a loaded user counts as nobody, so loading starts only once there is an id.
    const QString userId = session.isLoggedIn && session.me ? session.me->id : QString();
    // The first call always lands here: the list starts as nobody's.
    if (userId == m_userId && m_generation > 0) return;
    m_userId = userId;
    // Results still on their way for the previous user carry the old number and are dropped on
    // arrival.
    ++m_generation;
    m_reloadTimer->stop();
    if (userId.isEmpty()) {
        setState(MediaBankAsyncState::data({}));
        return;
    }
    // The state is replaced before the request starts, so the previous user's items are not shown
    // while the new list loads.
    setState(MediaBankAsyncState::loading());
    fireAndForget(refresh(), QStringLiteral("media bank load"));
}

// With no value in the state, an edit starts from an empty view.
MediaBankViewState MediaBankNotifier::current() const {
    return state().value.value_or(MediaBankViewState{});
}

void MediaBankNotifier::publish(MediaBankViewState next) {
    setState(MediaBankAsyncState::data(std::move(next)));
}

// Never fails towards its caller: an error becomes a view with no items and a message, so a failed
// reload replaces the list shown before. After the wait it uses only locals, which is why it needs
// no alive check itself.
QCoro::Task<MediaBankViewState> MediaBankNotifier::load() {
    MediaBankViewState out;
    try {
        auto listing = MediaBankApi::list(&m_container.read(apiProvider));
        out.items = co_await std::move(listing);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        qCWarning(lcMediaBank).noquote() << "media bank load failed:" << apiErrorText(failure);
        out.items.clear();
        out.error = apiErrorMessage(failure);
    }
    co_return out;
}

QCoro::Task<void> MediaBankNotifier::refresh() {
    const std::shared_ptr<bool> alive = m_alive;
    const int generation = m_generation;
    auto loading = load();
    MediaBankViewState loaded = co_await std::move(loading);
    // The flag must be tested first, because m_generation is a member and may no longer exist. The
    // same order holds in the operations below.
    if (!*alive || generation != m_generation) co_return;
    publish(std::move(loaded));
}

QCoro::Task<MediaBankItem> MediaBankNotifier::uploadFile(
    QString path, std::shared_ptr<ApiCancelToken> cancelToken, std::optional<QString> name,
    MediaUploadProgress onProgress) {
    const std::shared_ptr<bool> alive = m_alive;
    const int generation = m_generation;
    MediaBankUploader& uploader = m_container.read(mediaBankUploaderProvider);
    auto uploading =
        uploader.uploadToBank(m_container.read(apiProvider), std::move(path),
                              std::move(cancelToken), std::move(name), std::move(onProgress));
    MediaBankItem item = co_await std::move(uploading);
    if (*alive && generation == m_generation) {
        // The list is read after the wait, so changes published during the upload are kept. The
        // caller gets the item even when the list is left alone.
        MediaBankViewState next = current();
        next.items.prepend(item);
        publish(std::move(next));
    }
    co_return item;
}

QCoro::Task<void> MediaBankNotifier::deleteItem(QString id) {
    const std::shared_ptr<bool> alive = m_alive;
    const int generation = m_generation;
    auto deleting = MediaBankApi::deleteItem(&m_container.read(apiProvider), id);
    // A failed request throws here, before the list is touched, so the item stays.
    co_await std::move(deleting);
    if (!*alive || generation != m_generation) co_return;
    MediaBankViewState next = current();
    next.items.removeIf([&id](const MediaBankItem& item) { return item.id == id; });
    publish(std::move(next));
}

QCoro::Task<void> MediaBankNotifier::deleteMany(QStringList ids) {
    if (ids.isEmpty()) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    const int generation = m_generation;
    ApiClient* api = &m_container.read(apiProvider);
    // Tasks start at once: every request is on its way before the first wait.
    std::vector<QCoro::Task<void>> requests;
    requests.reserve(ids.size());
    for (const QString& id : ids) requests.push_back(MediaBankApi::deleteItem(api, id));
    std::exception_ptr firstFailure;
    // Every request is awaited even after a failure. The error kept is the first in the order of
    // ids, not the first in time.
    for (auto& request : requests) {
        try {
            co_await std::move(request);
        } catch (...) {
            if (!firstFailure) firstFailure = std::current_exception();
        }
    }
    // Thrown before the alive check, so the caller learns of the failure even if the notifier is
    // gone. Nothing is removed from the list here in that case, not even ids whose request
    // succeeded.
    if (firstFailure) std::rethrow_exception(firstFailure);
    if (!*alive || generation != m_generation) co_return;
    const QSet<QString> gone(ids.begin(), ids.end());
    MediaBankViewState next = current();
    next.items.removeIf([&gone](const MediaBankItem& item) { return gone.contains(item.id); });
    publish(std::move(next));
}

QCoro::Task<void> MediaBankNotifier::deleteAll() {
    const std::shared_ptr<bool> alive = m_alive;
    const int generation = m_generation;
    auto deleting = MediaBankApi::deleteAll(&m_container.read(apiProvider));
    co_await std::move(deleting);
    if (!*alive || generation != m_generation) co_return;
    // The fresh view also clears an error left by an earlier load.
    publish(MediaBankViewState{});
}
