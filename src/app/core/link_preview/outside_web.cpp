/*
 * Fetches pages from other sites within limits of time, size and redirects, and checks where each
 * connection leads. OutsideWebClient::get works hop by hop: checkedAddress turns the URL into a
 * target bound to a checked address, a ReplyReader collects the body, and a redirect sends the
 * next URL through the same steps. Host overrides and network rules sit in two process-wide
 * stores, each guarded by its own mutex and handed out as copies. Connection failures leave get as
 * OutsideFetchError, while HTTP error statuses come back as ordinary responses.
 */
#include "core/link_preview/outside_web.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QHostInfo>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

namespace {

struct OverrideStore {
    QMutex mutex;
    // Separates "not read yet" from "read and empty", so the environment is consulted at most
    // once.
    bool loaded = false;
    QHash<QString, QUrl> map;
};

OverrideStore& overrideStore() {
    static OverrideStore store;
    return store;
}

bool inRange4(quint32 address, quint32 network, int prefix) {
    // Prefix 0 needs its own case, as shifting a 32-bit value by 32 is undefined. For prefix 12
    // the shift is 20 and the mask 0xFFF00000, so 0xAC1F0001 lies in the network 0xAC100000 and
    // 0xAC200001 does not.
    const quint32 mask = prefix == 0 ? 0 : ~quint32(0) << (32 - prefix);
    return (address & mask) == (network & mask);
}

// Expects the address in host byte order, as toIPv4Address returns it. One matching range is
// enough to refuse.
bool isPublic4(quint32 a) {
    static const struct {
        quint32 network;
        int prefix;
    } blocked[] = {
        {0x00000000, 8},   // "this" network
        {0x0A000000, 8},   // private
        {0x64400000, 10},  // shared address space
        {0x7F000000, 8},   // loopback
        {0xA9FE0000, 16},  // link-local
        {0xAC100000, 12},  // private
        {0xC0000000, 24},  // protocol assignments
        {0xC0A80000, 16},  // private
        {0xC6120000, 15},  // benchmarking
        {0xE0000000, 4},   // multicast
        {0xF0000000, 4},   // reserved, broadcast
    };
    for (const auto& range : blocked)
        if (inRange4(a, range.network, range.prefix)) return false;
    return true;
}

struct RulesStore {
    QMutex mutex;
    OutsideNetworkRules rules;
};

RulesStore& rulesStore() {
    static RulesStore store;
    return store;
}

QCoro::Task<QHostInfo> lookUp(QString host) {
    // QPromise can only be moved, so a shared pointer lets the callback hold it. The callback's
    // copy also keeps the promise alive until the lookup answers.
    auto promise = std::make_shared<QPromise<QHostInfo>>();
    QFuture<QHostInfo> future = promise->future();
    promise->start();
    QHostInfo::lookupHost(host, [promise](const QHostInfo& info) {
        // The result goes in before finish, since finishing is what lets the waiting coroutine
        // read it.
        promise->addResult(info);
        promise->finish();
    });
    QHostInfo info = co_await future;
    co_return info;
}

// Reads one reply's body as it arrives, up to a limit, and stops the
// reply at the limit or at the deadline. A host that never lets the request
// out (no connection, no TLS handshake) is given up after the connect limit,
// which the transfer time-out alone would not cover once it exceeds it.
class ReplyReader : public QObject {
public:
    // The reader keeps a bare pointer to the reply and must be destroyed before it. Two timers run
    // from here: one for the time left in the whole fetch, one for getting the request out.
    ReplyReader(QNetworkReply* reply, qint64 maxBytes, qint64 leftMs, qint64 connectMs)
        : m_reply(reply), m_maxBytes(maxBytes) {
        connect(reply, &QNetworkReply::readyRead, this, &ReplyReader::take);
        const auto giveUp = [this] {
            // The flag is set before abort, because abort finishes the reply and get looks at the
            // flag to tell a time-out from other failures.
            timedOut = true;
            m_reply->abort();
        };
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, giveUp);
        // The lower bound of 1 ms keeps a zero or negative remainder from being passed to the
        // timer.
        m_deadline.start(static_cast<int>(std::max<qint64>(1, leftMs)));
        m_connecting.setSingleShot(true);
        connect(&m_connecting, &QTimer::timeout, this, giveUp);
        // Any sign of progress ends the connect limit: the request sent, headers or data received,
        // or the reply finished. From then on only the overall deadline and the transfer time-out
        // apply.
        connect(reply, &QNetworkReply::requestSent, &m_connecting, &QTimer::stop);
        connect(reply, &QNetworkReply::metaDataChanged, &m_connecting, &QTimer::stop);
        connect(reply, &QNetworkReply::readyRead, &m_connecting, &QTimer::stop);
        connect(reply, &QNetworkReply::finished, &m_connecting, &QTimer::stop);
        m_connecting.start(static_cast<int>(std::max<qint64>(1, connectMs)));
    }

    // Runs on each readyRead and once more from get after the reply has finished. The first check
    // makes calls after the cut harmless to the body.
    void take() {
        if (cut || !m_reply->isOpen()) return;
        const QByteArray chunk = m_reply->readAll();
        const qint64 room = m_maxBytes - body.size();
        // With a limit of 100 bytes and 90 held, room is 10: a chunk of 15 adds 10 and sets cut,
        // while a chunk of 10 fills the body exactly and does not.
        if (chunk.size() > room) {
            body.append(chunk.left(room));
            // Must be set before abort: the abort leaves an error on the reply, which get ignores
            // only when cut is true.
            cut = true;
            m_deadline.stop();
            // The rest is never read: the connection goes.
            m_reply->abort();
            return;
        }
        body.append(chunk);
    }

    QByteArray body;
    bool cut = false;
    bool timedOut = false;

private:
    QNetworkReply* m_reply;
    qint64 m_maxBytes;
    QTimer m_deadline;
    QTimer m_connecting;
};

constexpr qint64 kReadChunk = 64 * 1024;

}  // namespace

OutsideFetchError::OutsideFetchError(Kind kind, const QString& detail)
    : std::runtime_error(detail.toStdString()), m_kind(kind) {}

bool isPublicAddress(const QHostAddress& address) {
    if (address.isNull()) return false;
    bool mapped = false;
    // The conversion succeeds for plain IPv4 and also for IPv4 written as a mapped IPv6 address,
    // so both are judged by the IPv4 table.
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped) return isPublic4(v4);
    if (address.protocol() != QAbstractSocket::IPv6Protocol) return false;
    const Q_IPV6ADDR a = address.toIPv6Address();
    bool allZero = true;
    for (int i = 0; i < 15; ++i) allZero = allZero && a[i] == 0;
    // The first 15 bytes are zero in both special addresses; the last byte is 0 for the
    // unspecified one and 1 for loopback.
    if (allZero && (a[15] == 0 || a[15] == 1)) return false;  // unspecified, loopback
    if (a[0] == 0xff) return false;                           // multicast
    // The mask drops the lowest bit, so first bytes 0xfc and 0xfd both match.
    if ((a[0] & 0xfe) == 0xfc) return false;                  // unique local
    // Only the top two bits of the second byte count: 0x80 to 0xbf is link-local, 0xc0 to 0xff on
    // the next line is site-local.
    if (a[0] == 0xfe && (a[1] & 0xc0) == 0x80) return false;  // link-local
    if (a[0] == 0xfe && (a[1] & 0xc0) == 0xc0) return false;  // site-local
    return true;
}

void OutsideHostOverrides::set(QHash<QString, QUrl> overrides) {
    OverrideStore& store = overrideStore();
    QMutexLocker lock(&store.mutex);
    store.map.clear();
    // Names are stored in lower case because rewrite looks them up that way.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        store.map.insert(it.key().toLower(), it.value());
    // Marks the map as settled, so a later call of current does not replace it with the
    // environment's value, even if the map is empty.
    store.loaded = true;
}

QHash<QString, QUrl> OutsideHostOverrides::current() {
    OverrideStore& store = overrideStore();
    QMutexLocker lock(&store.mutex);
    if (!store.loaded) {
        store.map = parse(qEnvironmentVariable("QUILLO_OUTSIDE_HOSTS"));
        store.loaded = true;
    }
    return store.map;
}

// Reads comma-separated pairs of host name and origin. A bad entry is skipped without affecting
// the others, and a repeated name keeps its last origin.
QHash<QString, QUrl> OutsideHostOverrides::parse(const QString& text) {
    QHash<QString, QUrl> map;
    for (const QString& entry : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        // Skips an entry without "=" (index -1) and one with an empty name (index 0). Only the
        // first "=" separates, so the origin may contain more.
        if (eq <= 0) continue;
        const QUrl origin(entry.mid(eq + 1).trimmed(), QUrl::StrictMode);
        // "a=b" is dropped here: "b" parses as a relative path and has no host.
        if (!origin.isValid() || origin.host().isEmpty()) continue;
        map.insert(entry.left(eq).trimmed().toLower(), origin);
    }
    return map;
}

std::optional<QUrl> OutsideHostOverrides::rewrite(const QUrl& url) {
    const QHash<QString, QUrl> map = current();
    const auto it = map.constFind(url.host().toLower());
    if (it == map.constEnd()) return std::nullopt;
    QUrl target = url;
    // Path and query stay those of the original URL. An origin without a port gives -1, which
    // clears any port the URL had.
    target.setScheme(it->scheme());
    target.setHost(it->host());
    target.setPort(it->port());
    target.setUserInfo(QString());
    return target;
}

OutsideWebClient::OutsideWebClient(OutsideLimits limits)
    : m_limits(limits), m_nam(std::make_unique<QNetworkAccessManager>()) {
    m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_nam->setTransferTimeout(static_cast<int>(m_limits.receive.count()));
}

OutsideWebClient::~OutsideWebClient() = default;

// Created on the first call and never deleted, so no network manager is torn down during static
// destruction. The manager belongs to the thread of that first call, and requests must be made
// from there.
OutsideWebClient& OutsideWebClient::pages() {
    static OutsideWebClient* client = new OutsideWebClient(OutsideLimits{});
    return *client;
}

OutsideWebClient& OutsideWebClient::videoOembed() {
    static OutsideWebClient* client = [] {
        // Starts from the default limits and tightens four of them; the redirect limit keeps its
        // default.
        OutsideLimits limits;
        limits.connect = std::chrono::milliseconds(8000);
        limits.receive = std::chrono::milliseconds(8000);
        limits.total = std::chrono::milliseconds(12000);
        limits.maxBytes = 256 * 1024;
        return new OutsideWebClient(limits);
    }();
    return *client;
}

void OutsideNetworkRules::set(OutsideNetworkRules rules) {
    RulesStore& store = rulesStore();
    QMutexLocker lock(&store.mutex);
    store.rules = std::move(rules);
}

// Returns a copy, so the callables in it run without the lock held and a later set does not
// disturb a check in progress.
OutsideNetworkRules OutsideNetworkRules::current() {
    RulesStore& store = rulesStore();
    QMutexLocker lock(&store.mutex);
    return store.rules;
}

// Turns a URL into the address to connect to, or throws. The order matters: scheme and host first,
// then overrides, then lookup and address check.
QCoro::Task<OutsideTarget> OutsideWebClient::checkedAddress(QUrl url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw OutsideFetchError(OutsideFetchError::Kind::refused,
                                QStringLiteral("only http and https addresses are fetched"));
    if (url.host().isEmpty())
        throw OutsideFetchError(OutsideFetchError::Kind::refused, QStringLiteral("no host"));
    // An overridden host goes to its configured origin with no lookup and no address check. The
    // empty host name tells the caller to leave the Host header and certificate name alone.
    if (auto rewritten = OutsideHostOverrides::rewrite(url))
        co_return OutsideTarget{*rewritten, {}};
    const OutsideNetworkRules rules = OutsideNetworkRules::current();
    QList<QHostAddress> addresses;
    const QHostAddress literal(url.host());
    // A host that is already an address needs no lookup but still passes the check below.
    if (!literal.isNull()) {
        addresses = {literal};
    } else if (rules.lookUp) {
        addresses = rules.lookUp(url.host());
    } else {
        auto resolving = lookUp(url.host());
        const QHostInfo info = co_await std::move(resolving);
        if (info.error() != QHostInfo::NoError)
            throw OutsideFetchError(OutsideFetchError::Kind::network,
                                    QStringLiteral("host not found: %1").arg(info.errorString()));
        addresses = info.addresses();
    }
    if (addresses.isEmpty())
        throw OutsideFetchError(OutsideFetchError::Kind::network,
                                QStringLiteral("host not found: %1").arg(url.host()));
    // One disallowed address refuses the whole name, even if others are public: the answer is
    // judged as a set, not filtered.
    for (const QHostAddress& address : addresses) {
        const bool allowed = rules.allowed ? rules.allowed(address) : isPublicAddress(address);
        if (!allowed)
            throw OutsideFetchError(
                OutsideFetchError::Kind::refused,
                QStringLiteral("not a public address: %1").arg(address.toString()));
    }
    // IPv4 first: a machine without an IPv6 route would fail where the
    // system's own choice would not.
    QHostAddress chosen = addresses.first();
    for (const QHostAddress& address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            chosen = address;
            break;
        }
    }
    QUrl pinned = url;
    // Fixes the connection to an address that was just checked; connecting by name would look it
    // up again and could get another answer. The name travels separately for the Host header and
    // the certificate.
    pinned.setHost(chosen.toString());
    co_return OutsideTarget{pinned, url.host()};
}

QCoro::Task<OutsideResponse> OutsideWebClient::get(QUrl url, OutsideHeaders headers) {
    // One deadline covers all hops with their lookups, so a chain of redirects cannot stretch the
    // total time.
    const QDeadlineTimer deadline(m_limits.total);
    for (int hop = 0; hop <= m_limits.maxRedirects; ++hop) {
        auto checking = checkedAddress(url);
        const OutsideTarget target = co_await std::move(checking);
        // Time spent in the lookup counts as well, and is checked here because the reader's timers
        // do not exist yet.
        if (deadline.hasExpired())
            throw OutsideFetchError(OutsideFetchError::Kind::timeout, QStringLiteral("time-out"));

        // The connection goes to the address that was checked; the site
        // still sees its own name, and its certificate is checked for it.
        QNetworkRequest request(target.connectTo);
        if (!target.hostName.isEmpty()) {
            QByteArray host = QUrl::toAce(target.hostName);
            // A port is added only when the URL names one; -1 means the scheme's default.
            if (url.port() != -1) host += ':' + QByteArray::number(url.port());
            request.setRawHeader("Host", host);
            request.setPeerVerifyName(target.hostName);
        }
        for (const auto& [name, value] : headers) request.setRawHeader(name, value);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        // Cookies are neither sent nor stored, so fetches that share this manager leave no trace
        // in one another.
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        request.setTransferTimeout(static_cast<int>(m_limits.receive.count()));

        std::unique_ptr<QNetworkReply> reply(m_nam->get(request));
        // The network thread stops reading the socket once this much waits
        // unread, so a long body never lands in memory beyond the cut.
        reply->setReadBufferSize(kReadChunk);
        // Declared after the reply and so destroyed before it, which the reader's bare pointer
        // requires.
        ReplyReader reader(reply.get(), m_limits.maxBytes, deadline.remainingTime(),
                           m_limits.connect.count());
        // A reply that has already finished will not signal again, and waiting for it would never
        // end.
        if (!reply->isFinished()) co_await qCoro(reply.get(), &QNetworkReply::finished);
        // Collects what was still buffered when the reply finished.
        reader.take();

        const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Checked before the status, because a reply stopped halfway through its body already has
        // one.
        if (reader.timedOut)
            throw OutsideFetchError(OutsideFetchError::Kind::timeout, QStringLiteral("time-out"));
        if (!statusValue.isValid()) {
            // No status means no HTTP answer at all. Qt's transfer time-out ends as a cancelled
            // operation, so that error counts as a time-out here.
            const auto kind = reply->error() == QNetworkReply::TimeoutError ||
                                      reply->error() == QNetworkReply::OperationCanceledError
                                  ? OutsideFetchError::Kind::timeout
                                  : OutsideFetchError::Kind::network;
            throw OutsideFetchError(kind, reply->errorString());
        }
        // Qt's codes from ContentAccessDenied upward stand for HTTP answers such as 403 or 404 and
        // pass through as responses. The reader's own abort at the size limit also leaves a lower
        // code, hence the test of cut.
        if (!reader.cut && reply->error() != QNetworkReply::NoError &&
            reply->error() < QNetworkReply::ContentAccessDenied) {
            // A failure below HTTP after the status line (a broken connection).
            throw OutsideFetchError(OutsideFetchError::Kind::network, reply->errorString());
        }
        const int status = statusValue.toInt();
        const QByteArray location = reply->rawHeader("Location");
        if (status >= 300 && status < 400 && !location.isEmpty()) {
            // url still holds the site's name, not the pinned address, so "/b" resolves on the
            // same site and the result is checked anew at the top of the loop.
            url = url.resolved(QUrl::fromEncoded(location));
            continue;
        }
        OutsideResponse response;
        response.status = status;
        response.body = std::move(reader.body);
        response.cut = reader.cut;
        // The URL after the last redirect, which may differ from the one asked for.
        response.url = url;
        co_return response;
    }
    throw OutsideFetchError(OutsideFetchError::Kind::network, QStringLiteral("too many redirects"));
}
