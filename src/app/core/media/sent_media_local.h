#pragma once
// Which local file the user just sent as a message's media, for this run
// only, so the sender's own views show that file instead of downloading it.

#include <QHash>
#include <QString>

#include <optional>

class SentMediaLocalRegistry {
public:
    static SentMediaLocalRegistry& instance();

    // Ignored when either is empty; a later call for the same URL wins.
    void registerFile(const QString& url, const QString& localPath);
    // Records the URL's file for the message, when the URL has one.
    void linkMessage(const QString& messageId, const QString& url);
    // The message's file, else the URL's, provided the file still exists.
    std::optional<QString> lookup(const QString& url,
                                  const std::optional<QString>& messageId = std::nullopt) const;
    // Forgets every file: a client started again in this process (tests do)
    // begins without the files of the one before it.
    void clear();

private:
    QHash<QString, QString> m_byUrl;
    QHash<QString, QString> m_byMessage;
};
