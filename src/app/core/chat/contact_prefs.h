#pragma once
// Per-contact settings that stay on this device and never reach the server:
// a nickname, a locally chosen avatar picture, and the messages whose media
// the user hid in a conversation. Stateless; every call reads or writes the
// preferences store.
#include "core/base/providers.h"

#include <QSet>
#include <QString>

#include <optional>
#include <stdexcept>

// The avatar could not be stored: an unusable user id or a failed copy.
class ContactAvatarError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ContactPrefs {
public:
    // "contact_avatars" in the application-support folder, unless replaced.
    explicit ContactPrefs(QString avatarFolder = {});

    std::optional<QString> nickname(const QString& userId) const;
    // Stores the trimmed name; nothing or blanks remove the nickname.
    void setNickname(const QString& userId, const std::optional<QString>& nickname) const;

    std::optional<QString> localAvatarPath(const QString& userId) const;
    // Copies the picture to "<folder>/<user id>.<extension>" (replacing a file
    // of that name), stores and returns the new path. The extension comes from
    // the source file's name ("jpg" when it has none). Throws
    // ContactAvatarError for a user id that is not a plain name or when the
    // copy fails.
    QString saveLocalAvatar(const QString& userId, const QString& sourcePath) const;

    // A corrupt stored value reads as an empty set.
    QSet<QString> hiddenMessageIds(const QString& conversationId) const;
    void hideMessage(const QString& conversationId, const QString& messageId) const;
    void unhideAllMedia(const QString& conversationId) const;

    QString avatarFolder() const { return m_avatarFolder; }
    static QString defaultAvatarFolder();

private:
    QString m_avatarFolder;
};

extern const Provider<ContactPrefs> contactPrefsProvider;
