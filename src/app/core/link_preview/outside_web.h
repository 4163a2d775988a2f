#pragma once
// The client for outside web sites (link previews): its own network access
// manager, no base URL, no token, no cookies. Each request hop is checked
// before it is sent: only http and https, and only hosts whose addresses are
// all on the public internet, unless the host is named in the host-override
// configuration (which maps it to another origin, such as a test server).
// Redirects are followed one by one so every hop passes the same check; the
// body is read as it arrives and cut at the byte limit, and the whole
// download is bounded in time.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

class QNetworkAccessManager;

class OutsideFetchError : public std::runtime_error {
public:
    enum class Kind { refused, network, timeout };
    OutsideFetchError(Kind kind, const QString& detail);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// True for addresses on the public internet: not loopback, private (RFC 1918,
// shared 100.64/10, unique-local fc00::/7), link-local, multicast,
// unspecified, broadcast or reserved. IPv4-mapped IPv6 is judged as IPv4.
bool isPublicAddress(const QHostAddress& address);

// Named hosts sent to another origin instead ("host" -> "http://127.0.0.1:port").
// Read once from QUILLO_OUTSIDE_HOSTS ("host=origin,host=origin") unless set.
// It is configuration of this client only; nothing in a message can add to it.
class OutsideHostOverrides {
public:
    static void set(QHash<QString, QUrl> overrides);
    static QHash<QString, QUrl> current();
    // `url` with the origin of its host's override; none when there is none.
    static std::optional<QUrl> rewrite(const QUrl& url);
    static QHash<QString, QUrl> parse(const QString& text);
};

// How host names are looked up and which addresses may be fetched. Empty
// members mean the system's lookup and isPublicAddress; tests replace them
// to stand for hosts whose answers change between lookups.
struct OutsideNetworkRules {
    std::function<QList<QHostAddress>(const QString& host)> lookUp;
    std::function<bool(const QHostAddress&)> allowed;

    static void set(OutsideNetworkRules rules);
    static OutsideNetworkRules current();
};

// Where a checked request goes: the override's origin, or the very address
// that was judged, with the name it was asked for kept for the Host header
// and the certificate check.
struct OutsideTarget {
    QUrl connectTo;
    QString hostName;  // empty for an override
};

struct OutsideLimits {
    // Until the request is out: connection, TLS handshake, and any wait for
    // a free connection to the host.
    std::chrono::milliseconds connect{12000};
    std::chrono::milliseconds receive{12000};
    // The whole download, redirects included.
    std::chrono::milliseconds total{20000};
    qint64 maxBytes = 900000;
    int maxRedirects = 5;
};

struct OutsideResponse {
    int status = 0;
    QByteArray body;   // at most maxBytes
    bool cut = false;  // the body was longer and its reading was stopped
    QUrl url;          // the address that answered (before any override)
};

using OutsideHeaders = QList<std::pair<QByteArray, QByteArray>>;

class OutsideWebClient {
public:
    explicit OutsideWebClient(OutsideLimits limits = {});
    ~OutsideWebClient();
    OutsideWebClient(const OutsideWebClient&) = delete;
    OutsideWebClient& operator=(const OutsideWebClient&) = delete;

    // The client of page downloads and the short-video oEmbed lookup (12 s
    // limits), and the one of the video site's oEmbed lookup (8 s limits).
    // Created on first use, kept for the run.
    static OutsideWebClient& pages();
    static OutsideWebClient& videoOembed();

    const OutsideLimits& limits() const { return m_limits; }

    // Any answer with a status is returned; throws OutsideFetchError for a
    // refused address or scheme, a failure below HTTP, a time-out, or too
    // many redirects.
    QCoro::Task<OutsideResponse> get(QUrl url, OutsideHeaders headers);

    // Throws OutsideFetchError(refused) unless the URL may be fetched; returns
    // where to send the request: the override's origin when there is one,
    // else pinned to the address that was checked (the name is looked up
    // once, so a second answer can never lead elsewhere).
    static QCoro::Task<OutsideTarget> checkedAddress(QUrl url);

private:
    OutsideLimits m_limits;
    std::unique_ptr<QNetworkAccessManager> m_nam;
};
