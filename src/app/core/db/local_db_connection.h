#pragma once
// The database thread's side of LocalDb: one Qt SQL connection, opened,
// created and upgraded there, and the helpers every operation uses. Only the
// LocalDb sources include this header.

#include "core/db/local_db.h"

#include <QCoroFuture>
#include <QPromise>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>
#include <QVariantMap>

#include <stdexcept>

// A failed statement inside the database thread; never leaves LocalDb.
class LocalDbFailure : public std::runtime_error {
public:
    LocalDbFailure(const QString& text, int sqliteCode = 0)
        : std::runtime_error(text.toStdString()), sqliteCode(sqliteCode) {}
    int sqliteCode;
};

class LocalDbConnection {
public:
    LocalDbConnection(QString path, LocalDbOptions options);
    ~LocalDbConnection();
    LocalDbConnection(const LocalDbConnection&) = delete;
    LocalDbConnection& operator=(const LocalDbConnection&) = delete;

    bool isOpen() const { return m_open; }
    // Opens, creates or upgrades the file; throws LocalDbFailure. A file that is
    // not a database or is damaged (found so now, or by a query of an earlier
    // run) is moved aside and a new one is made with every row that could
    // still be read from it. Damaged copies older than a week are deleted.
    void open();

    // A failed statement; damage found by any query marks the file so that
    // the next open salvages it.
    void noteFailure(const LocalDbFailure& failure);
    static bool isDamage(int sqliteCode);
    // Deletes every damaged copy set aside beside the file.
    void removeDamagedCopies() { removeDamagedCopiesOlderThan(-1); }

    // Prepares sql, binds the values in order and runs it; throws on failure.
    QSqlQuery run(const QString& sql, const QVariantList& values = {});
    QSqlQuery prepare(const QString& sql);
    static void exec(QSqlQuery& query);
    // The next row: false at the end; throws when reading fails, so a damaged
    // page is never taken for the end of the rows.
    static bool next(QSqlQuery& query);

    // Runs fn inside BEGIN IMMEDIATE ... COMMIT; rolls back and rethrows when
    // fn or the commit fails.
    template <typename F>
    void transaction(F&& fn) {
        run(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            fn();
            run(QStringLiteral("COMMIT"));
        } catch (...) {
            rollbackQuietly();
            throw;
        }
    }

    const LocalDbOptions& options() const { return m_options; }

    // True the first time `what` is reported on this connection, so a damaged
    // row read at every flush is logged once.
    bool reportOnce(const QString& what) {
        if (m_reported.contains(what)) return false;
        m_reported.insert(what);
        return true;
    }

    static QVariantMap rowMap(const QSqlQuery& query);
    static QVariant nullableText(const std::optional<QString>& text);
    static std::optional<QString> optionalText(const QVariant& value);

private:
    void openOnce();
    void openFile();
    void migrate();
    void closeConnection();
    QString moveAside();
    QString markerPath() const { return m_path + QStringLiteral("-salvage"); }
    void salvage(const QString& reason);
    // Copies every readable row of the file at `from` into the open new file
    // and gives the rows kept per table, in the order they were copied.
    QList<QPair<QString, int>> copyReadableRows(const QString& from);
    void removeDamagedCopiesOlderThan(qint64 ageMs);
    void rollbackQuietly();
    QSqlDatabase database() const;

    QString m_path;
    LocalDbOptions m_options;
    QString m_connectionName;
    bool m_open = false;
    QSet<QString> m_reported;
};

void logLocalDbFailure(const char* operation, const QString& error);

// The table of each queued message's anchor (OutboxAnchor), made when needed.
void ensureOutboxAnchors(LocalDbConnection& db);

template <typename T>
QCoro::Task<T> awaitLocalDb(QFuture<T> future) {
    co_return co_await future;
}

template <typename T>
QFuture<T> LocalDb::submit(const char* operation, Report report, T empty,
                           std::function<T(LocalDbConnection&)> work) {
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    LocalDbConnection* connection = m_connection.get();
    post([promise, connection, operation, report, empty, work]() {
        T result = empty;
        if (connection->isOpen()) {
            try {
                result = work(*connection);
            } catch (const LocalDbFailure& e) {
                result = empty;
                connection->noteFailure(e);
                if (report == Report::Logged) {
                    logLocalDbFailure(operation, QString::fromUtf8(e.what()));
                }
            } catch (const std::exception& e) {
                result = empty;
                if (report == Report::Logged) {
                    logLocalDbFailure(operation, QString::fromUtf8(e.what()));
                }
            } catch (...) {
                result = empty;
                if (report == Report::Logged) {
                    logLocalDbFailure(operation, QStringLiteral("unknown error"));
                }
            }
        }
        promise->addResult(std::move(result));
        promise->finish();
    });
    return future;
}
