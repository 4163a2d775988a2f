/*
 * Works out which wallpaper preset a chat shows and keeps that id current. The account default
 * comes from device preferences through ChatWallpaperNotifier, and the conversation's own choice
 * comes from the server through ConversationMeStateNotifier. ChatWallpaperIdNotifier listens to
 * both and publishes the resolved id, which wallpaperPresetById turns into colors. Writing a
 * conversation's choice goes to the server first and then refetches, so the new id reaches views
 * by the same path as a change made elsewhere.
 */
#include "core/chat/chat_wallpaper.h"

#include "core/base/async.h"
#include "core/base/prefs.h"
#include "core/base/task_outcome.h"
#include "core/chat/chat_api.h"
#include "core/net/api_client.h"
#include "core/net/socket_service.h"
#include "core/session/session.h"
#include "models/json/json_node.h"

namespace {

// Values are 0xAARRGGBB. fromRgba keeps the alpha byte, which the plain QColor(QRgb) constructor
// ignores; the presets all use FF, fully opaque.
QColor wallpaperColor(QRgb value) {
    return QColor::fromRgba(value);
}

// The conversation id of a "conversation:updated" payload, or "".
QString updatedConversationIdOf(const JsonNode& payload) {
    // Each level is checked before use, so a payload of another shape yields an empty id and
    // matches no real conversation instead of failing.
    const JsonNode* conversation = payload.find(u"conversation");
    if (!conversation || !conversation->isObject()) return {};
    const JsonNode* id = conversation->find(u"id");
    return id && id->isString() ? id->toString() : QString();
}

QCoro::Task<ConversationMeState> fetchConversationMeState(ApiClient* api, QString conversationId) {
    auto request = ChatApi::meState(api, conversationId);
    co_return co_await std::move(request);
}

}  // namespace

const QList<WallpaperPreset>& wallpaperPresets() {
    // Built once, on the first call, and kept for the life of the process, so references to the
    // list and its presets stay valid.
    static const QList<WallpaperPreset> presets{
        {QStringLiteral("none"), QStringLiteral("Default"), {}},
        {QStringLiteral("lavender"),
         QStringLiteral("Lavender"),
         {wallpaperColor(0xFFF3F0FF), wallpaperColor(0xFFE7E0FB)}},
        {QStringLiteral("mint"),
         QStringLiteral("Mint"),
         {wallpaperColor(0xFFEAF7F2), wallpaperColor(0xFFD8F0E6)}},
        {QStringLiteral("sky"),
         QStringLiteral("Sky"),
         {wallpaperColor(0xFFEAF2FD), wallpaperColor(0xFFD7E8FB)}},
        {QStringLiteral("peach"),
         QStringLiteral("Peach"),
         {wallpaperColor(0xFFFDF0EA), wallpaperColor(0xFFFADFD2)}},
        {QStringLiteral("dusk"),
         QStringLiteral("Dusk"),
         {wallpaperColor(0xFFEDE7F6), wallpaperColor(0xFFE0ECF7)}},
        {QStringLiteral("graphite"),
         QStringLiteral("Graphite"),
         {wallpaperColor(0xFFF4F4F6), wallpaperColor(0xFFE6E7EC)}},
    };
    return presets;
}

const WallpaperPreset& wallpaperPresetById(const QString& id) {
    const auto& presets = wallpaperPresets();
    for (const WallpaperPreset& preset : presets)
        if (preset.id == id) return preset;
    // Relies on "none" staying first in the list: an id that matches no preset then shows as
    // plain.
    return presets.front();
}

// --- the account default ---------------------------------------------------

ChatWallpaperNotifier::ChatWallpaperNotifier(ProviderContainer& container)
    : m_container(container) {
    SessionNotifier& session = container.read(sessionProvider);
    session.listen(this, [this](const SessionState&, const SessionState& next) { follow(next); });
    // Handles the session as it stands now, as the account may have signed in before this notifier
    // existed. A later change that keeps the same account returns early in follow().
    follow(session.state());
}

// Account "a1" gets "wallpaper_default_a1". The result does not start with the per-chat prefix, so
// the sweep in load() leaves it in place.
QString ChatWallpaperNotifier::defaultKey(const QString& accountId) {
    return QStringLiteral("wallpaper_default_") + accountId;
}

void ChatWallpaperNotifier::follow(const SessionState& session) {
    if (!session.me) {
        // Forgetting the id on sign-out makes the same account load its default again when it
        // signs back in.
        m_loadedAccountId.clear();
        if (state().defaultId != QLatin1String("none")) setState(ChatWallpaperState{});
        return;
    }
    // Session changes that keep the account, such as an edited profile, stop here and do not read
    // the preferences again.
    if (session.me->id == m_loadedAccountId) return;
    m_loadedAccountId = session.me->id;
    // Plain until this account's default is read.
    if (state().defaultId != QLatin1String("none")) setState(ChatWallpaperState{});
    load(m_loadedAccountId);
}

void ChatWallpaperNotifier::load(const QString& accountId) {
    Prefs& prefs = Prefs::instance();
    const QString key = defaultKey(accountId);
    std::optional<QString> value = prefs.string(key);
    const QString legacyKey = QString::fromLatin1(kLegacyDefaultKey);
    if (!value) {
        // A default from before defaults were per account becomes this one's.
        value = prefs.string(legacyKey);
        // The shared key is removed once copied, so just the first account to load without its own
        // default inherits it; the next one finds neither key and gets "none".
        if (value) {
            prefs.setString(key, *value);
            prefs.remove(legacyKey);
        }
    }
    // Per-chat choices once lived on the device; they live on the server now.
    const QString chatPrefix = QString::fromLatin1(kLegacyChatKeyPrefix);
    for (const QString& stored : prefs.keys())
        if (stored.startsWith(chatPrefix)) prefs.remove(stored);
    // A failed write is only logged; the value read above still becomes the state for this run.
    if (!prefs.sync()) qWarning() << "ChatWallpaperNotifier load failed: preferences not written";
    const ChatWallpaperState next{value.value_or(QStringLiteral("none"))};
    if (!(next == state())) setState(next);
}

void ChatWallpaperNotifier::setDefault(const QString& id) {
    const std::optional<AppUser>& me = m_container.read(sessionProvider).state().me;
    if (!me) return;
    // The state changes before the write, so listeners follow at once and the choice holds for
    // this run even if saving fails.
    setState(state().copyWith(id));
    Prefs::instance().setString(defaultKey(me->id), id);
    if (!Prefs::instance().sync())
        qWarning() << "ChatWallpaperNotifier setDefault failed: preferences not written";
}

const Provider<ChatWallpaperNotifier> chatWallpaperProvider{
    [](ProviderContainer& c) { return std::make_unique<ChatWallpaperNotifier>(c); }};

// --- a conversation's own choice ---------------------------------------------

ConversationMeStateNotifier::ConversationMeStateNotifier(ProviderContainer& container,
                                                         QString conversationId)
    : StateNotifier<AsyncValue<ConversationMeState>>(AsyncValue<ConversationMeState>::loading())
    , m_container(container)
    , m_conversationId(std::move(conversationId)) {
    SocketService& socket = container.read(socketProvider);
    socket.on(QStringLiteral("conversation:updated"), this, [this](const JsonNode& payload) {
        if (updatedConversationIdOf(payload) == m_conversationId) refresh();
    });
    // Changes announced while the socket was down did not reach the handler above, so each new
    // connection fetches the state afresh.
    connect(&socket, &SocketService::onConnectedChanged, this, [this](bool connected) {
        if (connected) refresh();
    });
    refresh();
}

// Calls may overlap. Each takes the next number, and the callback compares its own with the
// latest: if calls 1 and 2 are both pending, answer 1 is dropped whether it arrives before or
// after answer 2.
void ConversationMeStateNotifier::refresh() {
    const int generation = ++m_generation;
    auto task =
        captureOutcome(fetchConversationMeState(&m_container.read(apiProvider), m_conversationId));
    // Passing this as the context ties the callback to the notifier's lifetime: if it is destroyed
    // first, the callback does not run.
    QCoro::connect(
        std::move(task), this, [this, generation](const TaskOutcome<ConversationMeState>& outcome) {
            // Only the newest answer counts.
            if (generation != m_generation) return;
            if (outcome.ok()) {
                setState(AsyncValue<ConversationMeState>::data(*outcome.value));
            } else if (!state().hasValue()) {
                setState(AsyncValue<ConversationMeState>::failure(errorTextOf(outcome.error)));
            } else {
                qWarning() << "ConversationMeStateNotifier refresh failed:"
                           << errorTextOf(outcome.error);
            }
        });
}

const Family<ConversationMeStateNotifier, QString> conversationMeStateProvider{
    [](ProviderContainer& c, const QString& id) {
        return std::make_unique<ConversationMeStateNotifier>(c, id);
    }};

QString resolveChatWallpaperId(const QString& defaultId,
                               const AsyncValue<ConversationMeState>& meState) {
    // An own choice of "none" is still a choice: with the default "mint" the chat stays plain.
    // Only an unset wallpaperId falls through to the default.
    if (meState.value && meState.value->wallpaperId) return *meState.value->wallpaperId;
    return defaultId;
}

ChatWallpaperIdNotifier::ChatWallpaperIdNotifier(ProviderContainer& container,
                                                 QString conversationId)
    : m_defaults(&container.read(chatWallpaperProvider))
    , m_meState(container.acquire(conversationMeStateProvider, conversationId)) {
    connect(m_defaults.data(), &NotifierBase::changed, this, [this] { recompute(); });
    connect(m_meState.get(), &NotifierBase::changed, this, [this] { recompute(); });
    // The connections report later changes only, so the first id is computed here from whatever
    // both sources hold now.
    recompute();
}

void ChatWallpaperIdNotifier::recompute() {
    // The QPointer turns null once the defaults notifier is destroyed; a late change from
    // m_meState then resolves against "none".
    const QString defaultId =
        m_defaults ? m_defaults->state().defaultId : ChatWallpaperState{}.defaultId;
    const QString next = resolveChatWallpaperId(defaultId, m_meState->state());
    // Skips changes that do not alter the result: with an own choice of "peach", moving the
    // default from "mint" to "sky" publishes nothing.
    if (next != state()) setState(next);
}

const Family<ChatWallpaperIdNotifier, QString> chatWallpaperIdProvider{
    [](ProviderContainer& c, const QString& id) {
        return std::make_unique<ChatWallpaperIdNotifier>(c, id);
    }};

QCoro::Task<void> setConversationWallpaper(ProviderContainer* container, QString conversationId,
                                           std::optional<QString> wallpaperId) {
    auto request =
        ChatApi::setWallpaper(&container->read(apiProvider), conversationId, wallpaperId);
    // A failed write throws here, so the refresh below is skipped and the held state stays as it
    // was. The container is used again after this wait and must outlive it.
    co_await std::move(request);
    // Refreshes a notifier that is already held, if there is one. A socket update for the same
    // change may refresh it too; the generation check keeps just the newest answer.
    if (auto held = container->peek(conversationMeStateProvider, conversationId)) held->refresh();
}

// --- the picker ---------------------------------------------------------------

const Provider<ChatWallpaperPickerRequests> chatWallpaperPickerRequestsProvider{
    [](ProviderContainer&) { return std::make_unique<ChatWallpaperPickerRequests>(); }};

void showChatWallpaperPicker(ProviderContainer& container, const QString& conversationId) {
    // The request is not stored: with no listener connected at this moment, the signal has no
    // effect.
    emit container.read(chatWallpaperPickerRequestsProvider).requested(conversationId);
}
