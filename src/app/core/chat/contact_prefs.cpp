/*
 * Keeps contact settings in the preferences store under keys built from a prefix and an id, and
 * lets screens follow nickname changes. ContactPrefs does the reading and writing and caches none
 * of it. saveContactNickname() writes first and then reloads the contact's
 * ContactNicknameNotifier, whose change signal reaches the screens, for lists by way of
 * ContactNicknameHolds. Calling setNickname() directly stores the name but leaves the entries
 * already held unchanged.
 */
#include "core/chat/contact_prefs.h"

#include "core/base/prefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// The three prefixes keep the settings apart in one store. Nickname and avatar go by user id,
// hidden media by conversation id; with another prefix, values already stored would no longer be
// found.
QString nickKey(const QString& id) {
    return QStringLiteral("contact_nick_") + id;
}
QString avatarKey(const QString& id) {
    return QStringLiteral("contact_avatar_") + id;
}
QString hiddenKey(const QString& id) {
    return QStringLiteral("hidden_media_") + id;
}

// The user id becomes a file name: only a plain name may, never a path.
bool isSafeFileStem(const QString& id) {
    // One letter or digit, then up to 127 letters, digits, underscores or hyphens. An empty id,
    // "../x" and "a/b" fail.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_-]{0,127}$"));
    return plain.match(id).hasMatch();
}

// The text after the last dot of the file name; a dot in a folder name
// ("/home/a.b/photo") is not an extension.
QString extensionOf(const QString& sourcePath) {
    const QString name = QFileInfo(sourcePath).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // "photo" and "photo." both give "jpg", and "a.tar.gz" gives "gz". An ending with other
    // characters or more than ten of them falls back to "jpg" too.
    if (dot < 0 || dot == name.size() - 1) return QStringLiteral("jpg");
    const QString ext = name.mid(dot + 1);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    return plain.match(ext).hasMatch() ? ext : QStringLiteral("jpg");
}

}  // namespace

ContactPrefs::ContactPrefs(QString avatarFolder)
    : m_avatarFolder(avatarFolder.isEmpty() ? defaultAvatarFolder() : std::move(avatarFolder)) {}

QString ContactPrefs::defaultAvatarFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("contact_avatars"));
}

std::optional<QString> ContactPrefs::nickname(const QString& userId) const {
    return Prefs::instance().string(nickKey(userId));
}

void ContactPrefs::setNickname(const QString& userId,
                               const std::optional<QString>& nickname) const {
    // No nickname and a blank one both become an empty string and so remove the key, while "  Ann
    // " is stored as "Ann".
    const QString trimmed = nickname ? nickname->trimmed() : QString();
    if (trimmed.isEmpty())
        Prefs::instance().remove(nickKey(userId));
    else
        Prefs::instance().setString(nickKey(userId), trimmed);
}

std::optional<QString> ContactPrefs::localAvatarPath(const QString& userId) const {
    return Prefs::instance().string(avatarKey(userId));
}

QString ContactPrefs::saveLocalAvatar(const QString& userId, const QString& sourcePath) const {
    if (!isSafeFileStem(userId))
        throw ContactAvatarError("Cannot store an avatar for this user id");
    if (!QDir().mkpath(m_avatarFolder)) throw ContactAvatarError("Cannot create the avatar folder");
    const QString target = QDir(m_avatarFolder).filePath(userId + u'.' + extensionOf(sourcePath));
    // When the chosen file already is the stored one there is nothing to copy, and only the path
    // is written.
    if (QFileInfo(sourcePath).absoluteFilePath() != QFileInfo(target).absoluteFilePath()) {
        const QString partial = target + QStringLiteral(".part");
        // QFile::copy() does not overwrite, so a partial file left from an earlier try would make
        // this copy fail.
        QFile::remove(partial);
        if (!QFile::copy(sourcePath, partial)) throw ContactAvatarError("Cannot copy the picture");
        // QFile::rename() does not overwrite a file either, so the old picture has to go first. By
        // now the new one is copied in full, and a failed copy has left the old picture in place.
        QFile::remove(target);
        if (!QFile::rename(partial, target)) {
            QFile::remove(partial);
            throw ContactAvatarError("Cannot store the picture");
        }
    }
    // Written last, so that the preference does not name a picture whose copy failed.
    Prefs::instance().setString(avatarKey(userId), target);
    return target;
}

QSet<QString> ContactPrefs::hiddenMessageIds(const QString& conversationId) const {
    const std::optional<QString> raw = Prefs::instance().string(hiddenKey(conversationId));
    QSet<QString> ids;
    if (!raw) return ids;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(raw->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return ids;
    for (const QJsonValue& v : doc.array()) {
        if (v.isString())
            ids.insert(v.toString());
        else if (v.isDouble())
            ids.insert(QString::number(v.toDouble()));
        else
            ids.insert(
                QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact))
                    .mid(1)
                    .chopped(1));
    }
    return ids;
}

// Rewrites the whole set with the id added; an id already there changes nothing. Sorting gives the
// same text for the same ids, since a QSet has no fixed order. If the stored value was unreadable,
// it is replaced by a set of this one id.
void ContactPrefs::hideMessage(const QString& conversationId, const QString& messageId) const {
    QSet<QString> ids = hiddenMessageIds(conversationId);
    ids.insert(messageId);
    QStringList sorted(ids.begin(), ids.end());
    sorted.sort();
    Prefs::instance().setString(
        hiddenKey(conversationId),
        QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(sorted)).toJson(QJsonDocument::Compact)));
}

void ContactPrefs::unhideAllMedia(const QString& conversationId) const {
    Prefs::instance().remove(hiddenKey(conversationId));
}

const Provider<ContactPrefs> contactPrefsProvider{
    [](ProviderContainer&) { return std::make_unique<ContactPrefs>(); }};

// The base class is initialised first, so userId is still intact when the nickname is read and is
// moved into the member afterwards.
ContactNicknameNotifier::ContactNicknameNotifier(ProviderContainer& container, QString userId)
    : StateNotifier<std::optional<QString>>(container.read(contactPrefsProvider).nickname(userId))
    , m_container(container)
    , m_userId(std::move(userId)) {}

void ContactNicknameNotifier::reload() {
    std::optional<QString> next = m_container.read(contactPrefsProvider).nickname(m_userId);
    if (next != state()) setState(std::move(next));
}

const Family<ContactNicknameNotifier, QString> contactNicknameProvider{
    [](ProviderContainer& c, const QString& userId) {
        return std::make_unique<ContactNicknameNotifier>(c, userId);
    }};

void saveContactNickname(ProviderContainer& container, const QString& userId,
                         const std::optional<QString>& nickname) {
    container.read(contactPrefsProvider).setNickname(userId, nickname);
    // Only an existing entry needs the reload, because one created later reads the store in its
    // constructor.
    if (auto entry = container.peek(contactNicknameProvider, userId)) entry->reload();
}

ContactNicknameHolds::ContactNicknameHolds(ProviderContainer& container, QObject* context,
                                           std::function<void()> onChange)
    : m_container(container), m_context(context), m_onChange(std::move(onChange)) {}

// The connections belong to m_context, which may live longer than this object, but their lambda
// uses this. Without the disconnect a later change would call into a destroyed object.
ContactNicknameHolds::~ContactNicknameHolds() {
    for (const Hold& hold : std::as_const(m_holds)) QObject::disconnect(hold.connection);
}

std::optional<QString> ContactNicknameHolds::nickname(const QString& userId) {
    auto it = m_holds.find(userId);
    if (it == m_holds.end()) {
        Hold hold;
        hold.ref = m_container.acquire(contactNicknameProvider, userId);
        hold.connection = QObject::connect(hold.ref.get(), &NotifierBase::changed, m_context,
                                           [this] { m_onChange(); });
        it = m_holds.insert(userId, std::move(hold));
    }
    it->used = true;
    return it->ref->state();
}

// Call it after a full pass of nickname() over the rows. If a pass asks for a and b, the release
// keeps both and clears their marks; if the next pass asks just for a, the release after it drops
// b.
void ContactNicknameHolds::releaseUnused() {
    for (auto it = m_holds.begin(); it != m_holds.end();) {
        if (it->used) {
            it->used = false;
            ++it;
            continue;
        }
        // Another screen may keep the entry alive: stop hearing it here.
        QObject::disconnect(it->connection);
        it = m_holds.erase(it);
    }
}
