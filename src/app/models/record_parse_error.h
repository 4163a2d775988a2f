#pragma once
// The one error the wire-record parsers raise. A record either parses
// completely or this is thrown; callers decide whether to skip the input,
// report it or give up. The text names the key path ("reactions[2].at") and
// the broken rule, never the value, so it is safe to log.

#include <QString>

#include <stdexcept>

class RecordParseError : public std::runtime_error {
public:
    RecordParseError(QString path, QString reason)
        : std::runtime_error(describe(path, reason).toStdString())
        , m_path(std::move(path))
        , m_reason(std::move(reason)) {}

    // Key path from the record handed to fromJson; empty for the record itself.
    const QString& path() const { return m_path; }
    // What was wrong, without the path.
    const QString& reason() const { return m_reason; }

    // The same failure seen from an enclosing record: "size" under "media"
    // becomes "media.size"; list elements pass "[3]".
    RecordParseError under(const QString& parent) const {
        QString joined = parent;
        if (!m_path.isEmpty()) {
            if (!m_path.startsWith(u'[')) joined += u'.';
            joined += m_path;
        }
        return RecordParseError(joined, m_reason);
    }

private:
    static QString describe(const QString& path, const QString& reason) {
        return path.isEmpty() ? reason : path + QStringLiteral(": ") + reason;
    }

    QString m_path;
    QString m_reason;
};

// The input bytes are not JSON at all (or not a JSON object where a record
// was expected from text).
class JsonTextError : public RecordParseError {
public:
    explicit JsonTextError(QString reason) : RecordParseError(QString(), std::move(reason)) {}
};
