/*
 * Turns tracking access, session state and server answers into a pet-health status, a yes/no gate,
 * and one detail and one summaries notifier per kitten. A session or tracking change makes the
 * status notifier evaluate again; the gate is derived from its result, and the summaries reload
 * when the gate flips. The loads share one pattern: take a new generation, ask the service when
 * online, fall back to the cache, and publish only if the generation is still the newest. Running
 * coroutines hold a shared alive flag, which they must test after a suspension before touching the
 * notifier. KelvixFamilyHolds keeps the per-kitten members and empties them when the account
 * changes.
 */
#include "core/pet_health/kelvix_prefs.h"

#include "core/base/async.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/net/api_errors.h"
#include "core/pet_health/kelvix_health_cache.h"
#include "core/pet_health/kelvix_service.h"
#include "core/session/offline.h"
#include "core/session/session.h"

#include <exception>

// --- status -------------------------------------------------------------------

KelvixStatusNotifier::KelvixStatusNotifier(ProviderContainer& container) : m_container(container) {
    auto& tracking = container.read(kittenTrackingProvider);
    auto& session = container.read(sessionProvider);
    // Only the inputs that decide the status: a live position, a pets
    // refresh or a settings change leaves them as they were.
    tracking.listen(this, [this](const KittenTrackingState&, const KittenTrackingState&) {
        // m_inputs holds the three flags of the last evaluation. A new position with the same
        // access, sign-in and offline flags compares equal, so it costs no request.
        if (currentInputs() != m_inputs) reevaluate();
    });
    session.listen(this, [this](const SessionState&, const SessionState&) {
        if (currentInputs() != m_inputs) reevaluate();
    });
    // Listeners report changes only, so the first status has to be asked for here.
    reevaluate();
}

// A coroutine suspended in evaluate() has its own copy of the shared flag and sees false when it
// resumes, so it leaves without reading a destroyed member.
KelvixStatusNotifier::~KelvixStatusNotifier() {
    *m_alive = false;
}

KelvixStatusNotifier::Inputs KelvixStatusNotifier::currentInputs() const {
    const SessionState& s = m_container.read(sessionProvider).state();
    return Inputs{m_container.read(kittenTrackingProvider).state().hasAccess, s.isLoggedIn,
                  s.offline};
}

// The generation goes up before the early returns. Signing out or losing access therefore also
// outdates a request that is still running, although no new one starts.
void KelvixStatusNotifier::reevaluate() {
    m_inputs = currentInputs();
    const quint64 generation = ++m_generation;
    if (!m_inputs.loggedIn) {
        // The next account starts from nothing of this one's (the session
        // empties the cache table and its memo as part of signing out).
        m_memo.reset();
        publishValue(KelvixStatus{});
        return;
    }
    // The memo stays when only tracking access is lost, because the account is the same. It can
    // still answer if access returns while the app is offline or the next request fails.
    if (!m_inputs.hasAccess) {
        publishValue(KelvixStatus{});
        return;
    }
    fireAndForget(evaluate(generation, m_inputs.offline), QStringLiteral("Pet-health status"));
}

// Copies the current state and changes only the status and error, so the last value stays readable
// and the gate does not close during a reload. evaluated() is not emitted, since nothing has
// finished yet.
void KelvixStatusNotifier::publishLoading() {
    AsyncValue<KelvixStatus> next = state();
    next.status = AsyncValue<KelvixStatus>::Status::loading;
    next.error.clear();
    if (!(next == state())) setState(std::move(next));
}

// The value is kept beside the error. kelvixGateOpen() looks at the value alone, so a failed
// reload leaves an open gate open.
void KelvixStatusNotifier::publishFailure(const QString& error) {
    AsyncValue<KelvixStatus> next = state();
    next.status = AsyncValue<KelvixStatus>::Status::error;
    next.error = error;
    setState(std::move(next));
    emit evaluated();
}

void KelvixStatusNotifier::publishValue(KelvixStatus status) {
    auto next = AsyncValue<KelvixStatus>::data(status);
    // An unchanged value does not reach the listeners again, but evaluated() is still emitted so
    // that a waiter learns the evaluation has ended.
    if (!(next == state())) setState(std::move(next));
    emit evaluated();
}

QCoro::Task<void> KelvixStatusNotifier::evaluate(quint64 generation, bool offline) {
    // This copy keeps the flag readable after the notifier is gone. In the checks below *alive has
    // to come first, because current() reads a member of the notifier.
    auto alive = m_alive;
    KelvixHealthCache cache = m_container.read(kelvixHealthCacheProvider);
    if (offline) {
        // The memo is at least as recent as the cached row, since it is set before the row is
        // written. Nothing has suspended yet on this path, so no check is needed before
        // publishing.
        if (m_memo) {
            publishValue(*m_memo);
            co_return;
        }
        try {
            auto reading = cache.readStatus();
            const std::optional<KelvixStatus> cached = co_await std::move(reading);
            if (!*alive || !current(generation)) co_return;
            // With no row saved, offline gives a default status and not an error. The online path
            // below treats a missing row differently and reports the failed request.
            publishValue(cached.value_or(KelvixStatus{}));
        } catch (...) {
            const QString error = apiErrorText(std::current_exception());
            if (*alive && current(generation)) publishFailure(error);
        }
        co_return;
    }

    publishLoading();
    KelvixService& service = m_container.read(kelvixServiceProvider);
    // The exception is carried out of the handler because co_await is not allowed inside a catch
    // block, and the fallback has to await the cache.
    std::exception_ptr failure;
    try {
        auto asking = service.getStatus();
        const KelvixStatus status = co_await std::move(asking);
        if (!*alive || !current(generation)) co_return;
        // Set before the cache write on purpose: if that write throws, the fallback below finds
        // this fresh answer in the memo and publishes it, so a storage error does not hide a good
        // reply.
        m_memo = status;
        auto writing = cache.writeStatus(status);
        co_await std::move(writing);
        if (!*alive || !current(generation)) co_return;
        publishValue(status);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // The request may have failed after sign-out or after a newer evaluation began. Without this
    // check the old failure could overwrite the newer state.
    if (!*alive || !current(generation)) co_return;
    if (m_memo) {
        publishValue(*m_memo);
        co_return;
    }
    try {
        auto reading = cache.readStatus();
        const std::optional<KelvixStatus> cached = co_await std::move(reading);
        if (!*alive || !current(generation)) co_return;
        // An empty result falls through to the failure below, because without any known status the
        // request's error is the only thing to report.
        if (cached) {
            publishValue(*cached);
            co_return;
        }
    } catch (...) {
        // A damaged row says no more than the failed request.
    }
    if (*alive && current(generation)) publishFailure(apiErrorText(failure));
}

const Provider<KelvixStatusNotifier> kelvixStatusProvider{
    [](ProviderContainer& c) { return std::make_unique<KelvixStatusNotifier>(c); }};

// --- gate -----------------------------------------------------------------------

bool kelvixGateOpen(const KittenTrackingState& tracking, const AsyncValue<KelvixStatus>& status) {
    // The loading or error mark is not consulted. For example, a status in error whose last value
    // has enabled and access both true still opens the gate while tracking has access; with no
    // value yet the gate is closed.
    return tracking.hasAccess && status.value && status.value->enabled && status.value->access;
}

// Recomputed from the two listed notifiers. The lambda holds references to them, so both must
// outlive the derived notifier.
const Provider<KelvixHealthGateNotifier> kelvixShowHealthProvider{[](ProviderContainer& c) {
    auto& tracking = c.read(kittenTrackingProvider);
    auto& status = c.read(kelvixStatusProvider);
    return std::make_unique<KelvixHealthGateNotifier>(
        [&tracking, &status] { return kelvixGateOpen(tracking.state(), status.state()); },
        std::initializer_list<NotifierBase*>{&tracking, &status});
}};

const Provider<KelvixHealthGateNotifier> kelvixHealthShowingCachedProvider{
    [](ProviderContainer& c) {
        auto& gate = c.read(kelvixShowHealthProvider);
        auto& offline = c.read(isOfflineProvider);
        return std::make_unique<KelvixHealthGateNotifier>(
            [&gate, &offline] { return gate.state() && offline.state(); },
            std::initializer_list<NotifierBase*>{&gate, &offline});
    }};

// --- kitten detail --------------------------------------------------------------

KelvixKittenDetailNotifier::KelvixKittenDetailNotifier(ProviderContainer& container,
                                                       QString kittenId)
    : m_container(container), m_kittenId(std::move(kittenId)) {
    // The first load starts on construction, so a newly acquired member is already loading.
    invalidate();
}

KelvixKittenDetailNotifier::~KelvixKittenDetailNotifier() {
    *m_alive = false;
}

// Calls may overlap. If a second call raises the generation from 1 to 2 while the first load
// waits, the first finds 1 != 2 and leaves without publishing or emitting loaded(), so only the
// second one reports.
void KelvixKittenDetailNotifier::invalidate() {
    const quint64 generation = ++m_generation;
    AsyncValue<KelvixKitten> next = state();
    next.status = AsyncValue<KelvixKitten>::Status::loading;
    next.error.clear();
    setState(std::move(next));
    fireAndForget(load(generation), QStringLiteral("Kitten health detail"));
}

// Raising the generation first makes a running load drop its answer, which could otherwise put the
// old account's kitten back after the value was replaced.
void KelvixKittenDetailNotifier::forget() {
    ++m_generation;
    setState(AsyncValue<KelvixKitten>::failure(kNotLoggedIn));
    emit loaded();
}

QCoro::Task<void> KelvixKittenDetailNotifier::load(quint64 generation) {
    auto alive = m_alive;
    const SessionState session = m_container.read(sessionProvider).state();
    if (!session.isLoggedIn) {
        // The cache may still hold the previous account's kittens until its
        // clean-up has run; a signed-out reader gets none of them.
        setState(AsyncValue<KelvixKitten>::failure(kNotLoggedIn));
        emit loaded();
        co_return;
    }
    KelvixHealthCache cache = m_container.read(kelvixHealthCacheProvider);
    // Stays empty when no request was made, which lets the end of the load tell "offline and
    // nothing saved" from "asked and failed".
    std::optional<QString> requestError;
    if (!session.offline) {
        try {
            KelvixService& service = m_container.read(kelvixServiceProvider);
            auto asking = service.getKittenRaw(m_kittenId);
            const JsonNode raw = co_await std::move(asking);
            // Checked before the cache is touched, so an answer arriving after forget() is neither
            // stored nor shown.
            if (!*alive || !current(generation)) co_return;
            const KelvixKitten kitten = KelvixKitten::fromJson(raw);
            // The cache gets both the parsed kitten and the raw node. An error while parsing or
            // syncing lands in the same handler as a failed request, and the load goes on to the
            // cached copy.
            auto syncing = syncKittenHealthCacheExtras(&m_container, kitten, raw);
            co_await std::move(syncing);
            if (!*alive || !current(generation)) co_return;
            setState(AsyncValue<KelvixKitten>::data(kitten));
            emit loaded();
            co_return;
        } catch (...) {
            requestError = apiErrorText(std::current_exception());
        }
        if (!*alive || !current(generation)) co_return;
    }
    QString error;
    try {
        auto reading = cache.readKitten(m_kittenId);
        const std::optional<KelvixKitten> cached = co_await std::move(reading);
        if (!*alive || !current(generation)) co_return;
        if (cached) {
            setState(AsyncValue<KelvixKitten>::data(*cached));
            emit loaded();
            co_return;
        }
        // Offline without a row gives kNoCachedData; online without a row gives the text of the
        // failed request. If the read itself throws, the handler below reports that error instead.
        error = requestError.value_or(kNoCachedData);
    } catch (...) {
        error = apiErrorText(std::current_exception());
    }
    if (!*alive || !current(generation)) co_return;
    setState(AsyncValue<KelvixKitten>::failure(error));
    emit loaded();
}

// --- weekly summaries -----------------------------------------------------------

KelvixHealthSummariesNotifier::KelvixHealthSummariesNotifier(ProviderContainer& container,
                                                             QString kittenId)
    : m_container(container), m_kittenId(std::move(kittenId)) {
    // A gate that closes during a request starts a new load. That load publishes the empty list,
    // and the older request is dropped by its generation.
    container.read(kelvixShowHealthProvider).listen(this, [this](bool was, bool open) {
        if (was != open) invalidate();
    });
    invalidate();
}

KelvixHealthSummariesNotifier::~KelvixHealthSummariesNotifier() {
    *m_alive = false;
}

void KelvixHealthSummariesNotifier::invalidate() {
    const quint64 generation = ++m_generation;
    AsyncValue<QList<KelvixHealthSummary>> next = state();
    next.status = AsyncValue<QList<KelvixHealthSummary>>::Status::loading;
    setState(std::move(next));
    fireAndForget(load(generation), QStringLiteral("Kitten health summaries"));
}

// Ends in an empty list where the detail notifier ends in an error, in line with load(), which has
// no failing outcome.
void KelvixHealthSummariesNotifier::forget() {
    ++m_generation;
    setState(AsyncValue<QList<KelvixHealthSummary>>::data({}));
    emit loaded();
}

QCoro::Task<void> KelvixHealthSummariesNotifier::load(quint64 generation) {
    auto alive = m_alive;
    using Value = AsyncValue<QList<KelvixHealthSummary>>;
    // Tested before the cache is opened, so saved summaries are not shown while the gate is
    // closed.
    if (!m_container.read(kelvixShowHealthProvider).state()) {
        setState(Value::data({}));
        emit loaded();
        co_return;
    }
    KelvixHealthCache cache = m_container.read(kelvixHealthCacheProvider);
    if (!m_container.read(sessionProvider).state().offline) {
        try {
            auto asking = m_container.read(kelvixServiceProvider).getHealthSummaries(m_kittenId);
            const QList<KelvixHealthSummary> list = co_await std::move(asking);
            if (!*alive || !current(generation)) co_return;
            // The write comes before publishing. If it throws, the fetched list is not published
            // and the load continues with what the cache holds.
            auto writing = cache.writeSummaries(m_kittenId, list);
            co_await std::move(writing);
            if (!*alive || !current(generation)) co_return;
            setState(Value::data(list));
            emit loaded();
            co_return;
        } catch (...) {
        }
        if (!*alive || !current(generation)) co_return;
    }
    // Starts empty, so a missing row and an unreadable one both end as an empty list.
    QList<KelvixHealthSummary> cached;
    try {
        auto reading = cache.readSummaries(m_kittenId);
        std::optional<QList<KelvixHealthSummary>> stored = co_await std::move(reading);
        if (stored) cached = std::move(*stored);
    } catch (...) {
        // A damaged row reads as nothing saved.
    }
    if (!*alive || !current(generation)) co_return;
    setState(Value::data(cached));
    emit loaded();
}

// --- families -------------------------------------------------------------------

const Family<KelvixKittenDetailNotifier, QString> kelvixKittenDetailProvider{
    [](ProviderContainer& c, const QString& id) {
        return std::make_unique<KelvixKittenDetailNotifier>(c, id);
    }};

const Family<KelvixHealthSummariesNotifier, QString> kelvixHealthSummaryHistoryProvider{
    [](ProviderContainer& c, const QString& id) {
        return std::make_unique<KelvixHealthSummariesNotifier>(c, id);
    }};

KelvixFamilyHolds::KelvixFamilyHolds(ProviderContainer& container) : m_container(container) {
    container.read(sessionProvider)
        .listen(this, [this](const SessionState& previous, const SessionState& next) {
            // Both sides need a loaded profile to count as the same account. A change of the
            // offline flag with the same id keeps the members; going straight from one id to
            // another releases them, even with no signed-out state in between. A first sign-in
            // releases nothing.
            const bool sameAccount = previous.me && next.me && previous.me->id == next.me->id;
            if (!next.isLoggedIn || (previous.isLoggedIn && !sameAccount)) releaseAll();
        });
}

// The map keeps one reference and the caller gets another, so a second call with the same id
// shares the member and its loaded value and starts no new load.
FamilyRef<KelvixKittenDetailNotifier> KelvixFamilyHolds::detail(const QString& kittenId) {
    auto it = m_details.find(kittenId);
    if (it != m_details.end()) return *it;
    auto ref = m_container.acquire(kelvixKittenDetailProvider, kittenId);
    m_details.insert(kittenId, ref);
    return ref;
}

FamilyRef<KelvixHealthSummariesNotifier> KelvixFamilyHolds::summaries(const QString& kittenId) {
    auto it = m_summaries.find(kittenId);
    if (it != m_summaries.end()) return *it;
    auto ref = m_container.acquire(kelvixHealthSummaryHistoryProvider, kittenId);
    m_summaries.insert(kittenId, ref);
    return ref;
}

void KelvixFamilyHolds::releaseAll() {
    // A screen may still hold a member for a moment: it shows nothing of
    // the account that left.
    for (auto& ref : m_details) ref->forget();
    for (auto& ref : m_summaries) ref->forget();
    // Clearing has to come after the forget() calls: a member still referenced by a screen
    // survives it, and could no longer be reached from here.
    m_details.clear();
    m_summaries.clear();
}

const Provider<KelvixFamilyHolds> kelvixFamilyHoldsProvider{
    [](ProviderContainer& c) { return std::make_unique<KelvixFamilyHolds>(c); }};

// Goes through the holds and not straight to the family, because a directly acquired member would
// not be emptied by releaseAll().
FamilyRef<KelvixKittenDetailNotifier> kelvixKittenDetail(ProviderContainer& container,
                                                         const QString& kittenId) {
    return container.read(kelvixFamilyHoldsProvider).detail(kittenId);
}

FamilyRef<KelvixHealthSummariesNotifier> kelvixHealthSummaryHistory(ProviderContainer& container,
                                                                    const QString& kittenId) {
    return container.read(kelvixFamilyHoldsProvider).summaries(kittenId);
}
