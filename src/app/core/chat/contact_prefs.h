#pragma once
// Per-contact settings that stay on this device and never reach the server:
// a nickname, a locally chosen avatar picture, and the messages whose media
// the user hid in a conversation. `ContactPrefs` is stateless; every call
// reads or writes the preferences store. The nickname entries below are what
// screens watch.
#include "core/base/providers.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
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

// One contact's nickname as the screens show it: read when first held, and
// read again only through `saveContactNickname`, so every screen that holds
// the entry (chat list, chat header, people list, contact page) follows a
// change at once.
class ContactNicknameNotifier : public StateNotifier<std::optional<QString>> {
public:
    ContactNicknameNotifier(ProviderContainer& container, QString userId);
    // Reads the stored nickname again; holders hear only a real change.
    void reload();

private:
    ProviderContainer& m_container;
    QString m_userId;
};

extern const Family<ContactNicknameNotifier, QString> contactNicknameProvider;

// Stores the nickname (blanks remove it) and reloads the contact's entry.
void saveContactNickname(ProviderContainer& container, const QString& userId,
                         const std::optional<QString>& nickname);

// The nickname entries a list screen holds: `nickname(id)` holds the entry
// of that id from then on, `releaseUnused()` lets go of those not asked for
// since the last release. A change of any held entry calls `onChange`.
class ContactNicknameHolds {
public:
    ContactNicknameHolds(ProviderContainer& container, QObject* context,
                         std::function<void()> onChange);
    ~ContactNicknameHolds();
    ContactNicknameHolds(const ContactNicknameHolds&) = delete;
    ContactNicknameHolds& operator=(const ContactNicknameHolds&) = delete;

    std::optional<QString> nickname(const QString& userId);
    void releaseUnused();

private:
    struct Hold {
        FamilyRef<ContactNicknameNotifier> ref;
        QMetaObject::Connection connection;
        bool used = true;
    };
    ProviderContainer& m_container;
    QObject* m_context;
    std::function<void()> m_onChange;
    QHash<QString, Hold> m_holds;
};
