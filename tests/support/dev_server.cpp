/*
 * Runs the dev server script under Node as a child process and talks HTTP to it while the calling
 * thread waits in a local event loop. A start picks two ports, spawns the process and waits for a
 * ready line on its stdout, whose JSON gives the ports that the URLs are built from, so requests
 * need a successful start first. The request helpers all end in one blocking call that turns
 * whatever happened into a status, a body and parsed JSON. The test fixture keeps one server
 * process for the whole program and resets its data over HTTP before each test.
 */
#include "dev_server.h"

#include "build_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>

namespace {

// The trailing space belongs to the marker: what follows it, up to the newline, is parsed as JSON.
const QByteArray kReadyMarker = "QUILLO_DEVSERVER_READY ";

// The environment variable wins and is not checked here. When nothing is found, the bare name is
// returned, so the failure surfaces in launch() with a message in m_startError.
QString nodeProgram() {
    const QString fromEnv = qEnvironmentVariable("QUILLO_NODE");
    if (!fromEnv.isEmpty()) return fromEnv;
    for (const char* name : {"node", "nodejs"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) return found;
    }
    return QStringLiteral("node");
}

QString serverScript() {
    return quilloSourceDir() + QStringLiteral("/devserver/server.js");
}

// Ports for the servers to listen on: the half below the first port the
// system gives outgoing connections.
std::pair<int, int> listeningPortRange() {
    int first = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        bool ok = false;
        // The file holds two numbers separated by white space; simplified() turns a tab into a
        // space so that split finds the first one.
        const int read = range.readAll().simplified().split(' ').value(0).toInt(&ok);
        // The floor of 2048 keeps the lower half at 1024 or above, clear of the privileged ports.
        // An unreadable or smaller value leaves the default.
        if (ok && read >= 2048) first = read;
    }
    // The pair is the lowest port and the number of ports, not a first and a last: 32768 gives
    // {16384, 16384}, that is ports 16384 to 32767.
    return {first / 2, first - first / 2};
}

}  // namespace

DevServer::DevServer() = default;

DevServer::~DevServer() {
    // The process must be gone before its folders are deleted; m_sessionsDir itself is removed
    // only after this body, so the link can still be read below.
    stop();
    // The server may keep its uploads in a memory folder reached through this
    // link; removing our temporary folder would take only the link.
    const QFileInfo uploads(m_sessionsDir.filePath(QStringLiteral("uploads")));
    if (uploads.isSymLink() && uploads.symLinkTarget().startsWith(QLatin1Char('/')))
        QDir(uploads.symLinkTarget()).removeRecursively();
}

bool DevServer::start() {
    // Removing the sessions and the chat data is what sets start() apart from restart(), which
    // goes straight to launch() and finds both still there.
    QFile::remove(m_sessionsDir.filePath(QStringLiteral("sessions.json")));
    QDir(m_sessionsDir.filePath(QStringLiteral("chat"))).removeRecursively();
    // restart() listens on the same ports again. A port the system hands out
    // to outgoing connections (any process's) may be taken meanwhile, so the
    // ports come from below that range; one that another server holds makes
    // the start fail, and another pair is tried.
    const auto [low, span] = listeningPortRange();
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int port = low + int(QRandomGenerator::global()->bounded(span));
        // The second port lies 1 to span - 1 places after the first, wrapping round, so the two
        // never match. With low and span both 16384, port 32767 and a random 0 give (16383 + 1) %
        // 16384 = 0, hence port 16384.
        const int origin2Port =
            low + (port - low + 1 + int(QRandomGenerator::global()->bounded(span - 1))) % span;
        if (launch(port, origin2Port)) return true;
    }
    return false;
}

bool DevServer::restart() {
    const int port = m_port;
    const int origin2Port = m_origin2Port;
    stop();
    return launch(port, origin2Port);
}

void DevServer::keepChatData(bool keep) {
    // Only the switch from off to on clears the folder; repeating true keeps what has been stored.
    // A running server notices nothing, as launch() alone reads the flag.
    if (keep && !m_keepChatData)
        QDir(m_sessionsDir.filePath(QStringLiteral("chat"))).removeRecursively();
    m_keepChatData = keep;
}

bool DevServer::isRunning() const {
    // m_port keeps its last value after stop(), so the process state has to be checked as well.
    return m_process && m_process->state() == QProcess::Running && m_port > 0;
}

// On success the process runs and both ports come from its ready line. On failure no process is
// left and m_startError says why; a retry overwrites that text.
bool DevServer::launch(int port, int origin2Port) {
    stop();
    m_startError.clear();
    m_process = std::make_unique<QProcess>();
    // The server's log lines go straight to the test's stderr; only the ready
    // line comes through stdout, so no pipe fills up while a test is busy.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setProgram(nodeProgram());
    QStringList arguments{serverScript(),
                          QStringLiteral("--port"),
                          QString::number(port),
                          QStringLiteral("--origin2-port"),
                          QString::number(origin2Port),
                          QStringLiteral("--test-mode"),
                          QStringLiteral("--exit-with-stdin"),
                          QStringLiteral("--keep-sessions"),
                          m_sessionsDir.filePath(QStringLiteral("sessions.json"))};
    if (m_keepChatData)
        arguments << QStringLiteral("--keep-data")
                  << m_sessionsDir.filePath(QStringLiteral("chat"));
    m_process->setArguments(arguments);
    m_process->start();
    // This only shows that the Node process exists; the server accepts requests later, once the
    // ready line has come.
    if (!m_process->waitForStarted(kStartTimeoutMs)) {
        m_startError = QStringLiteral("could not start %1: %2")
                           .arg(m_process->program(), m_process->errorString());
        m_process.reset();
        return false;
    }

    QByteArray output;
    bool ready = false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A server that exits early, for instance because a port is taken, ends the wait at once with
    // ready still false.
    QObject::connect(m_process.get(), &QProcess::finished, &loop, &QEventLoop::quit);
    // The loop is the context object, so this connection ends with it and the references to local
    // variables cannot be used after launch() returns.
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, &loop, [&] {
        output += m_process->readAllStandardOutput();
        const qsizetype at = output.indexOf(kReadyMarker);
        if (at < 0) return;
        const qsizetype end = output.indexOf('\n', at);
        // Output arrives in arbitrary pieces. Without a newline the JSON may be cut off, as in a
        // port read as 20 instead of 20001, so wait for more.
        if (end < 0) return;
        const QJsonObject info = QJsonDocument::fromJson(output.mid(at + kReadyMarker.size(),
                                                                    end - at - kReadyMarker.size()))
                                     .object();
        m_port = info.value(QStringLiteral("port")).toInt();
        m_origin2Port = info.value(QStringLiteral("origin2Port")).toInt();
        // Malformed JSON or a missing field reads as 0 and counts as not ready.
        ready = m_port > 0 && m_origin2Port > 0;
        loop.quit();
    });
    deadline.start(kStartTimeoutMs);
    loop.exec();

    if (!ready) {
        m_startError = QStringLiteral("dev server did not report ready within %1 ms; output: %2")
                           .arg(kStartTimeoutMs)
                           .arg(QString::fromUtf8(output));
        stop();
        return false;
    }
    // Anything the server prints later is read and dropped.
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, m_process.get(),
                     [p = m_process.get()] { p->readAllStandardOutput(); });
    return true;
}

void DevServer::stop() {
    if (m_process) {
        // Disconnecting first keeps the kill from running handlers attached to the old process.
        m_process->disconnect();
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
        m_process.reset();
    }
    // Kept-alive connections to the old process must not be reused.
    if (m_network) m_network->clearConnectionCache();
}

qint64 DevServer::processId() const {
    return isRunning() ? m_process->processId() : 0;
}

QUrl DevServer::baseUrl() const {
    // The port outlives stop(), so the URL stays valid for a client across a restart().
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QUrl DevServer::origin2Url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_origin2Port));
}

DevServer::Response DevServer::request(const QByteArray& method, const QString& path,
                                       const QJsonValue& body, const QString& bearer) {
    // The path is appended as text, so it needs its leading slash and may carry a query.
    return requestUrl(method, QUrl(baseUrl().toString() + path), body, bearer);
}

DevServer::Response DevServer::requestUrl(const QByteArray& method, const QUrl& url,
                                          const QJsonValue& body, const QString& bearer) {
    if (!m_network) {
        m_network = std::make_unique<QNetworkAccessManager>();
        m_network->setProxy(QNetworkProxy::NoProxy);
    }
    QNetworkRequest req(url);
    // A server that stops answering makes the reply finish with an error, so the loop below cannot
    // wait forever.
    req.setTransferTimeout(kRequestTimeoutMs);
    if (!bearer.isEmpty()) req.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    QByteArray data;
    if (!body.isNull() && !body.isUndefined()) {
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        // Bodies are objects or arrays; any other value would be sent as an empty array.
        data = body.isObject() ? QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact)
                               : QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    }
    QNetworkReply* reply = m_network->sendCustomRequest(req, method, data);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would not emit the signal again, and the loop would never
    // quit.
    if (!reply->isFinished()) loop.exec();

    Response out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    // Qt also reports HTTP statuses such as 401 as errors. Those have a status, so networkError is
    // left for requests that got no answer.
    if (reply->error() != QNetworkReply::NoError && out.status == 0)
        out.networkError = reply->errorString();
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(out.body, &parseError);
    // An empty or non-JSON body leaves json undefined, and object() then gives an empty object.
    if (parseError.error == QJsonParseError::NoError) {
        out.json = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    }
    reply->deleteLater();
    return out;
}

// The status is dropped: an unreachable server and an answer without JSON both come back as an
// empty object, so the log shortcuts then return empty arrays.
QJsonObject DevServer::control(const QString& action, const QJsonObject& body) {
    return request("POST", QStringLiteral("/api/test/") + action, body).object();
}

QJsonObject DevServer::get(const QString& path) {
    return request("GET", path).object();
}

DevServer::Response DevServer::signIn(const QString& email, const QString& password) {
    return request("POST", QStringLiteral("/api/auth/login"),
                   QJsonObject{{QStringLiteral("email"), email},
                               {QStringLiteral("password"), password},
                               {QStringLiteral("platform"), QStringLiteral("linux")},
                               {QStringLiteral("deviceLabel"), QStringLiteral("test machine")},
                               {QStringLiteral("clientLabel"), QStringLiteral("Quillo tests")}});
}

QString DevServer::openDirectChat(const QString& email, const QString& userId) {
    // A failed sign-in gives an empty token, the next request goes out without an Authorization
    // header, and a refusal shows up as an empty id.
    const QString token = signIn(email).json[QStringLiteral("accessToken")].toString();
    const Response answer = request("POST", QStringLiteral("/api/conversations/direct"),
                                    QJsonObject{{QStringLiteral("userId"), userId}}, token);
    return answer.json[QStringLiteral("conversation")][QStringLiteral("id")].toString();
}

QJsonArray DevServer::requests() {
    return control(QStringLiteral("requests")).value(QStringLiteral("requests")).toArray();
}

QJsonArray DevServer::socketEvents() {
    return control(QStringLiteral("socket-events")).value(QStringLiteral("events")).toArray();
}

QJsonArray DevServer::origin2Requests() {
    return get(QStringLiteral("/api/test/origin2-requests"))
        .value(QStringLiteral("requests"))
        .toArray();
}

// ---- the shared server ----

namespace {
std::unique_ptr<DevServer>& sharedServer() {
    static std::unique_ptr<DevServer> server;
    return server;
}
}  // namespace

DevServer& DevServer::shared() {
    auto& server = sharedServer();
    if (!server) server = std::make_unique<DevServer>();
    // The result of start() is not returned, so callers check isRunning(). A server that a test
    // stopped comes back on newly chosen ports with no sessions.
    if (!server->isRunning()) server->start();
    return *server;
}

void DevServer::releaseShared() {
    sharedServer().reset();
}

// ---- DevServerTest ----

void DevServerTest::SetUpTestSuite() {
    DevServer::shared();
}

void DevServerTest::TearDownTestSuite() {
    // A suite that kept the chat data across restarts hands the next one a
    // server that starts from the seed.
    DevServer& s = DevServer::shared();
    if (s.keepsChatData()) {
        s.keepChatData(false);
        // Clearing the flag does not touch the running process; the restart launches it without
        // the keep-data arguments.
        s.restart();
    }
}

DevServer& DevServerTest::server() {
    // As it is: a test that stopped the server sees it stopped.
    auto& server = sharedServer();
    if (!server) server = std::make_unique<DevServer>();
    return *server;
}

void DevServerTest::SetUp() {
    // A test may have stopped or killed the server; the next one gets a fresh one.
    DevServer& s = DevServer::shared();
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a missing
    // server.
    ASSERT_TRUE(s.isRunning()) << s.startError().toStdString();
    const QJsonObject answer = s.control(QStringLiteral("reset"));
    ASSERT_TRUE(answer.value(QStringLiteral("ok")).toBool()) << "reset failed";
}
