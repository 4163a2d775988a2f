/*
 * Tests the text codecs for Socket.IO and Engine.IO packets and the Engine.IO handshake parser.
 * One table of payloads serves twice: the decode test compares each result with the expected
 * packet or refusal, and the round trip test encodes the expected packets and decodes them again.
 * The remaining tests pin exact client frames, the limits on handshake numbers, the reason given
 * for a refusal, and behaviour on pseudo-random text.
 */
#include "core/net/socket_io_protocol.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The brackets let a bare value such as "nope" be parsed as the one element of an array. Text that
// does not parse yields an empty array, whose first() is Undefined, the same as kNone, so a typo
// in an expected value reads as no payload.
QJsonValue json(const char* text) {
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().first();
}

// Stands for a packet with no payload at all, which differs from a payload of JSON null.
const QJsonValue kNone = QJsonValue(QJsonValue::Undefined);

// An empty expected means that the decoder must refuse the payload.
struct DecodeCase {
    const char* name;
    QString payload;
    std::optional<SocketIoPacket> expected;
};

// The defaults describe the plainest packet: no payload, no ack id, the root namespace and no
// attachments, so a table row names just what differs.
SocketIoPacket packet(SocketIoPacketType type, QJsonValue data = kNone,
                      std::optional<qint64> id = std::nullopt, QString nsp = QStringLiteral("/"),
                      int attachments = 0) {
    SocketIoPacket p;
    p.type = type;
    p.data = data;
    p.id = id;
    p.nsp = nsp;
    p.attachments = attachments;
    return p;
}

using T = SocketIoPacketType;

// A payload reads type, attachment count with a dash, namespace with a comma, ack id, then JSON;
// all but the type can be absent. In 212["x"] the type is 2 and the id 12, while 51-[...] is type
// 5 with one attachment. Digits after the type count as an id, so "23" is an event with id 3 and
// no data. The overlong id has 19 digits and is refused although a qint64 could hold it.
const std::vector<DecodeCase> kDecodeCases = {
    {"connect without payload", "0", packet(T::Connect)},
    {"connect with sid", R"(0{"sid":"abc"})", packet(T::Connect, json(R"({"sid":"abc"})"))},
    {"connect to a namespace", "0/admin,", packet(T::Connect, kNone, std::nullopt, "/admin")},
    {"namespace without comma", "0/admin", packet(T::Connect, kNone, std::nullopt, "/admin")},
    {"disconnect", "1", packet(T::Disconnect)},
    {"event", R"(2["hello",{"a":1}])", packet(T::Event, json(R"(["hello",{"a":1}])"))},
    {"event with ack id", R"(212["x"])", packet(T::Event, json(R"(["x"])"), 12)},
    {"event in namespace with id", R"(2/chat,7["x",1])",
     packet(T::Event, json(R"(["x",1])"), 7, "/chat")},
    {"event with numeric name", "2[1]", packet(T::Event, json("[1]"))},
    {"ack", R"(35[{"ok":true}])", packet(T::Ack, json(R"([{"ok":true}])"), 5)},
    {"empty ack", "30[]", packet(T::Ack, json("[]"), 0)},
    {"connect error object", R"(4{"message":"Invalid token"})",
     packet(T::ConnectError, json(R"({"message":"Invalid token"})"))},
    {"connect error text", R"(4"nope")", packet(T::ConnectError, json(R"("nope")"))},
    {"binary event header", R"(51-["x",{"_placeholder":true,"num":0}])",
     packet(T::BinaryEvent, json(R"(["x",{"_placeholder":true,"num":0}])"), std::nullopt, "/", 1)},
    {"unicode payload", R"(2["m",{"t":"árvíztűrő 🐈"}])",
     packet(T::Event, json(R"(["m",{"t":"árvíztűrő 🐈"}])"))},

    {"empty", "", std::nullopt},
    {"unknown type", "7", std::nullopt},
    {"letter type", "x[]", std::nullopt},
    {"broken json", R"(2["x",)", std::nullopt},
    {"two json values", "2[\"x\"],[1]", std::nullopt},
    {"trailing garbage", R"(2["x"]zz)", std::nullopt},
    {"event without array", R"(2{"a":1})", std::nullopt},
    {"event with empty array", "2[]", std::nullopt},
    {"event with object name", R"(2[{"a":1}])", std::nullopt},
    {"reserved event name", R"(2["connect"])", std::nullopt},
    {"disconnect with payload", R"(1{"a":1})", std::nullopt},
    {"connect with array", "0[1]", std::nullopt},
    {"connect error with boolean", "4true", std::nullopt},
    {"ack without array", R"(31{"ok":true})", std::nullopt},
    {"binary without dash", R"(51["x"])", std::nullopt},
    {"binary with bad count", R"(5a-["x"])", std::nullopt},
    {"overlong id", R"(21234567890123456789["x"])", std::nullopt},
    {"scalar after id", "23", packet(T::Event, kNone, 3)},
    {"lone digits are an id", "3123", packet(T::Ack, kNone, 123)},
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class SocketIoDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(SocketIoDecodeTest, DecodesOrRefuses) {
    const DecodeCase& c = GetParam();
    const std::optional<SocketIoPacket> decoded = decodeSocketIoPacket(c.payload);
    // ASSERT stops the test on a mismatch, so past the next line both optionals hold a packet and
    // can be dereferenced.
    ASSERT_EQ(decoded.has_value(), c.expected.has_value()) << c.name;
    if (!decoded) return;
    EXPECT_EQ(decoded->type, c.expected->type) << c.name;
    EXPECT_EQ(decoded->nsp, c.expected->nsp) << c.name;
    EXPECT_EQ(decoded->id, c.expected->id) << c.name;
    EXPECT_EQ(decoded->data, c.expected->data) << c.name;
    EXPECT_EQ(decoded->attachments, c.expected->attachments) << c.name;
}

// GoogleTest allows only letters, digits and underscores in these names, so other characters
// become underscores: "event with ack id" turns into event_with_ack_id. Two case names must not
// become equal this way, since test names have to be unique.
INSTANTIATE_TEST_SUITE_P(Table, SocketIoDecodeTest, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char ch : std::string(info.param.name)) {
                                 // The cast matters because std::isalnum is undefined for a
                                 // negative char.
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

// Packets are compared, not text, because two spellings can mean the same packet: "0/admin" and
// "0/admin," both decode to a connect for /admin.
TEST(SocketIoEncode, EveryWellFormedPacketRoundTrips) {
    for (const DecodeCase& c : kDecodeCases) {
        if (!c.expected) continue;
        const QString encoded = encodeSocketIoPacket(*c.expected);
        const std::optional<SocketIoPacket> again = decodeSocketIoPacket(encoded);
        ASSERT_TRUE(again.has_value()) << c.name << " -> " << encoded.toStdString();
        EXPECT_EQ(*again, *c.expected) << c.name;
    }
}

// These frames carry the Engine.IO message type 4 in front, so 4217[...] reads as message 4, event
// 2, ack id 17. An Undefined argument is left out of the array instead of being sent as null.
// QJsonObject keeps its keys sorted, which puts clientLabel before token whatever the order given.
TEST(SocketIoEncode, ClientFramesMatchTheWireFormat) {
    EXPECT_EQ(socketIoConnectFrame(QJsonObject{{"token", "t"}, {"clientLabel", "1.0-windows"}}),
              R"(40{"clientLabel":"1.0-windows","token":"t"})");
    EXPECT_EQ(socketIoDisconnectFrame(), "41");
    EXPECT_EQ(socketIoEventFrame("presence:ping", kNone), R"(42["presence:ping"])");
    EXPECT_EQ(socketIoEventFrame("typing", QJsonObject{{"typing", true}}),
              R"(42["typing",{"typing":true}])");
    EXPECT_EQ(socketIoEventFrame("message:send", QJsonObject{}, 17), R"(4217["message:send",{}])");
}

TEST(EngineIoCodec, DecodesEachTypeAndRefusesTheRest) {
    struct Case {
        QString frame;
        std::optional<EngineIoPacket> expected;
    };
    // The first character is the type and the rest is data passed on untouched: 42["x"] leaves
    // 2["x"] for the Socket.IO decoder. A type past 6, a letter or an empty frame is refused.
    const std::vector<Case> cases = {
        {"0{\"sid\":\"s\"}", EngineIoPacket{EngineIoPacketType::Open, "{\"sid\":\"s\"}"}},
        {"1", EngineIoPacket{EngineIoPacketType::Close, ""}},
        {"2", EngineIoPacket{EngineIoPacketType::Ping, ""}},
        {"2probe", EngineIoPacket{EngineIoPacketType::Ping, "probe"}},
        {"3", EngineIoPacket{EngineIoPacketType::Pong, ""}},
        {"42[\"x\"]", EngineIoPacket{EngineIoPacketType::Message, "2[\"x\"]"}},
        {"5", EngineIoPacket{EngineIoPacketType::Upgrade, ""}},
        {"6", EngineIoPacket{EngineIoPacketType::Noop, ""}},
        {"", std::nullopt},
        {"7", std::nullopt},
        {"bAAAA", std::nullopt},
        {"-1", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeEngineIoPacket(c.frame), c.expected) << c.frame.toStdString();
        if (c.expected) {
            // Unlike Socket.IO payloads, an accepted frame here must encode back to exactly the
            // same text.
            EXPECT_EQ(encodeEngineIoPacket(*c.expected), c.frame);
        }
    }
}

TEST(EngineIoCodec, HandshakeNeedsSidAndSaneTimers) {
    const auto ok = parseEngineIoHandshake(
        R"({"sid":"abc","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->sid, "abc");
    EXPECT_EQ(ok->pingIntervalMs, 25000);
    EXPECT_EQ(ok->pingTimeoutMs, 20000);
    EXPECT_EQ(ok->maxPayload, 1000000);

    // The entries cover a wrong top-level type, a missing, empty or non-string sid, timers that
    // are strings, zero, negative or too large, a missing closing brace and an unusable
    // maxPayload. For instance, 1e26 is far above the qint64 limit of about 9.2e18.
    const char* bad[] = {
        "",
        "[]",
        "\"abc\"",
        R"({"pingInterval":1,"pingTimeout":1})",
        R"({"sid":"","pingInterval":1,"pingTimeout":1})",
        R"({"sid":5,"pingInterval":1,"pingTimeout":1})",
        R"({"sid":"a","pingInterval":"1","pingTimeout":1})",
        R"({"sid":"a","pingInterval":0,"pingTimeout":1})",
        R"({"sid":"a","pingInterval":1,"pingTimeout":-5})",
        R"({"sid":"a","pingInterval":9,"pingTimeout":0.2})",  // a timer of 0 ms never fires
        R"({"sid":"a","pingInterval":1e300,"pingTimeout":1})",
        R"({"sid":"a","pingInterval":1,"pingTimeout":1)",
        // Numbers no integer holds are refused, never converted.
        R"({"sid":"a","pingInterval":1,"pingTimeout":1,"maxPayload":1e26})",
        R"({"sid":"a","pingInterval":1,"pingTimeout":1,"maxPayload":-1})",
        R"({"sid":"a","pingInterval":1,"pingTimeout":1,"maxPayload":1e300})",
    };
    for (const char* text : bad) EXPECT_FALSE(parseEngineIoHandshake(text).has_value()) << text;
}

TEST(SocketIoCodec, TooDeepPayloadIsToldApartFromAMalformedOne) {
    // Builds an event whose argument is depth nested arrays: deep(2) gives 2["message:new",[[]]].
    const auto deep = [](int depth) {
        return QStringLiteral("2[\"message:new\",") + QString(depth, QLatin1Char('[')) +
               QString(depth, QLatin1Char(']')) + QLatin1Char(']');
    };
    // The chopped case lacks its last bracket yet still expects NestedTooDeep, because the depth
    // limit is reached before the end of the text.
    const struct {
        QString payload;
        SocketIoDecodeError why;
    } cases[] = {
        {deep(10), SocketIoDecodeError::None},
        {deep(2000), SocketIoDecodeError::NestedTooDeep},
        {deep(2000).chopped(1), SocketIoDecodeError::NestedTooDeep},
        {QStringLiteral("2[\"a\",}"), SocketIoDecodeError::Malformed},
        {QStringLiteral("9"), SocketIoDecodeError::Malformed},
        {QString(), SocketIoDecodeError::Malformed},
    };
    for (const auto& c : cases) {
        // Starts as Malformed so that the None case passes only if the decoder also writes its
        // reason on success.
        SocketIoDecodeError why = SocketIoDecodeError::Malformed;
        const auto packet = decodeSocketIoPacket(c.payload, &why);
        EXPECT_EQ(why, c.why) << c.payload.left(40).toStdString();
        EXPECT_EQ(packet.has_value(), c.why == SocketIoDecodeError::None);
    }
}

TEST(SocketIoCodec, JsonValueTextGivesPlainTextForEveryType) {
    // A string comes out without its quotes, objects and arrays as compact JSON, and Undefined as
    // empty text, unlike null, which gives the word.
    EXPECT_EQ(jsonValueText(QJsonValue("Nope")), "Nope");
    EXPECT_EQ(jsonValueText(QJsonValue(42)), "42");
    EXPECT_EQ(jsonValueText(QJsonValue(false)), "false");
    EXPECT_EQ(jsonValueText(QJsonValue(QJsonValue::Null)), "null");
    EXPECT_EQ(jsonValueText(QJsonObject{{"a", 1}}), R"({"a":1})");
    EXPECT_EQ(jsonValueText(QJsonArray{1, "b"}), R"([1,"b"])");
    EXPECT_EQ(jsonValueText(kNone), "");
}

// Whatever arrives on the wire, decoding answers something and never crashes.
TEST(SocketIoCodec, ArbitraryInputNeverCrashes) {
    // Mostly characters that the parsers act on, so that some texts get past the first check. The
    // cat takes two UTF-16 units and at() picks one unit, so texts can also hold half a surrogate
    // pair.
    const QString alphabet = QStringLiteral("0123456789[]{}\",:/-abtrue \\\x01é🐈");
    // The fixed seed gives the same texts on each run, so a crash can be repeated.
    quint32 seed = 12345;
    for (int round = 0; round < 5000; ++round) {
        QString text;
        // Lengths run from 0 to 23, and round 0 tries the empty text.
        const int length = round % 24;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The upper 16 bits are used because the low bits of this kind of generator repeat
            // after short periods. The multiplication above may overflow, which for an unsigned
            // type simply wraps.
            text += alphabet.at(static_cast<int>((seed >> 16) % alphabet.size()));
        }
        (void)decodeEngineIoPacket(text);
        (void)decodeSocketIoPacket(text);
        (void)parseEngineIoHandshake(text);
    }
    // The results are thrown away on purpose: reaching this point is the whole check.
    SUCCEED();
}

}  // namespace
