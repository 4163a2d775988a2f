#pragma once
// The key-value preferences store: one snake_case key per setting, INI file in
// the app-data folder. Reads never fail: a missing or mistyped value gives the
// caller's default.

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class Prefs {
public:
    // The one store of the running app (app-data folder, "quillo_prefs.ini").
    static Prefs& instance();
    // For tests: point the shared store at another file (empty: the default).
    static void overridePath(const QString& iniPath);

    explicit Prefs(const QString& iniPath);

    std::optional<QString> string(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    // A list of texts, kept as one JSON array text; none when the key is
    // absent or its value is not such an array (elements that are not texts
    // are skipped).
    std::optional<QStringList> stringList(const QString& key) const;

    QString string(const QString& key, const QString& fallback) const {
        return string(key).value_or(fallback);
    }
    bool boolean(const QString& key, bool fallback) const {
        return boolean(key).value_or(fallback);
    }
    qint64 integer(const QString& key, qint64 fallback) const {
        return integer(key).value_or(fallback);
    }
    double number(const QString& key, double fallback) const {
        return number(key).value_or(fallback);
    }

    void setString(const QString& key, const QString& value);
    void setBool(const QString& key, bool value);
    void setInteger(const QString& key, qint64 value);
    void setNumber(const QString& key, double value);
    void setStringList(const QString& key, const QStringList& value);
    void remove(const QString& key);
    bool contains(const QString& key) const;
    // Every stored key.
    QStringList keys() const;

    // Flushes to disk; false when the file could not be written.
    bool sync();

    QString path() const { return m_settings->fileName(); }

private:
    std::unique_ptr<QSettings> m_settings;
};
