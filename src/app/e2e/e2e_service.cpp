/*
 * Seals and opens message text with a session key that the device key store holds for each
 * conversation. Outgoing calls pass through ensureSession, which derives a key when none is
 * stored; decryptIncoming tries the stored key and, if that fails, goes through refreshSession and
 * tries once more. Both paths end in deriveSession, where the partner's offered identity key is
 * compared with the pinned one. Upload and refresh times and pending key changes live in this
 * object's memory, while keys and pins belong to the store.
 */
#include "e2e/e2e_service.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/chat/outbox_service.h"
#include "core/net/api_client.h"
#include "core/session/session.h"
#include "e2e/device_key_store.h"
#include "e2e/e2e_session.h"
#include "models/json/json_text.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcE2e, "quillo.e2e")

namespace {

const QString kEncrypted = QStringLiteral("encrypted");
const QString kCiphertext = QStringLiteral("ciphertext");
const QString kHeader = QStringLiteral("e2eHeader");

// Both values go into a single arg() call, which replaces the markers in one pass. With two
// chained calls, a "%2" inside the id would be taken for the second marker.
QString conversationPath(const QString& id, const char* action) {
    return QStringLiteral("/api/e2e/conversations/%1/%2")
        .arg(ApiClient::pathSegment(id), QLatin1String(action));
}

QJsonObject envelopeOf(const E2eSession::Encrypted& sealed) {
    return QJsonObject{
        {kEncrypted, true}, {kCiphertext, sealed.ciphertext}, {kHeader, sealed.header}};
}

}  // namespace

// Nothing also stands for an answer without a "conversation" field. Other failures, such as status
// 500, are thrown on, so that callers like refuseGroup do not mistake them for an unknown
// conversation.
QCoro::Task<std::optional<Conversation>> ServerConversationSource::conversationById(QString id) {
    try {
        auto fetching =
            m_api.get(QStringLiteral("/api/conversations/") + ApiClient::pathSegment(id));
        const ApiResponse response = co_await std::move(fetching);
        const JsonNode body = parseJsonObjectText(response.bytes);
        const JsonNode* record = body.find(u"conversation");
        if (!record) co_return std::nullopt;
        co_return Conversation::fromJson(*record);
    } catch (const ApiError& e) {
        // Unknown, or not a conversation of ours.
        if (e.statusCode == 404 || e.statusCode == 403) co_return std::nullopt;
        throw;
    }
}

QCoro::Task<void> ServerConversationSource::refreshList() {
    // Every lookup reads the server afresh: nothing to refresh.
    co_return;
}

E2eService::E2eService(Deps deps, QObject* parent) : QObject(parent), m_deps(std::move(deps)) {}

// Looks at ids alone: members "me" and "ann" give "ann", and a list holding just "me" gives
// nothing. In a group it would pick an arbitrary member, so enableE2e and e2eEnvelopeFor rule
// groups out before calling it.
std::optional<QString> E2eService::partnerOf(const Conversation& conversation,
                                             const QString& myUserId) {
    for (const QString& member : conversation.members)
        if (member != myUserId) return member;
    return std::nullopt;
}

QJsonObject E2eService::mergeE2eOutgoingPayload(const QJsonObject& payload,
                                                const QJsonObject& envelope) {
    const QJsonValue type = payload.value(QStringLiteral("type"));
    // A text message starts from the envelope and takes over named fields, so the clear text and
    // any field not listed here stay behind. For example, {"text": "hi", "replyToId": "7",
    // "draft": 1} becomes the envelope plus type "text" and replyToId "7". A new field that should
    // travel with text messages has to be added here.
    if (type.isUndefined() || type.isNull() || type.toString() == QLatin1String("text")) {
        QJsonObject out = envelope;
        out.insert(QStringLiteral("type"), QStringLiteral("text"));
        for (const QString& key : {QStringLiteral("replyToId"), QStringLiteral("mentions")}) {
            const QJsonValue v = payload.value(key);
            if (!v.isUndefined() && !v.isNull()) out.insert(key, v);
        }
        if (payload.value(QStringLiteral("forwarded")) == QJsonValue(true))
            out.insert(QStringLiteral("forwarded"), true);
        return out;
    }
    // Other types work the other way round: the whole payload is kept, unencrypted, except for
    // "text". Envelope fields are inserted last and win over payload fields of the same name.
    QJsonObject out = payload;
    out.remove(QStringLiteral("text"));
    for (auto it = envelope.begin(); it != envelope.end(); ++it) out.insert(it.key(), it.value());
    return out;
}

QCoro::Task<void> E2eService::uploadDeviceKeys() {
    const QJsonObject bundle = m_deps.keys.buildUploadBundle();
    auto posting = m_deps.api.post(QStringLiteral("/api/e2e/keys"), bundle);
    co_await std::move(posting);
}

QCoro::Task<void> E2eService::ensureMyKeysFresh() {
    const qint64 now = m_deps.clock.monotonicMs();
    // With an upload at 0 ms, a call at 599,999 ms returns at once and one at 600,000 ms uploads
    // again. The monotonic clock keeps changes to the system time out of this.
    if (m_lastUploadMs && now - *m_lastUploadMs < kKeyUploadIntervalMs) co_return;
    // Set before the upload is awaited, so a second call arriving meanwhile does not start another
    // one.
    m_lastUploadMs = now;
    try {
        auto uploading = uploadDeviceKeys();
        co_await std::move(uploading);
    } catch (const std::exception& e) {
        // Forgetting the time lets the next call retry at once instead of waiting out the
        // interval.
        m_lastUploadMs.reset();
        qCInfo(lcE2e) << "Key upload failed:" << e.what();
    }
}

QCoro::Task<QList<QJsonObject>> E2eService::fetchPartnerBundles(QString userId) {
    auto fetching =
        m_deps.api.get(QStringLiteral("/api/e2e/keys/") + ApiClient::pathSegment(userId));
    const ApiResponse response = co_await std::move(fetching);
    QList<QJsonObject> bundles;
    // A missing "bundles", or one that is not an array, reads as an empty list, which callers
    // treat as a partner without keys.
    const QJsonValue list = response.data.toObject().value(QStringLiteral("bundles"));
    for (const QJsonValue& b : list.toArray()) bundles << b.toObject();
    // Newest first; the timestamps compare as the strings they are.
    std::stable_sort(bundles.begin(), bundles.end(),
                     [](const QJsonObject& a, const QJsonObject& b) {
                         // A bundle without "updatedAt" compares as an empty string and ends up
                         // last; equal times keep the server's order.
                         return a.value(QStringLiteral("updatedAt")).toString() >
                                b.value(QStringLiteral("updatedAt")).toString();
                     });
    co_return bundles;
}

QCoro::Task<bool> E2eService::partnerHasKeys(QString userId) {
    auto fetching = fetchPartnerBundles(userId);
    const auto bundles = co_await std::move(fetching);
    // Counts bundles without looking inside them, so deriveSession can still fail on a missing
    // identity key after this said yes.
    co_return !bundles.isEmpty();
}

// Derives and stores the conversation's key from the partner's newest bundle, provided the
// identity key in it is the pinned one or none is pinned yet.
QCoro::Task<void> E2eService::deriveSession(QString conversationId, QString partnerUserId) {
    auto fetching = fetchPartnerBundles(partnerUserId);
    const auto bundles = co_await std::move(fetching);
    if (bundles.isEmpty()) throw E2ePartnerKeysMissing();
    const QJsonValue key = bundles.first().value(QStringLiteral("identityPublicKey"));
    if (!key.isString()) throw E2eStateError(QStringLiteral("Partner bundle has no identity key"));
    const QString offered = key.toString();
    const auto known = m_deps.keys.pinnedPartnerKey(partnerUserId);
    if (known && *known != offered) {
        const E2ePartnerKeyChange change{partnerUserId, *known, offered};
        // value() gives an empty change for a partner not yet recorded, which differs from any
        // real one. With key A pinned, the first offer of B emits the signal, further attempts
        // with B just throw, and an offer of C emits again.
        const bool isNew = m_keyChanges.value(partnerUserId) != change;
        m_keyChanges.insert(partnerUserId, change);
        if (isNew) emit partnerKeyChanged(partnerUserId);
        throw E2ePartnerKeyChanged(partnerUserId);
    }
    // Pinning comes after the derivation, so an offered key that cannot be used is not kept as the
    // partner's first one.
    E2eSession(m_deps.keys).deriveWithPartner(conversationId, offered);
    if (!known) m_deps.keys.pinPartnerKey(partnerUserId, offered);
}

QCoro::Task<void> E2eService::acceptPartnerKey(QString conversationId, QString partnerUserId) {
    auto fetching = fetchPartnerBundles(partnerUserId);
    const auto bundles = co_await std::move(fetching);
    if (bundles.isEmpty()) throw E2ePartnerKeysMissing();
    const QJsonValue key = bundles.first().value(QStringLiteral("identityPublicKey"));
    if (!key.isString()) throw E2eStateError(QStringLiteral("Partner bundle has no identity key"));
    // Unlike deriveSession, this does not compare with the pinned key but replaces it. The order
    // matters: if the derivation throws, the old pin and the pending change both remain, and the
    // user can accept again.
    E2eSession(m_deps.keys).deriveWithPartner(conversationId, key.toString());
    m_deps.keys.pinPartnerKey(partnerUserId, key.toString());
    m_keyChanges.remove(partnerUserId);
}

QCoro::Task<void> E2eService::ensureSession(QString conversationId, QString partnerUserId) {
    // A stored key is enough and costs no request. The comparison with the pinned identity key
    // therefore happens when a key is derived, not on each message.
    if (m_deps.keys.loadSessionKey(conversationId)) co_return;
    auto deriving = deriveSession(conversationId, partnerUserId);
    co_await std::move(deriving);
}

QCoro::Task<void> E2eService::refuseGroup(QString conversationId) {
    auto looking = m_deps.conversations.conversationById(conversationId);
    const auto conversation = co_await std::move(looking);
    // An unknown conversation passes, since nothing says it is a group; a lookup that throws stops
    // the caller.
    if (conversation && conversation->isGroup()) throw E2eGroupNotSupported();
}

QCoro::Task<QJsonObject> E2eService::wrapOutgoingPayload(QString conversationId,
                                                         QString partnerUserId,
                                                         QJsonObject payload) {
    // Comes before ensureSession, so that no session key is derived for a group.
    auto checking = refuseGroup(conversationId);
    co_await std::move(checking);
    const QJsonValue typeValue = payload.value(QStringLiteral("type"));
    const QString type = typeValue.isString() ? typeValue.toString() : QStringLiteral("text");
    // Only a text message's text is encrypted; a caption is neither
    // encrypted nor sent.
    const QString plain = type == QLatin1String("text")
                              ? payload.value(QStringLiteral("text")).toString()
                              : QString();
    auto ensuring = ensureSession(conversationId, partnerUserId);
    co_await std::move(ensuring);
    // For types other than text this seals an empty string, so that such a payload still carries a
    // complete envelope.
    const auto sealed = E2eSession(m_deps.keys).encryptText(conversationId, plain);
    co_return mergeE2eOutgoingPayload(payload, envelopeOf(sealed));
}

// Builds an envelope around an empty text, without a payload. An empty object means there is none:
// the conversation is unknown or not encrypted, nobody is signed in, or there is no other member.
QCoro::Task<QJsonObject> E2eService::e2eEnvelopeFor(QString conversationId) {
    auto looking = m_deps.conversations.conversationById(conversationId);
    const auto conversation = co_await std::move(looking);
    if (!conversation || !conversation->e2eEnabled) co_return QJsonObject();
    // Tested after the flag, so an unencrypted group gets the empty object and only an encrypted
    // one throws.
    if (conversation->isGroup()) throw E2eGroupNotSupported();
    const auto me = m_deps.myUserId();
    if (!me) co_return QJsonObject();
    const auto partner = partnerOf(*conversation, *me);
    if (!partner) co_return QJsonObject();
    auto ensuring = ensureSession(conversationId, *partner);
    co_await std::move(ensuring);
    co_return envelopeOf(E2eSession(m_deps.keys).encryptText(conversationId, QString()));
}

// The message must have both ciphertext and header, as they are dereferenced unchecked;
// decryptIncoming makes sure of that. Returning nothing makes decryptIncoming replace the session
// key, which is why failures of the credential store are thrown instead: they say nothing about
// whether the key is right.
std::optional<QString> E2eService::tryDecrypt(const Message& message,
                                              const QString& conversationId) {
    try {
        return E2eSession(m_deps.keys)
            .decryptText(conversationId, *message.ciphertext, *message.e2eHeader);
    } catch (const CredentialStoreError&) {
        throw;  // the store's own failures reach the caller
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Tells whether a new key was derived and a second decryption is worth trying. Exceptions end up
// as false, including a changed partner key, which deriveSession has by then recorded and
// signalled.
QCoro::Task<bool> E2eService::refreshSession(QString conversationId) {
    try {
        auto looking = m_deps.conversations.conversationById(conversationId);
        const auto conversation = co_await std::move(looking);
        const auto me = m_deps.myUserId();
        if (!conversation || !me) co_return false;
        const auto partner = partnerOf(*conversation, *me);
        if (!partner) co_return false;
        if (m_deps.keys.loadSessionKey(conversationId)) {
            const qint64 now = m_deps.clock.monotonicMs();
            const auto last = m_refreshedMs.constFind(conversationId);
            // With a stored key last refreshed at 10,000 ms, a call at 99,999 ms is turned away
            // and one at 100,000 ms goes on. This keeps a run of unreadable messages from causing
            // a derivation each.
            if (last != m_refreshedMs.constEnd() && now - *last < kSessionRefreshIntervalMs)
                co_return false;
            // Recorded before the derivation is awaited: of several messages
            // opened at once only the first replaces the key.
            m_refreshedMs.insert(conversationId, now);
            m_deps.keys.clearSession(conversationId);
        }
        auto deriving = deriveSession(conversationId, *partner);
        co_await std::move(deriving);
        co_return true;
    } catch (const std::exception& e) {
        qCInfo(lcE2e) << "Session refresh failed:" << e.what();
        co_return false;
    }
}

// A message that cannot be opened comes back unchanged, still marked as encrypted. After a success
// only the text differs: the flag, ciphertext and header stay as they were.
QCoro::Task<Message> E2eService::decryptIncoming(Message message, QString conversationId) {
    if (!message.encrypted || !message.ciphertext || !message.e2eHeader) co_return message;
    auto plain = tryDecrypt(message, conversationId);
    if (!plain) {
        auto refreshing = refreshSession(conversationId);
        const bool refreshed = co_await std::move(refreshing);
        if (refreshed) plain = tryDecrypt(message, conversationId);
    }
    if (!plain) co_return message;
    message.text = *plain;
    co_return message;
}

QCoro::Task<void> E2eService::enableE2e(QString conversationId) {
    // Our own keys are published before encryption is switched on, because the partner needs them
    // to derive the same session key.
    auto uploading = uploadDeviceKeys();
    co_await std::move(uploading);
    auto looking = m_deps.conversations.conversationById(conversationId);
    const auto conversation = co_await std::move(looking);
    // An unknown conversation skips these checks, and the request below leaves the decision to the
    // server. For a known one they all run first, so a refusal leaves the server's flag untouched.
    if (conversation) {
        if (conversation->isGroup()) throw E2eGroupNotSupported();
        const auto me = m_deps.myUserId();
        if (!me) throw E2eStateError(QStringLiteral("No signed-in user"));
        const auto partner = partnerOf(*conversation, *me);
        if (!partner) throw E2eStateError(QStringLiteral("Conversation has no partner"));
        auto asking = partnerHasKeys(*partner);
        const bool hasKeys = co_await std::move(asking);
        if (!hasKeys) throw E2ePartnerKeysMissing();
    }
    auto enabling = m_deps.api.post(conversationPath(conversationId, "enable"));
    co_await std::move(enabling);
    auto refreshing = m_deps.conversations.refreshList();
    co_await std::move(refreshing);
}

QCoro::Task<void> E2eService::disableE2e(QString conversationId) {
    auto disabling = m_deps.api.post(conversationPath(conversationId, "disable"));
    co_await std::move(disabling);
    auto refreshing = m_deps.conversations.refreshList();
    co_await std::move(refreshing);
    // Runs last, once the server has switched encryption off and the list is refreshed; if either
    // step throws, the queue is not flushed. The test is needed because calling an empty
    // std::function throws.
    if (m_deps.flushOutbox) m_deps.flushOutbox();
}

QCoro::Task<void> E2eService::importIdentityFromTransfer(QByteArray seed) {
    // The import comes first so that the uploaded bundle is built from the new identity. If the
    // upload throws, the imported identity stays in place.
    m_deps.keys.importIdentity(seed);
    auto uploading = uploadDeviceKeys();
    co_await std::move(uploading);
}

// The returned seed is all that importIdentityFromTransfer needs to take over this identity, so
// handle it like a private key.
QByteArray E2eService::exportIdentitySeed() {
    return m_deps.keys.exportIdentitySeed();
}

const Provider<ServerConversationSource> e2eConversationSourceProvider{[](ProviderContainer& c) {
    return std::make_unique<ServerConversationSource>(c.read(apiProvider));
}};

const Provider<E2eService> e2eServiceProvider{[](ProviderContainer& c) {
    // The callbacks below keep this pointer and use it long after the service is built, so the
    // container must outlive the service.
    ProviderContainer* container = &c;
    return std::make_unique<E2eService>(
        E2eService::Deps{c.read(apiProvider), c.read(deviceKeyStoreProvider),
                         c.read(e2eConversationSourceProvider), c.read(clockProvider).clock(),
                         [container]() -> std::optional<QString> {
                             // Looked up on each call rather than once, so the service follows a
                             // sign-in or a change of user.
                             if (!container->exists(sessionProvider)) return std::nullopt;
                             const auto& me = container->read(sessionProvider).state().me;
                             if (!me) return std::nullopt;
                             return me->id;
                         },
                         // What waited while the conversation was encrypted goes now.
                         [container] {
                             // disableE2e does not wait for the flush, so it can finish before the
                             // queued messages are sent.
                             fireAndForget(container->read(outboxServiceProvider).flush(),
                                           QStringLiteral("Outbox flush"));
                         }});
}};
