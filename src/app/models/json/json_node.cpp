/*
 * Builds immutable JSON values and converts them to and from Qt's JSON types and into text. The
 * factories store a kind tag plus the one field that belongs to it, and later code switches on
 * that tag to pick the field. Arrays and objects sit behind shared pointers to const lists, so
 * copies of a node share one list. Conversion and comparison recurse through the child nodes.
 */
#include "models/json/json_node.h"

#include "models/json/json_text.h"

#include <charconv>
#include <cmath>

namespace {
// Gives items() something to return by reference when a node holds no array; a local list would
// dangle.
const JsonNode::Array& emptyArray() {
    static const JsonNode::Array empty;
    return empty;
}
const JsonNode::Object& emptyObject() {
    static const JsonNode::Object empty;
    return empty;
}
}  // namespace

JsonNode JsonNode::boolean(bool value) {
    JsonNode n;
    n.m_kind = Kind::Bool;
    n.m_bool = value;
    return n;
}

JsonNode JsonNode::integer(qint64 value) {
    JsonNode n;
    n.m_kind = Kind::Integer;
    n.m_integer = value;
    return n;
}

JsonNode JsonNode::fraction(double value) {
    JsonNode n;
    n.m_kind = Kind::Fraction;
    n.m_fraction = value;
    return n;
}

JsonNode JsonNode::string(QString value) {
    JsonNode n;
    n.m_kind = Kind::String;
    n.m_string = std::move(value);
    return n;
}

JsonNode JsonNode::array(Array items) {
    JsonNode n;
    n.m_kind = Kind::Array;
    // The list is moved into a const shared object that no later call changes, which is what lets
    // copied nodes share it.
    n.m_array = std::make_shared<const Array>(std::move(items));
    return n;
}

JsonNode JsonNode::object(Object members) {
    JsonNode n;
    n.m_kind = Kind::Object;
    n.m_object = std::make_shared<const Object>(std::move(members));
    return n;
}

const JsonNode::Array& JsonNode::items() const {
    // Only array() sets m_array, so a node of another kind yields an empty list and callers can
    // loop without testing the kind.
    return m_array ? *m_array : emptyArray();
}

const JsonNode::Object& JsonNode::members() const {
    return m_object ? *m_object : emptyObject();
}

const JsonNode* JsonNode::find(QStringView key) const {
    if (!m_object) return nullptr;
    const Object& m = *m_object;
    // Walking from the back finds the last duplicate first: {"a":1,"a":2} gives 2 for "a". The
    // index is signed, so an empty list starts at -1 and skips the loop. The returned pointer goes
    // into the shared list and lasts only while some node still holds that list.
    for (qsizetype i = m.size() - 1; i >= 0; --i) {
        if (m[i].first == key) return &m[i].second;
    }
    return nullptr;
}

QString JsonNode::kindName() const {
    switch (m_kind) {
        case Kind::Null:
            return QStringLiteral("null");
        case Kind::Bool:
            return QStringLiteral("boolean");
        case Kind::Integer:
            return QStringLiteral("integer");
        case Kind::Fraction:
            return QStringLiteral("number with a fraction");
        case Kind::String:
            return QStringLiteral("string");
        case Kind::Array:
            return QStringLiteral("array");
        case Kind::Object:
            return QStringLiteral("object");
    }
    return QString();
}

JsonNode JsonNode::fromQJson(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::Bool:
            return boolean(value.toBool());
        case QJsonValue::Double: {
            // Qt keeps integral numbers as integers internally; toVariant shows which.
            const QVariant v = value.toVariant();
            // Taking the integer directly avoids a trip through double, which would round values
            // such as 9007199254740993.
            if (v.typeId() == QMetaType::LongLong) return integer(v.toLongLong());
            return fraction(value.toDouble());
        }
        case QJsonValue::String:
            return string(value.toString());
        case QJsonValue::Array: {
            const QJsonArray a = value.toArray();
            Array items;
            items.reserve(a.size());
            for (const QJsonValue& item : a) items.append(fromQJson(item));
            return array(std::move(items));
        }
        case QJsonValue::Object:
            return fromQJson(value.toObject());
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            break;
    }
    return JsonNode();
}

JsonNode JsonNode::fromQJson(const QJsonObject& value) {
    Object members;
    members.reserve(value.size());
    for (auto it = value.begin(); it != value.end(); ++it) {
        members.append({it.key(), fromQJson(it.value())});
    }
    return object(std::move(members));
}

QJsonValue JsonNode::toQJson() const {
    switch (m_kind) {
        case Kind::Null:
            return QJsonValue(QJsonValue::Null);
        case Kind::Bool:
            return QJsonValue(m_bool);
        case Kind::Integer:
            return QJsonValue(m_integer);
        case Kind::Fraction:
            // A default QJsonValue is null, so infinities and NaN become null here just as in
            // jsonFractionText.
            return std::isfinite(m_fraction) ? QJsonValue(m_fraction) : QJsonValue();
        case Kind::String:
            return QJsonValue(m_string);
        case Kind::Array: {
            QJsonArray a;
            for (const JsonNode& item : items()) a.append(item.toQJson());
            return a;
        }
        case Kind::Object:
            return toQJsonObject();
    }
    return QJsonValue();
}

QJsonObject JsonNode::toQJsonObject() const {
    QJsonObject o;
    // insert() replaces an existing key, so the last duplicate survives, in agreement with find().
    // Qt's object keeps its own key order, not the node's.
    for (const Member& m : members()) o.insert(m.first, m.second.toQJson());
    return o;
}

bool JsonNode::operator==(const JsonNode& other) const {
    if (m_kind != other.m_kind) return false;
    switch (m_kind) {
        case Kind::Null:
            return true;
        case Kind::Bool:
            return m_bool == other.m_bool;
        case Kind::Integer:
            return m_integer == other.m_integer;
        case Kind::Fraction:
            return m_fraction == other.m_fraction;
        case Kind::String:
            return m_string == other.m_string;
        case Kind::Array:
            return items() == other.items();
        case Kind::Object:
            // Members are compared as lists, so their order counts: {"a":1,"b":2} differs from
            // {"b":2,"a":1}.
            return members() == other.members();
    }
    return false;
}

QByteArray jsonFractionText(double value) {
    if (!std::isfinite(value)) return QByteArrayLiteral("null");
    char buf[64];
    const double magnitude = std::fabs(value);
    // Zero is named separately because it lies below 1e-6 yet must not take the exponent form.
    // 1e20 is written out in digits, 1e21 becomes "1e+21".
    const bool fixed = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21);
    const auto res =
        fixed ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed)
              : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    QByteArray text(buf, res.ptr - buf);
    const qsizetype e = text.indexOf('e');
    if (e >= 0) {
        // "1.5e-07" -> "1.5e-7": no leading zeros in the exponent.
        qsizetype digits = e + 1;
        if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
        while (digits + 1 < text.size() && text[digits] == '0') text.remove(digits, 1);
    } else if (!text.contains('.')) {
        // to_chars turns 47.0 into "47"; without the suffix parseJsonText would read it back as an
        // integer.
        text += ".0";
    }
    return text;
}

QString jsonTextForm(const JsonNode& value) {
    switch (value.kind()) {
        case JsonNode::Kind::String:
            return value.toString();
        case JsonNode::Kind::Integer:
            return QString::number(value.toInteger());
        case JsonNode::Kind::Fraction:
            return QString::fromLatin1(jsonFractionText(value.toNumber()));
        default:
            // Strings inside an array or object keep their quotes here, unlike a string passed in
            // directly.
            return QString::fromUtf8(toJsonText(value));
    }
}
