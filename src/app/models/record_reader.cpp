/*
 * Looks up keys in one JSON object and either returns a checked value or throws RecordParseError
 * naming the key. The accessors go through value(), which folds null into absent, and then apply
 * their own type check. Fallbacks stand in for absent values only, so a value of the wrong type is
 * reported rather than replaced.
 */
#include "models/record_reader.h"

// The path is empty because the reader does not know where its node sits; nested() adds that. A
// number found at "points[1]" fails here with no path and leaves nested() as "points[1]".
RecordReader::RecordReader(const JsonNode& node) : m_node(node) {
    if (!node.isObject()) fail(QString(), expected(QStringLiteral("an object"), node));
}

// Never returns, and the accessors rely on that: they dereference the looked-up pointer straight
// after a failed check, with no else branch.
void RecordReader::fail(QStringView key, const QString& reason) {
    throw RecordParseError(key.toString(), reason);
}

QString RecordReader::expected(const QString& what, const JsonNode& got) {
    return QStringLiteral("expected %1, got %2").arg(what, got.kindName());
}

// The pointer comes from the reader's own node, so use it only while the reader lives.
const JsonNode* RecordReader::value(QStringView key) const {
    const JsonNode* v = m_node.find(key);
    return v && !v->isNull() ? v : nullptr;
}

QString RecordReader::text(QStringView key) const {
    const JsonNode* v = value(key);
    if (!v) fail(key, QStringLiteral("required text is missing"));
    if (!v->isString()) fail(key, expected(QStringLiteral("a string"), *v));
    return v->toString();
}

std::optional<QString> RecordReader::optText(QStringView key) const {
    const JsonNode* v = value(key);
    if (!v) return std::nullopt;
    if (!v->isString()) fail(key, expected(QStringLiteral("a string"), *v));
    return v->toString();
}

// An empty string is a present value and wins over the fallback.
QString RecordReader::textOr(QStringView key, const QString& fallback) const {
    return optText(key).value_or(fallback);
}

bool RecordReader::flag(QStringView key, bool fallback) const {
    const JsonNode* v = value(key);
    if (!v) return fallback;
    if (!v->isBool()) fail(key, expected(QStringLiteral("true or false"), *v));
    return v->toBool();
}

std::optional<qint64> RecordReader::optInteger(QStringView key) const {
    const JsonNode* v = value(key);
    if (!v) return std::nullopt;
    if (!v->isInteger()) fail(key, expected(QStringLiteral("an integer"), *v));
    return v->toInteger();
}

// A value that is not an integer still throws; the fallback does not hide it.
qint64 RecordReader::integerOr(QStringView key, qint64 fallback) const {
    return optInteger(key).value_or(fallback);
}

double RecordReader::number(QStringView key) const {
    const JsonNode* v = value(key);
    if (!v) fail(key, QStringLiteral("required number is missing"));
    if (!v->isNumber()) fail(key, expected(QStringLiteral("a number"), *v));
    return v->toNumber();
}

std::optional<double> RecordReader::optNumber(QStringView key) const {
    const JsonNode* v = value(key);
    if (!v) return std::nullopt;
    if (!v->isNumber()) fail(key, expected(QStringLiteral("a number"), *v));
    return v->toNumber();
}

QDateTime RecordReader::time(QStringView key) const {
    const JsonNode* v = value(key);
    if (!v) fail(key, QStringLiteral("required date-time is missing"));
    if (!v->isString()) fail(key, expected(QStringLiteral("a date-time string"), *v));
    std::optional<QDateTime> t = parseIsoDateTime(v->toString());
    if (!t) fail(key, QStringLiteral("not an ISO-8601 date-time"));
    return *t;
}

std::optional<QDateTime> RecordReader::optTime(QStringView key) const {
    const JsonNode* v = value(key);
    if (!v) return std::nullopt;
    if (!v->isString()) fail(key, expected(QStringLiteral("a date-time string"), *v));
    // Unlike time(), text that cannot be parsed gives none here, so a bad optional date does not
    // cost the whole record.
    return parseIsoDateTime(v->toString());
}

QStringList RecordReader::textList(QStringView key, bool required) const {
    QStringList out;
    const JsonNode* v = value(key);
    if (!v) {
        // An empty array passes even when the list is required; only absent or null fails.
        if (required) fail(key, QStringLiteral("required list is missing"));
        return out;
    }
    if (!v->isArray()) fail(key, expected(QStringLiteral("an array of strings"), *v));
    out.reserve(v->items().size());
    qsizetype index = 0;
    for (const JsonNode& item : v->items()) {
        if (!item.isString()) {
            // One bad element rejects the whole list, and null counts as bad here. A number in
            // third place under "tags" is reported as "tags[2]".
            fail(key.toString() + QStringLiteral("[%1]").arg(index),
                 expected(QStringLiteral("a string"), item));
        }
        out.append(item.toString());
        ++index;
    }
    return out;
}

const JsonNode& RecordReader::object(QStringView key) const {
    const JsonNode* v = value(key);
    if (!v) fail(key, QStringLiteral("required object is missing"));
    if (!v->isObject()) fail(key, expected(QStringLiteral("an object"), *v));
    return *v;
}
