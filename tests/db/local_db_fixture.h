/*
 * Gives a LocalDb test its own folder, file and clock, and two ways to watch the database from
 * outside. makeDb builds a LocalDb without opening it, while openDb also runs init() and waits for
 * the result. RawDb goes to the file directly, to check what was stored or to hold a lock against
 * LocalDb. LogCapture replaces the message handler of the whole process, so one capture has to end
 * before the next begins.
 */
#pragma once
// Shared helpers of the LocalDb tests: a database in a temporary folder, a
// fake clock, a second raw connection to the same file, and a capture of the
// log lines.

#include "await_task.h"
#include "core/db/local_db.h"
#include "fake_clock.h"

#include <QCoroTask>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

// Collects every log line while alive.
class LogCapture {
public:
    LogCapture() {
        // Set before the handler goes in, so the first message already has a place to go; the
        // destructor undoes the two steps in reverse.
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    QStringList lines() const { return m_lines; }
    bool contains(const QString& text) const {
        for (const QString& line : m_lines) {
            if (line.contains(text)) {
                return true;
            }
        }
        return false;
    }
    void clear() { m_lines.clear(); }

private:
    // Qt takes a plain function as handler, with no room for an object, so the live capture is
    // found through this static pointer.
    static LogCapture*& current() {
        static LogCapture* instance = nullptr;
        return instance;
    }
    static void handler(QtMsgType, const QMessageLogContext&, const QString& msg) {
        if (current()) {
            current()->m_lines.append(msg);
        }
    }
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

// A plain connection of the test's own on the same file.
class RawDb {
public:
    // Connection names are shared by the whole process, so a random one keeps two RawDb objects
    // apart.
    explicit RawDb(const QString& path)
        : m_name(QStringLiteral("raw_%1").arg(QUuid::createUuid().toString(QUuid::Id128))) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // A locked file fails at once instead of being waited for.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (!db.open()) {
            ADD_FAILURE() << db.lastError().text().toStdString();
        }
    }
    ~RawDb() {
        {
            // The handle has to be gone before removeDatabase, which otherwise warns that the
            // connection is still in use; hence the inner block. The false keeps Qt from opening
            // it again.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    void exec(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant& v : values) {
            q.addBindValue(v);
        }
        if (!q.exec()) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        }
    }
    QVariant scalar(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant& v : values) {
            q.addBindValue(v);
        }
        // A query without a row counts as a failure too, and gives an invalid value.
        if (!q.exec() || !q.next()) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return {};
        }
        return q.value(0);
    }
    QStringList column(const QString& sql) {
        QSqlQuery q(db());
        QStringList out;
        if (!q.exec(sql)) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        }
        while (q.next()) {
            out << q.value(0).toString();
        }
        return out;
    }

private:
    QString m_name;
};

class LocalDbTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString dbPath() const { return m_dir.filePath(QStringLiteral("quillo.db")); }

    std::unique_ptr<LocalDb> makeDb(const QString& path = {}) {
        LocalDbOptions options;
        options.path = path.isEmpty() ? dbPath() : path;
        // Short, so tests that run many calls against a locked file stay quick.
        options.busyTimeoutMs = 50;
        // Only a pointer is handed over, so the database must not outlive the fixture.
        options.clock = &m_clock;
        return std::make_unique<LocalDb>(options);
    }

    // A database already opened.
    std::unique_ptr<LocalDb> openDb() {
        auto db = makeDb();
        EXPECT_TRUE(awaitTask(db->init()));
        return db;
    }

    template <typename T>
    static T wait(QCoro::Task<T>&& task,
                  std::source_location where = std::source_location::current()) {
        return awaitTask(std::move(task), where);
    }

    qint64 nowMs() const { return m_clock.now().toMSecsSinceEpoch(); }

    QTemporaryDir m_dir;
    FakeClock m_clock;
};
