#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

class QNetworkAccessManager;
class QProcess;

// Runs the local dev server (devserver/server.js) as a child process on free
// loopback ports, in test mode, and talks to it synchronously for set-up and
// assertions. The synchronous helpers spin a local event loop.
class DevServer {
public:
    // One HTTP answer as seen by a test helper.
    struct Response {
        int status = 0;   // 0 when no answer arrived (connection error, timeout)
        QByteArray body;  // raw body
        QJsonValue json{QJsonValue::Undefined};  // parsed body, undefined when it is not JSON
        QString networkError;  // Qt's error text when the request failed below HTTP

        QJsonObject object() const { return json.toObject(); }
        QString error() const { return json.toObject().value(QStringLiteral("error")).toString(); }
    };

    DevServer();
    ~DevServer();
    // The test program's one server, started on first use: a start costs
    // about a second of CPU, so the fixtures of a program share it and reset
    // it before each test instead of starting their own. It ends with the
    // program's tests (releaseShared, from the test main).
    static DevServer& shared();
    static void releaseShared();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Starts the server and waits (a minute at most) for its ready line.
    bool start();
    // Kills the server and waits for it to end.
    void stop();
    // Stops and starts again on the same two ports.
    bool restart();
    bool isRunning() const;
    // From the next start or restart on, the server keeps conversations and
    // messages across restart() (--keep-data), so a test can count what a
    // killed server held. start() and the first restart after switching it
    // on begin from the seed.
    void keepChatData(bool keep);
    bool keepsChatData() const { return m_keepChatData; }

    QUrl baseUrl() const;     // "http://127.0.0.1:<port>"
    QUrl origin2Url() const;  // "http://127.0.0.1:<origin2Port>"
    int port() const { return m_port; }
    // The server process's id (0 when it is not running).
    qint64 processId() const;
    int origin2Port() const { return m_origin2Port; }
    // The server's own output when start() failed, for the failure message.
    QString startError() const { return m_startError; }

    // POST /api/test/<action> with the JSON body; returns the JSON answer
    // (an empty object when there is none).
    QJsonObject control(const QString& action, const QJsonObject& body = {});
    // GET <path> and return the JSON answer, whatever its status.
    QJsonObject get(const QString& path);

    // A request with an optional bearer token; body is sent as JSON when not null.
    Response request(const QByteArray& method, const QString& path,
                     const QJsonValue& body = QJsonValue(QJsonValue::Null),
                     const QString& bearer = {});
    // The same against any URL (the second origin, for instance).
    Response requestUrl(const QByteArray& method, const QUrl& url,
                        const QJsonValue& body = QJsonValue(QJsonValue::Null),
                        const QString& bearer = {});

    // Signs in through POST /api/auth/login; the answer holds user,
    // accessToken, refreshToken and sessionId (or error).
    Response signIn(const QString& email, const QString& password = QStringLiteral("quillo-demo"));
    // Opens (or finds) the direct chat of the user signed in as `email` with `userId`; its id.
    QString openDirectChat(const QString& email, const QString& userId);

    // Shortcuts for the logs of the test controls.
    QJsonArray requests();
    QJsonArray socketEvents();
    QJsonArray origin2Requests();

    // Node loads express and socket.io and hashes the demo password before
    // it reports ready: about a second of CPU, which takes more than ten on a
    // machine busy with parallel builds and tests. A server that starts
    // sooner is used sooner; one that dies ends the wait at once.
    static constexpr int kStartTimeoutMs = 60000;
    static constexpr int kRequestTimeoutMs = 15000;

private:
    bool launch(int port, int origin2Port);

    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QNetworkAccessManager> m_network;
    // Tokens and device sessions survive restart() (not start()), as they
    // would across a real server's restart.
    QTemporaryDir m_sessionsDir;
    int m_port = 0;
    int m_origin2Port = 0;
    bool m_keepChatData = false;
    QString m_startError;
};

// Base for tests that need the dev server: the program's shared server, reset
// to the seeded demo household before each test.
class DevServerTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void SetUp() override;

    static DevServer& server();
};

// The demo household the server is seeded with.
namespace demo {
inline constexpr const char* kPassword = "quillo-demo";
inline constexpr const char* kAdminEmail = "anna@quillo.test";
inline constexpr const char* kAdminId = "u-anna";
inline constexpr const char* kBenceEmail = "bence@quillo.test";
inline constexpr const char* kBenceId = "u-bence";
inline constexpr const char* kCsillaEmail = "csilla@quillo.test";
inline constexpr const char* kCsillaId = "u-csilla";
inline constexpr const char* kBotId = "u-nivora";
inline constexpr const char* kDirectConversationId = "c-anna-bence";
inline constexpr const char* kGroupConversationId = "c-family";
}  // namespace demo
