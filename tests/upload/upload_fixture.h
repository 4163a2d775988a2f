#pragma once
// Shared pieces of the upload tests: files of known content, their SHA-256,
// a signed-in client against the dev server, and tiny generated video clips.

#include "core/base/clock.h"
#include "core/net/api_client.h"
#include "dev_server.h"
#include "services/upload/upload_video_prepare.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace upload_test {

// A clock whose timers fire on the next turn of the event loop, whatever
// their interval; it remembers the intervals asked for, so retry waits can be
// checked without spending them.
class InstantClock final : public Clock {
public:
    qint64 monotonicMs() const override { return m_elapsedMs; }
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    std::unique_ptr<AppTimer> createTimer(QObject* parent = nullptr) override {
        return std::make_unique<Timer>(this, parent);
    }
    QList<int> waits;

private:
    class Timer final : public AppTimer {
    public:
        Timer(InstantClock* clock, QObject* parent) : AppTimer(parent), m_clock(clock) {
            m_timer.setSingleShot(true);
            QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
                m_clock->m_elapsedMs += m_interval;
                emit timeout();
            });
        }
        void start(int intervalMs) override {
            m_interval = intervalMs;
            m_clock->waits.append(intervalMs);
            m_timer.start(0);
        }
        void stop() override { m_timer.stop(); }
        bool isActive() const override { return m_timer.isActive(); }
        int interval() const override { return m_interval; }

    private:
        InstantClock* m_clock;
        QTimer m_timer;
        int m_interval = 0;
    };
    qint64 m_elapsedMs = 0;
};

// Runs a task in the background, keeping its outcome for the test to read.
template <class T>
struct Background {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};
template <class T>
QCoro::Task<void> runInBackground(QCoro::Task<T> task, Background<T>* out) {
    try {
        T value = co_await std::move(task);
        out->value = std::move(value);
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}

// A file of `size` pseudo-random bytes (the seed makes each file differ).
inline QString writeFile(const QString& path, qint64 size, quint32 seed = 17) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    QRandomGenerator random(seed);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 left = size; left > 0;) {
        random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        const qint64 n = std::min<qint64>(left, block.size());
        file.write(block.constData(), n);
        left -= n;
    }
    return path;
}

inline QString sha256Of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

// Generates a clip with ffmpeg's test source; empty text on failure.
inline QString makeClip(const QString& path, int width, int height, double seconds, int fps = 10) {
    QProcess ffmpeg;
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner",
                  "-loglevel",
                  "error",
                  "-y",
                  "-f",
                  "lavfi",
                  "-i",
                  QStringLiteral("testsrc=size=%1x%2:rate=%3").arg(width).arg(height).arg(fps),
                  "-f",
                  "lavfi",
                  "-i",
                  "sine=frequency=440:sample_rate=22050",
                  "-t",
                  QString::number(seconds),
                  "-c:v",
                  "mpeg4",
                  "-q:v",
                  "8",
                  "-c:a",
                  "libopus",
                  "-shortest",
                  "file:" + path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return {};
    return path;
}

// The uploads and open sessions the dev server holds.
inline QJsonObject serverUploads(DevServer& server) {
    return server.control(QStringLiteral("uploads"));
}

inline QJsonObject uploadNamed(DevServer& server, const QString& name) {
    for (const auto& u : serverUploads(server).value("uploads").toArray())
        if (u.toObject().value("name").toString() == name) return u.toObject();
    return {};
}

inline qint64 sessionReceived(DevServer& server) {
    const QJsonArray sessions = serverUploads(server).value("sessions").toArray();
    return sessions.isEmpty() ? -1
                              : qint64(sessions.at(0).toObject().value("receivedBytes").toDouble());
}

// The "start" of every chunk PUT the server has logged.
inline QList<qint64> chunkStarts(DevServer& server) {
    QList<qint64> starts;
    for (const auto& r : server.requests()) {
        const QJsonObject entry = r.toObject();
        if (entry.value("method").toString() != "PUT" ||
            !entry.value("path").toString().startsWith("/api/media/upload-sessions/"))
            continue;
        const QUrlQuery query(entry.value("query").toString());
        starts.append(query.queryItemValue("start").toLongLong());
    }
    return starts;
}

inline int countRequests(DevServer& server, const QByteArray& method, const QString& path) {
    int count = 0;
    for (const auto& r : server.requests()) {
        const QJsonObject entry = r.toObject();
        count +=
            entry.value("method").toString() == method && entry.value("path").toString() == path;
    }
    return count;
}

// A client signed in as the demo administrator.
class SignedInUploadTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        setUploadTempFolder(dir.filePath(QStringLiteral("tmp")));
        client = std::make_unique<ApiClient>(server().baseUrl().toString());
        const auto answer = server().signIn(demo::kAdminEmail).object();
        accessToken = answer.value("accessToken").toString();
        client->configure(accessToken, answer.value("refreshToken").toString());
    }
    void TearDown() override { setUploadTempFolder({}); }

    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    std::unique_ptr<ApiClient> client;
    QString accessToken;
};

}  // namespace upload_test
