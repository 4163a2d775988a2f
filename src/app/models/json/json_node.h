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

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isBool() const { return kind_ == Kind::Bool; }
    bool isInteger() const { return kind_ == Kind::Integer; }
    bool isFraction() const { return kind_ == Kind::Fraction; }
    bool isNumber() const { return isInteger() || isFraction(); }
    bool isString() const { return kind_ == Kind::String; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isObject() const { return kind_ == Kind::Object; }

    bool toBool() const { return bool_; }
    qint64 toInteger() const { return integer_; }
    // Either kind of number as a double.
    double toNumber() const { return isInteger() ? double(integer_) : fraction_; }
    const QString& toString() const { return string_; }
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
    Kind kind_ = Kind::Null;
    bool bool_ = false;
    qint64 integer_ = 0;
    double fraction_ = 0;
    QString string_;
    std::shared_ptr<const Array> array_;
    std::shared_ptr<const Object> object_;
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
