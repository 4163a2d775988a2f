#include "core/net/upload_sender.h"

#include "core/net/http_transport.h"
#include "platform/direct_socket_write.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

Q_LOGGING_CATEGORY(lcUploadSender, "quillo.http.upload")

namespace {

// An answer larger than this is not what an upload route sends back.
constexpr qint64 kMaxStreamedAnswerBytes = 64LL << 20;
constexpr qint64 kMaxStreamedHeadBytes = 64 << 10;
// Bytes handed to the kernel directly before the sender lets the event loop run.
constexpr qint64 kUploadDirectRound = 4 << 20;

// One stretch of the body: bytes held here, or a file read as it goes out.
struct StreamedBodyPiece {
    QByteArray bytes;
    QString filePath;
    qint64 fileSize = 0;  // the bytes taken from the file
    qint64 fileOffset = 0;
    qint64 length() const { return filePath.isEmpty() ? bytes.size() : fileSize; }
};

QString socketErrorName(QAbstractSocket::SocketError error) {
    // The names the QNetworkAccessManager path reports, so logs and the
    // user's texts read the same whichever path carried the request.
    switch (error) {
        case QAbstractSocket::ConnectionRefusedError:
            return QStringLiteral("ConnectionRefusedError");
        case QAbstractSocket::RemoteHostClosedError:
            return QStringLiteral("RemoteHostClosedError");
        case QAbstractSocket::HostNotFoundError:
            return QStringLiteral("HostNotFoundError");
        case QAbstractSocket::SocketTimeoutError:
            return QStringLiteral("TimeoutError");
        case QAbstractSocket::SslHandshakeFailedError:
            return QStringLiteral("SslHandshakeFailedError");
        case QAbstractSocket::ProxyAuthenticationRequiredError:
            return QStringLiteral("ProxyAuthenticationRequiredError");
        case QAbstractSocket::ProxyConnectionRefusedError:
            return QStringLiteral("ProxyConnectionRefusedError");
        case QAbstractSocket::ProxyNotFoundError:
            return QStringLiteral("ProxyNotFoundError");
        case QAbstractSocket::TemporaryError:
            return QStringLiteral("TemporaryNetworkFailureError");
        default:
            return QStringLiteral("UnknownNetworkError");
    }
}

bool hasLineBreak(const QByteArray& text) {
    return text.contains('\r') || text.contains('\n');
}

QString originOf(const QUrl& url) {
    const bool tls = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    return url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + u':' +
           QString::number(url.port(tls ? 443 : 80));
}

// Connections left open by finished requests, one per origin, so that the
// chunks of a resumable upload go over one connection instead of one each.
// A connection waits here at most kIdleConnectionMs, well under the idle
// limit of common servers (5 s in Node), and leaves at once when the peer
// closes it or sends anything unasked. Lives on the thread that made it,
// child of the application object, and only that thread uses it.
class IdleUploadConnections : public QObject {
public:
    static constexpr int kIdleConnectionMs = 2000;

    static IdleUploadConnections* forThisThread() {
        static QPointer<IdleUploadConnections> pool;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || app->thread() != QThread::currentThread()) return nullptr;
        if (!pool) pool = new IdleUploadConnections(app);
        return pool;
    }

    // A connected socket for `origin`, now owned by the caller, or null.
    QTcpSocket* take(const QString& origin) {
        QTcpSocket* socket = forget(origin);
        if (!socket) return nullptr;
        auto* tls = qobject_cast<QSslSocket*>(socket);
        if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesAvailable() > 0 ||
            (tls && !tls->isEncrypted())) {
            socket->abort();
            socket->deleteLater();
            return nullptr;
        }
        socket->setParent(nullptr);
        return socket;
    }

    void keep(const QString& origin, QTcpSocket* socket) {
        if (QTcpSocket* older = forget(origin)) {
            older->abort();
            older->deleteLater();
        }
        socket->setParent(this);
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        m_idle.insert(origin, {socket, timer});
        auto drop = [this, origin, socket] {
            if (m_idle.value(origin).socket != socket) return;
            forget(origin);
            socket->abort();
            socket->deleteLater();
        };
        connect(timer, &QTimer::timeout, this, drop);
        connect(socket, &QAbstractSocket::disconnected, this, drop);
        connect(socket, &QAbstractSocket::readyRead, this, drop);
        connect(socket, &QAbstractSocket::errorOccurred, this, drop);
        timer->start(kIdleConnectionMs);
    }

private:
    using QObject::QObject;

    struct Idle {
        QTcpSocket* socket = nullptr;
        QTimer* timer = nullptr;
    };

    // Takes the origin's socket out of the pool, unwatched; null when none.
    QTcpSocket* forget(const QString& origin) {
        const Idle idle = m_idle.take(origin);
        if (!idle.socket) return nullptr;
        idle.socket->disconnect(this);
        idle.timer->stop();
        idle.timer->deleteLater();  // this may run inside its own timeout
        return idle.socket;
    }

    QHash<QString, Idle> m_idle;
};

// Reads one HTTP/1.1 answer as its bytes arrive: 1xx interim answers are
// skipped; the body is framed by Content-Length, chunked coding or the end
// of the connection.
class StreamedAnswerParser {
public:
    enum class State { head, body, chunkSize, chunkData, chunkEnd, trailers, done, broken };

    // Takes arriving bytes; returns false once the answer is malformed.
    bool feed(const QByteArray& bytes) {
        m_in.append(bytes);
        for (;;) {
            switch (m_state) {
                case State::head: {
                    const qsizetype end = m_in.indexOf("\r\n\r\n");
                    if (end < 0) {
                        if (m_in.size() > kMaxStreamedHeadBytes) return fail();
                        return true;
                    }
                    const QByteArray head = m_in.left(end);
                    m_in.remove(0, end + 4);
                    if (!readHead(head)) return fail();
                    break;
                }
                case State::body: {
                    if (m_length < 0) {
                        m_body.append(m_in);
                        m_in.clear();
                        return m_body.size() <= kMaxStreamedAnswerBytes || fail();
                    }
                    const qint64 take = std::min<qint64>(m_length - m_body.size(), m_in.size());
                    m_body.append(m_in.left(take));
                    m_in.remove(0, take);
                    if (m_body.size() < m_length) return true;
                    m_state = State::done;
                    break;
                }
                case State::chunkSize: {
                    const qsizetype end = m_in.indexOf("\r\n");
                    if (end < 0) return m_in.size() <= 1024 || fail();
                    QByteArray line = m_in.left(end);
                    m_in.remove(0, end + 2);
                    if (const qsizetype semi = line.indexOf(';'); semi >= 0) line.truncate(semi);
                    bool ok = false;
                    const qint64 size = line.trimmed().toLongLong(&ok, 16);
                    if (!ok || size < 0 || m_body.size() + size > kMaxStreamedAnswerBytes)
                        return fail();
                    m_chunkLeft = size;
                    m_state = size == 0 ? State::trailers : State::chunkData;
                    break;
                }
                case State::chunkData: {
                    const qint64 take = std::min<qint64>(m_chunkLeft, m_in.size());
                    m_body.append(m_in.left(take));
                    m_in.remove(0, take);
                    m_chunkLeft -= take;
                    if (m_chunkLeft > 0) return true;
                    m_state = State::chunkEnd;
                    break;
                }
                case State::chunkEnd:
                    if (m_in.size() < 2) return true;
                    if (!m_in.startsWith("\r\n")) return fail();
                    m_in.remove(0, 2);
                    m_state = State::chunkSize;
                    break;
                case State::trailers: {
                    const qsizetype end = m_in.indexOf("\r\n");
                    if (end < 0) return m_in.size() <= kMaxStreamedHeadBytes || fail();
                    m_in.remove(0, end + 2);
                    if (end == 0) m_state = State::done;
                    break;
                }
                case State::done:
                case State::broken:
                    return m_state == State::done;
            }
        }
    }

    // The connection ended: an answer framed by the end is now complete.
    void connectionClosed() {
        if (m_state == State::body && m_length < 0) m_state = State::done;
    }

    bool isDone() const { return m_state == State::done; }
    // Whether the connection may carry another request after this answer:
    // HTTP/1.1, framed by its length or chunks, no "Connection: close", and
    // nothing after it.
    bool leavesConnectionOpen() const {
        return isDone() && m_http11 && m_framed && !m_closeAsked && m_in.isEmpty();
    }
    int status() const { return m_status; }
    const QByteArray& body() const { return m_body; }
    const QList<std::pair<QByteArray, QByteArray>>& headers() const { return m_headers; }

private:
    bool fail() {
        m_state = State::broken;
        return false;
    }

    bool readHead(const QByteArray& head) {
        const QList<QByteArray> lines = head.split('\n');
        const QByteArray statusLine = lines.value(0).trimmed();
        if (!statusLine.startsWith("HTTP/1.")) return false;
        const QList<QByteArray> words = statusLine.split(' ');
        bool ok = false;
        const int status = words.value(1).toInt(&ok);
        if (!ok || status < 100 || status > 599) return false;
        if (status < 200) return true;  // 100 Continue and the like: the answer follows
        m_status = status;
        m_http11 = statusLine.startsWith("HTTP/1.1");
        m_closeAsked = false;
        m_headers.clear();
        std::optional<qint64> length;
        bool chunked = false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) return false;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            m_headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
                const qint64 n = value.toLongLong(&ok);
                if (!ok || n < 0 || (length && *length != n)) return false;
                length = n;
            } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
                chunked = value.toLower().split(',').last().trimmed() == "chunked";
            } else if (name.compare("Connection", Qt::CaseInsensitive) == 0) {
                m_closeAsked = m_closeAsked || value.toLower().contains("close");
            }
        }
        m_framed = true;
        if (status == 204 || status == 304) {
            m_state = State::done;
        } else if (chunked) {
            m_state = State::chunkSize;
        } else {
            if (length && *length > kMaxStreamedAnswerBytes) return false;
            m_length = length.value_or(-1);
            m_framed = m_length >= 0;
            m_state = m_length == 0 ? State::done : State::body;
        }
        return true;
    }

    State m_state = State::head;
    QByteArray m_in;
    QByteArray m_body;
    qint64 m_length = -1;  // -1: until the connection ends
    qint64 m_chunkLeft = 0;
    int m_status = 0;
    bool m_http11 = false;
    bool m_framed = false;
    bool m_closeAsked = false;
    QList<std::pair<QByteArray, QByteArray>> m_headers;
};

// One request over one connection, driven by the socket's signals.
class StreamedExchange : public QObject {
    Q_OBJECT
public:
    StreamedExchange(const ApiRequest& request, QUrl url, QByteArray head,
                     QList<StreamedBodyPiece> body, HttpLimits limits)
        : m_request(request)
        , m_url(std::move(url))
        , m_head(std::move(head))
        , m_body(std::move(body))
        , m_limits(limits) {
        for (const auto& piece : std::as_const(m_body)) m_bodyLength += piece.length();
        for (QTimer* timer : {&m_connectTimer, &m_sendTimer, &m_idleTimer, &m_receiveTimer}) {
            timer->setSingleShot(true);
        }
        connect(&m_connectTimer, &QTimer::timeout, this, [this] {
            failWith(ApiErrorKind::connectionTimeout,
                     QStringLiteral("The connection took longer than %1 ms")
                         .arg(m_limits.connect.count()),
                     QStringLiteral("Connection timed out"));
        });
        connect(&m_sendTimer, &QTimer::timeout, this, [this] {
            failWith(ApiErrorKind::sendTimeout,
                     QStringLiteral("Sending took longer than %1 ms")
                         .arg(m_limits.send.value_or(std::chrono::milliseconds{0}).count()),
                     {});
        });
        connect(&m_idleTimer, &QTimer::timeout, this, [this] {
            failWith(ApiErrorKind::sendTimeout,
                     QStringLiteral("Sending stalled: no bytes went out for %1 ms")
                         .arg(m_limits.sendIdle.count()),
                     {});
        });
        connect(&m_receiveTimer, &QTimer::timeout, this, [this] {
            failWith(
                ApiErrorKind::receiveTimeout,
                QStringLiteral("Receiving took longer than %1 ms").arg(m_limits.receive.count()),
                {});
        });
        if (m_request.cancelToken) {
            connect(m_request.cancelToken.get(), &ApiCancelToken::cancelled, this, [this] {
                failWith(ApiErrorKind::cancel, QStringLiteral("The request was cancelled"), {});
            });
        }
    }

    void start() {
        if (IdleUploadConnections* pool = IdleUploadConnections::forThisThread()) {
            if (QTcpSocket* open = pool->take(originOf(m_url))) {
                open->setParent(this);
                m_socket = open;
                m_reused = true;
                wire();
                connected();
                return;
            }
        }
        connectAnew();
    }

    std::optional<ApiResponse> response;
    std::optional<ApiError> error;
    std::optional<ShortFileReadError> shortRead;

    // The caller is gone: nothing more is sent, heard or told.
    void discard() {
        blockSignals(true);
        if (!m_done) finish();
    }

signals:
    void done();

private:
    void connectAnew() {
        const bool tls = m_url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        const quint16 port = quint16(m_url.port(tls ? 443 : 80));
        m_connectTimer.start(m_limits.connect);
        if (tls) {
            auto* socket = new QSslSocket(this);
            // The same trust as every other request: the system's roots and
            // the default configuration, with no error ever ignored.
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setAllowedNextProtocols(
                {QByteArray(QSslConfiguration::NextProtocolHttp1_1)});
            socket->setSslConfiguration(configuration);
            m_socket = socket;
            wire();
            connect(socket, &QSslSocket::encrypted, this, [this] { connected(); });
            socket->connectToHostEncrypted(m_url.host(), port);
        } else {
            m_socket = new QTcpSocket(this);
            wire();
            connect(m_socket, &QTcpSocket::connected, this, [this] { connected(); });
            m_socket->connectToHost(m_url.host(), port);
        }
    }

    // A kept connection that the server had closed (its idle limit passed
    // while the request was on its way) ends before any answer: the request
    // is sent once more over a new connection. The server never read it, so
    // nothing is sent twice that it acted on.
    bool retriedAnew() {
        if (!m_reused || m_answerStarted || m_done) return false;
        m_reused = false;
        qCDebug(lcUploadSender) << "kept connection was closed; sending over a new one";
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
        m_sendTimer.stop();
        m_idleTimer.stop();
        m_file.reset();
        m_piece = 0;
        m_offset = 0;
        m_queued = 0;
        m_written = 0;
        m_heardWritten = 0;
        m_connected = false;
        m_sent = false;
        connectAnew();
        return true;
    }

    void wire() {
        connect(m_socket, &QAbstractSocket::bytesWritten, this, [this](qint64 n) { onWritten(n); });
        connect(m_socket, &QAbstractSocket::readyRead, this, [this] { onReadable(); });
        connect(m_socket, &QAbstractSocket::errorOccurred, this,
                [this](QAbstractSocket::SocketError e) { onSocketError(e); });
        connect(m_socket, &QAbstractSocket::disconnected, this,
                [this] { onSocketError(QAbstractSocket::RemoteHostClosedError); });
    }

    qint64 backlog() const {
        qint64 waiting = m_socket->bytesToWrite();
        if (auto* tls = qobject_cast<QSslSocket*>(m_socket))
            waiting += tls->encryptedBytesToWrite();
        return waiting;
    }

    void connected() {
        if (m_done || m_connected) return;
        m_connected = true;
        m_connectTimer.stop();
        if (m_limits.send) m_sendTimer.start(*m_limits.send);
        m_idleTimer.start(m_limits.sendIdle);
        // No Nagle: the head and a form's first lines are small writes in a
        // row, and the second would wait for the peer to acknowledge the
        // first, which it delays by tens of milliseconds. Every other write
        // is large.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // The head too goes to the kernel at once when it can: through the
        // socket's buffer it would wait a turn of the event loop, and the
        // body with it.
        qint64 direct = 0;
        if (kernelWritable() && m_socket->socketDescriptor() >= 0) {
            const direct_socket::Outcome sent = direct_socket::sendBytes(
                m_socket->socketDescriptor(), m_head.constData(), std::size_t(m_head.size()));
            if (sent.status == direct_socket::Status::written) direct = sent.bytes;
        }
        const qint64 rest = m_head.size() - direct;
        if (rest > 0 && m_socket->write(m_head.constData() + direct, rest) != rest)
            return;  // its error follows
        m_queued += m_head.size();
        m_written += direct;
        advance();
    }

    // Whether body bytes may go to the kernel past Qt's write buffer: a plain
    // TCP connection (TLS must encrypt them) whose buffer has run empty, so
    // nothing written through it can still be ahead of them.
    bool kernelWritable() const { return !encrypted() && m_socket->bytesToWrite() == 0; }
    bool encrypted() const { return qobject_cast<QSslSocket*>(m_socket) != nullptr; }

    // Bytes of the current piece that the kernel took at once, straight from
    // the file (sendfile) or from memory: each of Qt's buffered writes copies
    // the block into a new allocation, and a large new allocation costs a
    // page fault per page, which costs more than the copy itself. 0 when the
    // kernel's buffer is full or the socket failed: Qt's own write then waits
    // for room, or reports the failure. -1 when the file ended early.
    qint64 writeToKernel(const StreamedBodyPiece& piece, qint64 want) {
        const qintptr socket = m_socket->socketDescriptor();
        if (socket < 0) return 0;
        const direct_socket::Outcome sent =
            piece.filePath.isEmpty()
                ? direct_socket::sendBytes(socket, piece.bytes.constData() + m_offset,
                                           std::size_t(want))
                : direct_socket::sendFile(socket, m_file->handle(), piece.fileOffset + m_offset,
                                          std::size_t(want));
        switch (sent.status) {
            case direct_socket::Status::written:
                return sent.bytes;
            case direct_socket::Status::fileEnded:
                return -1;  // the file is shorter than announced
            case direct_socket::Status::full:
            case direct_socket::Status::failed:
                break;
        }
        return 0;
    }

    // Hands the body out until the socket has no room: on plain TCP to the
    // kernel directly, with at most one small block left in Qt's buffer to
    // hear when there is room again; over TLS through the socket, up to the
    // backlog. Returns the bytes the kernel took directly.
    qint64 pump() {
        qint64 direct = 0;
        while (!m_done && m_piece < m_body.size()) {
            const bool toKernel = kernelWritable();
            // Plain TCP waits for its queued block; TLS fills the backlog.
            if (!toKernel && (!encrypted() || backlog() >= kUploadSocketBacklog)) break;
            const StreamedBodyPiece& piece = m_body[m_piece];
            qint64 want = std::min(kUploadWriteBlock, piece.length() - m_offset);
            if (!piece.filePath.isEmpty() && !m_file) {
                m_file = std::make_unique<QFile>(piece.filePath);
                if (!m_file->open(QIODevice::ReadOnly)) {
                    fileFailed();
                    break;
                }
            }
            qint64 written = 0;
            if (toKernel && want > 0) {
                written = writeToKernel(piece, want);
                if (written < 0) {
                    fileCutShort(piece, m_offset);
                    break;
                }
                direct += written;
                if (written == 0) want = std::min(want, kUploadQueuedBlock);
            }
            if (written == 0 && want > 0) {
                if (piece.filePath.isEmpty()) {
                    written = m_socket->write(piece.bytes.constData() + m_offset, want);
                } else {
                    m_block.resize(want);
                    qint64 got = 0;
                    if (m_file->seek(piece.fileOffset + m_offset)) {
                        while (got < want) {
                            const qint64 n = m_file->read(m_block.data() + got, want - got);
                            if (n <= 0) break;
                            got += n;
                        }
                    }
                    // A file that shrank would leave the announced length unmet.
                    if (got < want) {
                        fileCutShort(piece, m_offset + got);
                        break;
                    }
                    written = m_socket->write(m_block.constData(), want);
                }
                if (written != want) break;  // the socket failed; its error follows
            }
            m_queued += written;
            m_offset += written;
            if (m_offset == piece.length()) {
                ++m_piece;
                m_offset = 0;
                m_file.reset();
            }
        }
        return direct;
    }

    void onWritten(qint64 n) {
        if (m_done) return;
        m_written += n;
        advance();
    }

    // Tells of the bytes that went out, hands out more while the kernel
    // takes them, and starts waiting for the answer once all are out. A
    // kernel that keeps taking bytes (a peer reading as fast as they come)
    // gets a round of them per turn of the event loop, so that a cancel, the
    // limits and the progress are heard in between.
    void advance() {
        qint64 round = 0;
        for (;;) {
            if (m_written > m_heardWritten) {
                m_heardWritten = m_written;
                m_idleTimer.start(m_limits.sendIdle);
            }
            const qint64 bodySent = std::max<qint64>(0, m_written - m_head.size());
            if (m_request.onSendProgress && bodySent > m_reportedSent) {
                m_reportedSent = bodySent;
                m_request.onSendProgress(bodySent, m_bodyLength);
                if (m_done) return;  // cancelled from the callback
            }
            if (round >= kUploadDirectRound) {
                if (!m_roundQueued) {
                    m_roundQueued = true;
                    QMetaObject::invokeMethod(
                        this,
                        [this] {
                            m_roundQueued = false;
                            if (!m_done && m_socket && m_connected) advance();
                        },
                        Qt::QueuedConnection);
                }
                return;
            }
            const qint64 direct = pump();
            if (m_done) return;
            if (direct == 0) break;
            m_written += direct;
            round += direct;
        }
        if (m_piece == m_body.size() && m_written >= m_queued && !m_sent) {
            m_sent = true;
            m_sendTimer.stop();
            m_idleTimer.stop();
            if (!m_parser.isDone()) m_receiveTimer.start(m_limits.receive);
        }
    }

    void onReadable() {
        if (m_done) return;
        const QByteArray bytes = m_socket->readAll();
        if (bytes.isEmpty()) return;
        m_answerStarted = true;
        if (m_sent) m_receiveTimer.start(m_limits.receive);  // a silence limit, not a total
        if (!m_parser.feed(bytes)) {
            return failWith(ApiErrorKind::badResponse,
                            QStringLiteral("The server's answer could not be read"),
                            QStringLiteral("ProtocolFailure"));
        }
        if (m_request.onReceiveProgress && m_parser.status() >= 200)
            m_request.onReceiveProgress(m_parser.body().size(), -1);
        // An answer may come before the body is all sent (a refusal, an
        // unknown session): it ends the request, and the rest is not sent.
        if (m_parser.isDone()) answered();
    }

    void onSocketError(QAbstractSocket::SocketError socketError) {
        if (m_done) return;
        if (m_socket->bytesAvailable() > 0) onReadable();
        if (m_done) return;
        if (socketError == QAbstractSocket::RemoteHostClosedError) {
            m_parser.connectionClosed();
            if (m_parser.isDone()) return answered();
        }
        if (retriedAnew()) return;
        const QString text = m_socket->errorString();
        failWith(ApiErrorKind::connectionError,
                 text.isEmpty() ? QStringLiteral("The connection ended") : text,
                 socketErrorName(socketError));
    }

    // The file holds fewer bytes than the request announced: it shrank while
    // it was read. Sending it again cannot help, so this is no network error.
    void fileCutShort(const StreamedBodyPiece& piece, qint64 read) {
        if (m_done) return;
        shortRead = ShortFileReadError(piece.length(), read);
        finish();
    }

    void fileFailed() {
        failWith(ApiErrorKind::unknown, QStringLiteral("The upload file cannot be read"),
                 QStringLiteral("File not readable"));
    }

    void answered() {
        ApiResponse answer;
        answer.statusCode = m_parser.status();
        answer.bytes = m_parser.body();
        answer.headers = m_parser.headers();
        answer.url = m_url;
        response = std::move(answer);
        // Only a connection whose request went out whole and whose answer
        // ended cleanly can carry the next one.
        m_keepConnection = m_socket && m_piece == m_body.size() && backlog() == 0 &&
                           m_parser.leavesConnectionOpen() &&
                           m_socket->state() == QAbstractSocket::ConnectedState;
        finish();
    }

    void failWith(ApiErrorKind kind, QString message, QString inner) {
        if (m_done) return;
        ApiError failure(kind, m_request.method, m_request.path.section(QLatin1Char('?'), 0, 0),
                         m_request.extras);
        failure.message = std::move(message);
        failure.innerError = std::move(inner);
        error = std::move(failure);
        finish();
    }

    void finish() {
        m_done = true;
        for (QTimer* timer : {&m_connectTimer, &m_sendTimer, &m_idleTimer, &m_receiveTimer})
            timer->stop();
        m_file.reset();
        if (m_socket) {
            m_socket->disconnect(this);
            IdleUploadConnections* pool =
                m_keepConnection ? IdleUploadConnections::forThisThread() : nullptr;
            if (pool) {
                pool->keep(originOf(m_url), m_socket);
                m_socket = nullptr;
            } else {
                m_socket->abort();
            }
        }
        // Heard on the next turn of the event loop, whoever called this.
        QTimer::singleShot(0, this, [this] { emit done(); });
    }

    ApiRequest m_request;
    QUrl m_url;
    QByteArray m_head;
    QList<StreamedBodyPiece> m_body;
    HttpLimits m_limits;
    QPointer<QTcpSocket> m_socket;
    QTimer m_connectTimer;
    QTimer m_sendTimer;
    QTimer m_idleTimer;
    QTimer m_receiveTimer;
    std::unique_ptr<QFile> m_file;
    QByteArray m_block;
    StreamedAnswerParser m_parser;
    qint64 m_bodyLength = 0;
    qsizetype m_piece = 0;      // the piece being written
    qint64 m_offset = 0;        // within it
    qint64 m_queued = 0;        // bytes handed to the socket, head included
    qint64 m_written = 0;       // bytes the socket wrote out
    qint64 m_heardWritten = 0;  // m_written when the idle limit last restarted
    qint64 m_reportedSent = 0;
    bool m_connected = false;
    bool m_sent = false;
    bool m_done = false;
    bool m_reused = false;         // the connection came from the idle pool
    bool m_answerStarted = false;  // a byte of the answer arrived
    bool m_keepConnection = false;
    bool m_roundQueued = false;  // advance() is due on the next turn of the loop
};

QByteArray formBoundary() {
    QByteArray out = "quillo-";
    for (int i = 0; i < 2; ++i)
        out += QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    return out;
}

QByteArray requestTarget(const QUrl& url) {
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) target = "/";
    if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    return target;
}

}  // namespace

QCoro::Task<ApiResponse> sendStreamedRequest(ApiRequest request, QUrl url, QByteArray authorization,
                                             HttpLimits limits) {
    const QString path = request.path.section(QLatin1Char('?'), 0, 0);
    auto fail = [&](ApiErrorKind kind, QString message, QString inner) {
        ApiError error(kind, request.method, path, request.extras);
        error.message = std::move(message);
        error.innerError = std::move(inner);
        return error;
    };
    if (request.cancelToken && request.cancelToken->isCancelled())
        throw fail(ApiErrorKind::cancel, QStringLiteral("The request was cancelled"), {});
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        throw fail(ApiErrorKind::unknown, QStringLiteral("Not an HTTP address"), {});
    }

    QList<StreamedBodyPiece> body;
    QByteArray contentType;
    if (request.multipart) {
        const QByteArray boundary = formBoundary();
        contentType = "multipart/form-data; boundary=" + boundary;
        QByteArray text;
        for (const auto& field : std::as_const(request.multipart->fields)) {
            text += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" +
                    quotedHeaderValue(field.name) + "\"\r\n\r\n" + field.value.toUtf8() + "\r\n";
        }
        for (const auto& file : std::as_const(request.multipart->files)) {
            QFile probe(file.filePath);
            if (!probe.open(QIODevice::ReadOnly)) {
                throw fail(ApiErrorKind::unknown, QStringLiteral("The upload file cannot be read"),
                           QStringLiteral("File not readable"));
            }
            const QByteArray fileType = file.contentType.toUtf8();
            if (hasLineBreak(fileType))
                throw fail(ApiErrorKind::unknown, QStringLiteral("Bad content type"), {});
            text += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" +
                    quotedHeaderValue(file.name) + "\"; filename=\"" +
                    quotedHeaderValue(file.fileName) + "\"\r\nContent-Type: " + fileType +
                    "\r\n\r\n";
            body.append({text, {}, 0});
            text.clear();
            body.append({{}, file.filePath, probe.size()});
            text += "\r\n";
        }
        text += "--" + boundary + "--\r\n";
        body.append({text, {}, 0});
    } else if (request.rawBody) {
        body.append({*request.rawBody, {}, 0});
    } else if (request.bodyFile) {
        const ApiFileSlice& slice = *request.bodyFile;
        QFile probe(slice.path);
        if (slice.offset < 0 || slice.length < 0 || !probe.open(QIODevice::ReadOnly)) {
            throw fail(ApiErrorKind::unknown, QStringLiteral("The upload file cannot be read"),
                       QStringLiteral("File not readable"));
        }
        // A file that shrank since the slice was measured.
        if (probe.size() < slice.offset + slice.length) {
            throw ShortFileReadError(
                slice.length, std::clamp<qint64>(probe.size() - slice.offset, 0, slice.length));
        }
        body.append({{}, slice.path, slice.length, slice.offset});
    } else {
        throw fail(ApiErrorKind::unknown, QStringLiteral("Nothing to stream"), {});
    }
    qint64 length = 0;
    for (const auto& piece : std::as_const(body)) length += piece.length();

    QByteArray head = request.method + ' ' + requestTarget(url) +
                      " HTTP/1.1\r\nHost: " + url.host(QUrl::FullyEncoded).toLatin1();
    if (url.port() != -1) head += ':' + QByteArray::number(url.port());
    head += "\r\n";
    bool typeGiven = false;
    for (const auto& [name, value] : std::as_const(request.headers)) {
        // The framing is ours; a header that could split the request is refused.
        if (hasLineBreak(name) || hasLineBreak(value) || name.contains(':'))
            throw fail(ApiErrorKind::unknown, QStringLiteral("Bad request header"), {});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0 ||
            name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0 ||
            name.compare("Connection", Qt::CaseInsensitive) == 0 ||
            name.compare("Host", Qt::CaseInsensitive) == 0) {
            continue;
        }
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0) {
            if (request.multipart) continue;  // the form's own boundary holds
            typeGiven = true;
        }
        head += name + ": " + value + "\r\n";
    }
    if (!contentType.isEmpty())
        head += "Content-Type: " + contentType + "\r\n";
    else if (!typeGiven)
        head += "Content-Type: application/octet-stream\r\n";
    if (!authorization.isEmpty()) {
        if (hasLineBreak(authorization))
            throw fail(ApiErrorKind::unknown, QStringLiteral("Bad request header"), {});
        head += "Authorization: " + authorization + "\r\n";
    }
    // No "Connection: close": a server that answers early and must then
    // close would reset the connection with the body still coming, and the
    // reset can take the answer with it. Kept alive, the server reads and
    // drops the rest; the sender closes once it has the answer, or, when the
    // whole request went out and the answer ended cleanly, keeps the
    // connection for the next request to the same origin.
    head +=
        "Content-Length: " + QByteArray::number(length) + "\r\nAccept-Encoding: identity\r\n\r\n";

    // Deleted from the event loop: this coroutine resumes inside the
    // exchange's own signal, where deleting it would pull it from under Qt.
    std::unique_ptr<StreamedExchange, void (*)(StreamedExchange*)> exchange(
        new StreamedExchange(request, url, head, std::move(body), limits), [](StreamedExchange* e) {
            e->discard();
            e->deleteLater();
        });
    // `done` is always emitted from the event loop, so it cannot pass
    // before this waits for it.
    auto finished = qCoro(exchange.get(), &StreamedExchange::done);
    exchange->start();
    co_await std::move(finished);
    if (exchange->shortRead) throw *exchange->shortRead;
    if (exchange->error) throw *exchange->error;

    ApiResponse response = std::move(*exchange->response);
    if (request.responseType == ApiResponseType::Json)
        response.data = decodeResponseBody(response.bytes);
    if (response.statusCode >= 200 && response.statusCode < 300) co_return response;
    ApiError error =
        fail(ApiErrorKind::badResponse,
             QStringLiteral("The server answered with status %1").arg(response.statusCode), {});
    error.statusCode = response.statusCode;
    error.responseData = decodeResponseBody(response.bytes);
    throw error;
}

#include "upload_sender.moc"
