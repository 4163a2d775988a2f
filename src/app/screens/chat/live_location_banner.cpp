/*
 * Lists the running live location shares of a chat as rows for its banner, and handles stop, open
 * and jump on them. The work has two steps: rebuild picks the messages when the chat changes, and
 * refreshRows turns the picked messages into rows. A change of users or language needs only the
 * second step. Each row carries a countdown object that is kept per message id across refreshes.
 * The actions look the id up among the picked messages and do nothing if it is gone.
 */
#include "screens/chat/live_location_banner.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/location/live_location_shares.h"
#include "core/people/users_notifier.h"
#include "core/session/session.h"
#include "core/shell/localizations.h"
#include "screens/chat/bubble_texts.h"
#include "screens/chat/chat_attachment_open.h"
#include "services/location/live_location_service.h"
#include "widgets/location/live_location_remaining.h"

#include <QSet>

LiveLocationBannerModel::LiveLocationBannerModel(ProviderContainer& container, ChatController& chat,
                                                 std::function<void(const QString&)> jump,
                                                 QObject* parent)
    : QObject(parent), m_container(container), m_chat(chat), m_jump(std::move(jump)) {
    m_chat.listen(this, [this](const ChatState&, const ChatState&) { rebuild(); });
    container.read(usersProvider).listen(this, [this](const auto&, const auto&) { refreshRows(); });
    container.read(appLocalizationsProvider).onSwitch(this, [this] { refreshRows(); });
    rebuild();
}

LiveLocationBannerModel::~LiveLocationBannerModel() = default;

QString LiveLocationBannerModel::stopText() const {
    return m_container.read(appLocalizationsProvider).text(BubbleTextPairs::stop);
}

QString LiveLocationBannerModel::senderName(const QString& userId) const {
    const auto user = lookupAppUser(m_container.read(usersProvider).state().value, userId);
    const auto& texts = m_container.read(appLocalizationsProvider);
    // A user record without a name reads "?".
    const QString name = user ? user->displayName.trimmed() : QString();
    // An unknown user, a blank name and "?" all give the translated "someone" text.
    if (name.isEmpty() || name == QLatin1String("?")) return texts.text(LiveBannerTexts::someone);
    return name;
}

void LiveLocationBannerModel::rebuild() {
    const auto& session = m_container.read(sessionProvider).state();
    const QString me = session.me ? session.me->id : QString();
    // The selection is made at this moment only. A share that expires later stays in m_messages
    // until the chat changes again.
    m_messages = activeLiveLocationMessages(m_chat.state().messages, me,
                                            m_container.read(clockProvider).clock().now());
    refreshRows();
}

void LiveLocationBannerModel::refreshRows() {
    const auto& session = m_container.read(sessionProvider).state();
    const QString me = session.me ? session.me->id : QString();
    Clock& clock = m_container.read(clockProvider).clock();
    const QDateTime now = clock.now();
    LocalizationsNotifier& texts = m_container.read(appLocalizationsProvider);

    QVariantList rows;
    QSet<QString> kept;
    for (const Message& m : std::as_const(m_messages)) {
        // Relies on every picked message having a location: it is read here and in stop without a
        // check.
        const LocationInfo& loc = *m.location;
        // Without a signed-in user the id is empty, and the check keeps an empty sender id from
        // counting as own.
        const bool own = !me.isEmpty() && m.senderId == me;
        // Checked again with the current time, since a share may have ended after it was picked.
        // Its row then hides the remaining time and, if still flagged live, reads as ended.
        const bool active = loc.isLiveActive(now);
        // A reference to the map's entry: a new id inserts a null pointer, and the object made
        // below is stored through it.
        LiveLocationRemaining*& remaining = m_remaining[m.id];
        if (!remaining) remaining = new LiveLocationRemaining(clock, texts, this);
        remaining->setExpiresAt(loc.expiresAt);
        kept.insert(m.id);
        // The map key keeps five decimals, so 47.4979 and 19.0402 give "pin_47.49790_19.04020". A
        // smaller movement leaves the key as it was.
        rows.append(QVariantMap{
            {QStringLiteral("messageId"), m.id},
            {QStringLiteral("sessionId"), loc.sessionId.value_or(QString())},
            {QStringLiteral("own"), own},
            {QStringLiteral("title"),
             own ? texts.text(LiveBannerTexts::ownTitle)
                 : senderName(m.senderId) + texts.text(LiveBannerTexts::otherSuffix)},
            {QStringLiteral("lat"), loc.lat},
            {QStringLiteral("lng"), loc.lng},
            {QStringLiteral("mapKey"),
             QStringLiteral("pin_%1_%2").arg(loc.lat, 0, 'f', 5).arg(loc.lng, 0, 'f', 5)},
            {QStringLiteral("showsRemaining"), loc.expiresAt.has_value() && active},
            {QStringLiteral("remaining"), QVariant::fromValue(static_cast<QObject*>(remaining))},
            {QStringLiteral("status"), loc.isLive && !active
                                           ? texts.text(BubbleTextPairs::liveEnded)
                                           : texts.text(BubbleTextPairs::live)},
        });
    }
    // Drops the countdowns of messages no longer listed. Deletion is deferred because QML may
    // still hold the old rows, which are replaced below. erase returns the next entry, so only the
    // kept branch advances.
    for (auto it = m_remaining.begin(); it != m_remaining.end();) {
        if (kept.contains(it.key())) {
            ++it;
            continue;
        }
        (*it)->deleteLater();
        it = m_remaining.erase(it);
    }
    // The countdown objects compare by pointer, so reusing them lets equal rows match and spares
    // QML a reload. Time running down alone does not count as a change.
    if (rows == m_rows) return;
    m_rows = rows;
    emit rowsChanged();
}

// Returns a copy, which stays valid if m_messages is replaced while the caller still uses it.
std::optional<Message> LiveLocationBannerModel::shown(const QString& messageId) const {
    for (const Message& m : m_messages)
        if (m.id == messageId) return m;
    return std::nullopt;
}

void LiveLocationBannerModel::stop(const QString& messageId) {
    const auto message = shown(messageId);
    if (!message) return;
    const QString sessionId = message->location->sessionId.value_or(QString());
    // The result is not awaited and the row is not removed here: it goes when a chat change leads
    // to a new selection.
    fireAndForget(m_container.read(liveLocationServiceProvider).stopSession(sessionId),
                  QStringLiteral("live share stop from the banner"));
}

void LiveLocationBannerModel::open(const QString& messageId) {
    if (const auto message = shown(messageId)) openChatLocation(m_container, *message);
}

void LiveLocationBannerModel::jump(const QString& messageId) {
    // The callback may be empty, and calling an empty std::function would throw.
    if (m_jump && shown(messageId)) m_jump(messageId);
}
