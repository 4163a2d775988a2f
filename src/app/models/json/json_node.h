#pragma once
// A parsed JSON value that remembers what QJsonValue forgets: whether a
// number was written as an integer ("1024") or with a fraction or exponent
// ("1024.0", "1e3"), and the order of an object's keys. The wire records need
// the first (an integer field given 12.0 is malformed) and their serialisers
// use the second.
//
// Values are immutable and implicitly shared: copying a node is cheap and
// nodes may be read from any thread.
//
// Turn bytes into a node with parseJsonText() (json_text.h); convert from and
// to Qt's JSON types with fromQJson()/toQJson(). A QJsonValue has already
// lost the integer/fraction distinction (Qt stores 12.0 as the integer 12),
// so records parsed from QJsonObject accept an integral fraction where an
// integer is required.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>

#include <memory>
#include <utility>

class JsonNode {
public:
    enum class Kind { Null, Bool, Integer, Fraction, String, Array, Object };
    using Array = QList<JsonNode>;
    using Member = std::pair<QString, JsonNode>;
    using Object = QList<Member>;

    JsonNode() = default;  // null
    static JsonNode null() { return JsonNode(); }
    static JsonNode boolean(bool value);
    static JsonNode integer(qint64 value);
    static JsonNode fraction(double value);
    static JsonNode string(QString value);
    static JsonNode array(Array items);
    static JsonNode object(Object members);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isBool() const { return m_kind == Kind::Bool; }
    bool isInteger() const { return m_kind == Kind::Integer; }
    bool isFraction() const { return m_kind == Kind::Fraction; }
    bool isNumber() const { return isInteger() || isFraction(); }
    bool isString() const { return m_kind == Kind::String; }
    bool isArray() const { return m_kind == Kind::Array; }
    bool isObject() const { return m_kind == Kind::Object; }

    bool toBool() const { return m_bool; }
    qint64 toInteger() const { return m_integer; }
    // Either kind of number as a double.
    double toNumber() const { return isInteger() ? double(m_integer) : m_fraction; }
    const QString& toString() const { return m_string; }
    const Array& items() const;
    const Object& members() const;

    // Object lookup; with duplicate keys the last one wins, as in most
    // readers. Returns nullptr when the key is absent or this is no object.
    const JsonNode* find(QStringView key) const;

    // A short name of the kind for error texts: "string", "integer", ...
    QString kindName() const;

    static JsonNode fromQJson(const QJsonValue& value);
    static JsonNode fromQJson(const QJsonObject& value);
    QJsonValue toQJson() const;
    // Empty object when this is no object.
    QJsonObject toQJsonObject() const;

    // Structural equality; an integer never equals a fraction.
    bool operator==(const JsonNode& other) const;

private:
    Kind m_kind = Kind::Null;
    bool m_bool = false;
    qint64 m_integer = 0;
    double m_fraction = 0;
    QString m_string;
    std::shared_ptr<const Array> m_array;
    std::shared_ptr<const Object> m_object;
};

// The text form of a value where a record turns any JSON value into text
// (translations, view counts): a string stays as it is, an integer gives its
// digits, a fraction its shortest form with at least one fraction digit
// ("1024.0", "12.5", "1e+21"), literals their names, arrays and objects their
// compact JSON text.
QString jsonTextForm(const JsonNode& value);

// The shortest text of a double that reads back to the same value, always
// recognisable as a fraction: "47.0", "0.1", "1e+21", "1.5e-7". Non-finite
// values give "null" since JSON cannot carry them.
QByteArray jsonFractionText(double value);

Q_DECLARE_METATYPE(JsonNode)
