// No input may crash the parsers: truncated, byte-mutated and value-swapped
// variants of a valid message either parse or raise our own error. The seed
// is fixed so a failure reproduces.

#include "models/message.h"
#include "record_fixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace {

enum class Outcome { Parsed, Refused };

// Anything but a parsed message or RecordParseError fails the test.
Outcome feed(const QByteArray& text) {
    try {
        const Message m = Message::fromJsonText(text);
        // A parsed message must be usable.
        (void)m.reactionSummary(QStringLiteral("u1"));
        (void)m.copyWith({});
        return Outcome::Parsed;
    } catch (const RecordParseError&) {
        return Outcome::Refused;
    }
}

TEST(ParserRobustness, EveryTruncationIsRefusedCleanly) {
    const QByteArray& full = fixtures::kFullMessage;
    for (qsizetype len = 0; len < full.size(); ++len) {
        EXPECT_EQ(feed(full.left(len)), Outcome::Refused) << "length " << len;
    }
    EXPECT_EQ(feed(full), Outcome::Parsed);
}

TEST(ParserRobustness, ByteMutationsParseOrRaiseOurError) {
    std::mt19937 rng(20240501);
    const QByteArray& full = fixtures::kFullMessage;
    static const char alphabet[] = "{}[]\",:0123456789.eE+-truefalsn \\u\x01\xff\xc3";
    int parsed = 0;
    int refused = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray text = full;
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits && !text.isEmpty(); ++e) {
            const qsizetype at = qsizetype(rng() % quint32(text.size()));
            switch (rng() % 4) {
                case 0:
                    text[at] = alphabet[rng() % (sizeof alphabet - 1)];
                    break;
                case 1:
                    text.insert(at, alphabet[rng() % (sizeof alphabet - 1)]);
                    break;
                case 2:
                    text.remove(at, 1 + qsizetype(rng() % 8));
                    break;
                default:
                    text.insert(at, text.mid(at, 1 + qsizetype(rng() % 16)));
                    break;
            }
        }
        (feed(text) == Outcome::Parsed ? parsed : refused)++;
    }
    // Both paths were exercised.
    EXPECT_GT(parsed, 100);
    EXPECT_GT(refused, 100);
}

// Replaces the value at a random place in the tree with a value of a random kind.
JsonNode swapRandomValue(const JsonNode& node, std::mt19937& rng, int depth) {
    static const JsonNode replacements[] = {
        JsonNode::null(),
        JsonNode::boolean(true),
        JsonNode::integer(7),
        JsonNode::fraction(7.0),
        JsonNode::string(QStringLiteral("x")),
        JsonNode::string(QStringLiteral("2024-05-01T09:00:00Z")),
        JsonNode::array({}),
        JsonNode::array({JsonNode::integer(1)}),
        JsonNode::object({}),
        JsonNode::object({{QStringLiteral("lat"), JsonNode::null()}}),
    };
    const bool container = node.isObject() || node.isArray();
    if (!container || depth > 4 || rng() % 4 == 0) {
        return replacements[rng() % std::size(replacements)];
    }
    if (node.isArray()) {
        JsonNode::Array items = node.items();
        if (items.isEmpty()) return replacements[rng() % std::size(replacements)];
        const qsizetype i = qsizetype(rng() % quint32(items.size()));
        items[i] = swapRandomValue(items[i], rng, depth + 1);
        return JsonNode::array(items);
    }
    JsonNode::Object members = node.members();
    if (members.isEmpty()) return replacements[rng() % std::size(replacements)];
    const qsizetype i = qsizetype(rng() % quint32(members.size()));
    if (rng() % 8 == 0) {
        members.removeAt(i);
    } else {
        members[i].second = swapRandomValue(members[i].second, rng, depth + 1);
    }
    return JsonNode::object(members);
}

TEST(ParserRobustness, ValueSwapsParseOrRaiseOurError) {
    std::mt19937 rng(7);
    const JsonNode full = parseJsonText(fixtures::kFullMessage);
    int parsed = 0;
    int refused = 0;
    for (int round = 0; round < 20000; ++round) {
        JsonNode node = full;
        const int swaps = 1 + int(rng() % 3);
        for (int s = 0; s < swaps; ++s) node = swapRandomValue(node, rng, 0);
        const Outcome viaText = feed(toJsonText(node));
        (viaText == Outcome::Parsed ? parsed : refused)++;
        // The node and the Qt entry points agree with the text entry point
        // on whether the message is acceptable (Qt's merging of 7.0 into 7
        // aside, which only makes it more lenient).
        bool nodeParsed = true;
        try {
            (void)Message::fromJson(node);
        } catch (const RecordParseError&) {
            nodeParsed = false;
        }
        EXPECT_EQ(nodeParsed, viaText == Outcome::Parsed);
        if (viaText == Outcome::Parsed) {
            EXPECT_NO_THROW((void)Message::fromJson(node.toQJsonObject()));
        }
    }
    EXPECT_GT(parsed, 100);
    EXPECT_GT(refused, 100);
}

}  // namespace
