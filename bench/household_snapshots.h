#pragma once
// A large household as the server's snapshots hold it, for the benchmarks that
// sign in without a server: people without pictures (their initials draw at
// once) and conversations newest first with a spread of unread counts.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

inline QString householdUserId(int i) {
    return QStringLiteral("u%1").arg(i);
}

inline QJsonArray householdPeople(int count) {
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        list.append(QJsonObject{
            {"id", householdUserId(i)},
            {"email", QStringLiteral("person%1@quillo.test").arg(i)},
            {"displayName", QStringLiteral("Person %1").arg(i)},
            {"role", i % 2 ? "user" : "admin"},
            {"isBot", false},
            {"avatarUrl", QJsonValue()},
            {"online", i % 3 == 0},
            {"createdAt", "2026-01-01T00:00:00Z"},
        });
    }
    return list;
}

// Every conversation includes the first person, the one the benchmarks sign in as.
inline QJsonArray householdConversations(int count, int people) {
    QJsonArray list;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < count; ++i) {
        const bool group = i % 4 == 0;
        QJsonArray members{householdUserId(0), householdUserId(1 + i % (people - 1))};
        if (group) members.append(householdUserId(2 + i % (people - 2)));
        list.append(QJsonObject{
            {"id", QStringLiteral("c%1").arg(i)},
            {"type", group ? "group" : "direct"},
            {"members", members},
            {"name", group ? QJsonValue(QStringLiteral("Group %1").arg(i)) : QJsonValue()},
            {"avatarUrl", QJsonValue()},
            {"admins", QJsonArray{householdUserId(0)}},
            {"createdBy", householdUserId(0)},
            {"createdAt", "2026-01-01T00:00:00Z"},
            {"lastMessageAt", now.addSecs(-i * 97).toString(Qt::ISODateWithMs)},
            {"lastMessagePreview", QStringLiteral("Message %1").arg(i)},
            {"lastMessageType", "text"},
            {"unreadCount", i % 7 == 0 ? 120 : i % 7},
            {"e2eEnabled", false},
            {"hiddenFromChats", i % 50 == 49},
            {"clearedAt", QJsonValue()},
        });
    }
    return list;
}
