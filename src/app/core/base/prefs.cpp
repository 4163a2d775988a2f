/*
 * Keeps settings as text in an INI file through QSettings and parses them again on each typed
 * read. The setters write a form that the matching getter accepts; absent or unparsable text gives
 * nullopt, which the overloads with a fallback turn into the caller's default. instance() and
 * overridePath() work on one shared slot. A write may stay in memory until sync() or QSettings
 * itself saves it.
 */
#include "core/base/prefs.h"

#include "platform/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcPrefs, "quillo.prefs")

namespace {

std::unique_ptr<Prefs>& sharedSlot() {
    static std::unique_ptr<Prefs> prefs;
    return prefs;
}

QString defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/quillo_prefs.ini");
}

}  // namespace

Prefs& Prefs::instance() {
    auto& slot = sharedSlot();
    if (!slot) slot = std::make_unique<Prefs>(defaultPath());
    return *slot;
}

void Prefs::overridePath(const QString& iniPath) {
    // The previous store is destroyed here, so a reference obtained earlier from instance() must
    // not be used after this call.
    sharedSlot() = std::make_unique<Prefs>(iniPath.isEmpty() ? defaultPath() : iniPath);
}

Prefs::Prefs(const QString& iniPath) {
    // Made private before the first write: the file is saved by replacing it,
    // and the replacement keeps the permissions of the file it replaces.
    makePrivateFolder(QFileInfo(iniPath).absolutePath());
    makePrivateFile(iniPath, true);
    m_settings = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
}

// INI keeps every value as text; each typed read accepts only text of its type.
std::optional<QString> Prefs::string(const QString& key) const {
    const QVariant v = m_settings->value(key);
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}

std::optional<bool> Prefs::boolean(const QString& key) const {
    const QVariant v = m_settings->value(key);
    if (!v.isValid()) return std::nullopt;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    const QString s = v.toString();
    // Only these exact lower-case words count: "True" or "1" gives nullopt, not a guess.
    if (s == QLatin1String("true")) return true;
    if (s == QLatin1String("false")) return false;
    return std::nullopt;
}

std::optional<qint64> Prefs::integer(const QString& key) const {
    const QVariant v = m_settings->value(key);
    if (!v.isValid()) return std::nullopt;
    bool ok = false;
    // ok turns false for text that is not a whole number and for values outside qint64, so "2.5"
    // or "12abc" gives nullopt instead of a misleading 0.
    const qint64 n = v.toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<double> Prefs::number(const QString& key) const {
    const QVariant v = m_settings->value(key);
    if (!v.isValid()) return std::nullopt;
    bool ok = false;
    const double n = v.toString().toDouble(&ok);
    return ok ? std::optional<double>(n) : std::nullopt;
}

std::optional<QStringList> Prefs::stringList(const QString& key) const {
    const std::optional<QString> text = string(key);
    if (!text) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
    QStringList list;
    for (const QJsonValue& v : doc.array())
        if (v.isString()) list << v.toString();
    return list;
}

void Prefs::setStringList(const QString& key, const QStringList& value) {
    // An empty list is stored as "[]", so stringList() can tell it from an absent key and returns
    // an empty list rather than nullopt. JSON quoting also keeps elements with commas or quotes
    // intact.
    setString(key,
              QString::fromUtf8(
                  QJsonDocument(QJsonArray::fromStringList(value)).toJson(QJsonDocument::Compact)));
}

void Prefs::setString(const QString& key, const QString& value) {
    m_settings->setValue(key, value);
}
void Prefs::setBool(const QString& key, bool value) {
    m_settings->setValue(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}
void Prefs::setInteger(const QString& key, qint64 value) {
    m_settings->setValue(key, QString::number(value));
}
void Prefs::setNumber(const QString& key, double value) {
    // 17 significant digits are enough for any finite double to read back as the same value; 0.1
    // is stored as 0.10000000000000001.
    m_settings->setValue(key, QString::number(value, 'g', 17));
}
void Prefs::remove(const QString& key) {
    m_settings->remove(key);
}
bool Prefs::contains(const QString& key) const {
    return m_settings->contains(key);
}
QStringList Prefs::keys() const {
    return m_settings->allKeys();
}

bool Prefs::sync() {
    // setValue() reports no write error, so the status is read after this forced write. The call
    // also picks up changes another process made to the file.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        qCWarning(lcPrefs) << "Prefs sync failed:" << m_settings->status();
        return false;
    }
    return true;
}
