#pragma once
// The parse rules shared by every wire record, applied to one JSON object.
// Each accessor either returns the value the rule gives or throws
// RecordParseError naming the key; nested records and list elements are
// parsed through nested()/list(), which prefix the key path of any failure.
//
// Rules (absent and JSON null are treated alike unless stated):
//   text          must be a string                      -> text()
//   text?         none, or a string                     -> optText()
//   text, def D   D, or a string                        -> textOr()
//   flag, def D   D, or the literal true/false          -> flag()
//   integer?      none, or an integer written without
//                 fraction or exponent                  -> optInteger()
//   number(?)     an integer or fraction, as a double   -> number(), optNumber()
//   time          a valid ISO-8601 string               -> time()
//   time?         none; a non-string fails; a string
//                 that is no date-time gives none       -> optTime()
//   list of R     empty, or an array of objects         -> list<R>()
//   list of text  empty, or an array of strings         -> textList()

#include "models/iso_time.h"
#include "models/json/json_node.h"
#include "models/record_parse_error.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class RecordReader {
public:
    // Throws when `node` is not an object.
    explicit RecordReader(const JsonNode& node);

    // The value of `key`, or nullptr when it is absent or null.
    const JsonNode* value(QStringView key) const;
    bool has(QStringView key) const { return value(key) != nullptr; }

    QString text(QStringView key) const;
    std::optional<QString> optText(QStringView key) const;
    QString textOr(QStringView key, const QString& fallback) const;
    bool flag(QStringView key, bool fallback) const;
    std::optional<qint64> optInteger(QStringView key) const;
    qint64 integerOr(QStringView key, qint64 fallback) const;
    double number(QStringView key) const;
    std::optional<double> optNumber(QStringView key) const;
    QDateTime time(QStringView key) const;
    std::optional<QDateTime> optTime(QStringView key) const;
    QStringList textList(QStringView key, bool required = false) const;
    // The object at `key`; throws when absent, null or not an object.
    const JsonNode& object(QStringView key) const;

    // A nested record parsed by R::fromJson, with failures reported under `key`.
    template <class R>
    R record(QStringView key) const {
        const JsonNode& node = object(key);
        return nested(key, [&] { return R::fromJson(node); });
    }

    // A nested record when the value is not null.
    template <class R>
    std::optional<R> optRecord(QStringView key) const {
        if (!has(key)) return std::nullopt;
        return record<R>(key);
    }

    template <class R>
    QList<R> list(QStringView key) const {
        QList<R> out;
        const JsonNode* v = value(key);
        if (!v) return out;
        if (!v->isArray()) fail(key, expected(QStringLiteral("an array"), *v));
        out.reserve(v->items().size());
        qsizetype index = 0;
        for (const JsonNode& item : v->items()) {
            const QString at = key.toString() + QStringLiteral("[%1]").arg(index++);
            if (!item.isObject()) fail(at, expected(QStringLiteral("an object"), item));
            out.append(nested(at, [&] { return R::fromJson(item); }));
        }
        return out;
    }

    // Runs `parse` and reports any failure as lying under `key`.
    template <class F>
    static auto nested(QStringView key, F&& parse) -> decltype(parse()) {
        try {
            return parse();
        } catch (const RecordParseError& e) {
            throw e.under(key.toString());
        }
    }

    [[noreturn]] static void fail(QStringView key, const QString& reason);
    static QString expected(const QString& what, const JsonNode& got);

private:
    JsonNode m_node;
};
