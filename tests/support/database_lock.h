#pragma once
// Another program holding a SQLite file locked for writing (and reading)
// while this object lives, as a second copy of the client or a backup tool
// can.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <gtest/gtest.h>

class DatabaseLock {
public:
    explicit DatabaseLock(const QString& path) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery begin(db);
        EXPECT_TRUE(begin.exec(QStringLiteral("BEGIN EXCLUSIVE")))
            << begin.lastError().text().toStdString();
    }
    ~DatabaseLock() {
        {
            QSqlDatabase db = QSqlDatabase::database(kName, false);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(kName);
    }
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

private:
    static constexpr const char* kName = "held_by_another_program";
};
