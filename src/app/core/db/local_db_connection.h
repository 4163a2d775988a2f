#pragma once
// The database thread's side of LocalDb: one Qt SQL connection, opened,
// created and upgraded there, and the helpers every operation uses. Only the
// LocalDb sources include this header.

#include "core/db/local_db.h"

#include <QCoroFuture>
#include <QPromise>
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
    // not a database or is damaged is moved aside and a new one is made.
    void open();

    // Prepares sql, binds the values in order and runs it; throws on failure.
    QSqlQuery run(const QString& sql, const QVariantList& values = {});
    QSqlQuery prepare(const QString& sql);
    static void exec(QSqlQuery& query);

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

    static QVariantMap rowMap(const QSqlQuery& query);
    static QVariant nullableText(const std::optional<QString>& text);
    static std::optional<QString> optionalText(const QVariant& value);

private:
    void openOnce();
    void migrate();
    void closeConnection();
    QString moveAside();
    void rollbackQuietly();
    QSqlDatabase database() const;

    QString m_path;
    LocalDbOptions m_options;
    QString m_connectionName;
    bool m_open = false;
};

void logLocalDbFailure(const char* operation, const QString& error);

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
