#include "core/emoji/emoji_catalog.h"

#include "await_task.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString u(char32_t cp) {
    return QString::fromUcs4(&cp, 1);
}
QString ph(int pos) {
    return QString(QChar(char16_t(EmojiCatalog::kPlaceholderBase + pos)));
}

class EmojiCatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        EmojiCatalog::resetForTesting();
        EmojiCatalog::setAssetRootForTesting({});
    }
    void TearDown() override {
        EmojiCatalog::resetForTesting();
        EmojiCatalog::setAssetRootForTesting({});
    }
    static void loadShippedPacks() { awaitTask(EmojiCatalog::loadAllPacks()); }
};

QString show(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}
QString show(const std::optional<QString>& s) {
    return s ? *s : QStringLiteral("<none>");
}

struct TextCase {
    const char* name;
    std::function<QString()> run;
    QString beforeLoad;
    QString afterLoad;
};

// The text forms as other parts see them, with the catalog not loaded yet
// (only the fallback ids are known) and after the shipped packs loaded.
TEST_F(EmojiCatalogTest, TextFormsBeforeAndAfterTheLoad) {
    using C = EmojiCatalog;
    const QString heartEyes = u(0x1F60D), cat = u(0x1F431), hu = u(0x1F1ED) + u(0x1F1FA),
                  thumbs = u(0x1F44D), lightTone = u(0x1F3FB);
    const std::vector<TextCase> cases = {
        {"empty colons are no token", [] { return show(C::containsToken("a :: b")); }, "false",
         "false"},
        {"capital letter is no token", [] { return show(C::containsToken(":Heart-eyes:")); },
         "false", "false"},
        {"lower-case fallback token", [] { return show(C::containsToken("x :heart-eyes: y")); },
         "true", "true"},
        {"short word before a token eats its colon",
         [] { return show(C::containsToken(":ab:heart-eyes:")); }, "false", "false"},
        {"pack-only id", [] { return show(C::containsToken(":cat-face:")); }, "false", "true"},
        {"unknown id stays text", [] { return C::expandTokensForPlainPreview("a :nope: b"); },
         "a :nope: b", "a :nope: b"},
        {"fallback id expands", [] { return C::expandTokensForPlainPreview("so :heart-eyes:!"); },
         "so Heart Eyes!", "so " + heartEyes + "!"},
        {"pack-only id expands once loaded",
         [] { return C::expandTokensForPlainPreview(":cat-face:"); }, ":cat-face:", cat},
        {"word glued to emoji upgrades without space",
         [=] { return C::upgradeUnicodeEmojisToTokens("hi" + heartEyes); }, "hi" + heartEyes,
         "hi:heart-eyes:"},
        {"flag is one match", [=] { return C::upgradeUnicodeEmojisToTokens(hu); }, hu,
         ":flag-hungary:"},
        {"tone modifier is a second match, copied",
         [=] { return C::upgradeUnicodeEmojisToTokens(thumbs + lightTone); }, thumbs + lightTone,
         ":thumbs-up:" + lightTone},
        {"heart with and without FE0F",
         [] { return C::upgradeUnicodeEmojisToTokens(u(0x2764) + u(0xFE0F) + u(0x2764)); },
         u(0x2764) + u(0xFE0F) + u(0x2764), ":red-heart::red-heart:"},
        {"outside the ranges never upgrades",
         [] {
             return C::upgradeUnicodeEmojisToTokens(u(0x2B50) + u(0x203C) + u(0x1F004) + "1" +
                                                    u(0xFE0F) + u(0x20E3));
         },
         u(0x2B50) + u(0x203C) + u(0x1F004) + "1" + u(0xFE0F) + u(0x20E3),
         u(0x2B50) + u(0x203C) + u(0x1F004) + "1" + u(0xFE0F) + u(0x20E3)},
        {"only tokens and spaces",
         [] { return show(C::isAnimatedEmojiOnlyText(QString("  :heart-eyes:  :smile: "))); },
         "true", "true"},
        {"token followed by a letter",
         [] { return show(C::isAnimatedEmojiOnlyText(QString(":heart-eyes:x"))); }, "false",
         "false"},
        {"empty text", [] { return show(C::isAnimatedEmojiOnlyText(QString())); }, "false",
         "false"},
        {"white space only", [] { return show(C::isAnimatedEmojiOnlyText(QString(" \t "))); },
         "false", "false"},
        {"pack-only token alone",
         [] { return show(C::isAnimatedEmojiOnlyText(QString(":cat-face:"))); }, "false", "true"},
        {"second word is a known token",
         [] {
             return show(C::primaryEmojiIdForMessage({}, QString("hey :heart-eyes: you"), "text"));
         },
         "heart-eyes", "heart-eyes"},
        {"token glued to a word",
         [] { return show(C::primaryEmojiIdForMessage({}, QString("hey:heart-eyes:"), "text")); },
         "<none>", "<none>"},
        {"emoji message with an unknown id",
         [] { return show(C::primaryEmojiIdForMessage(QString("no-such"), {}, "emoji")); },
         "no-such", "no-such"},
        {"image message",
         [] { return show(C::primaryEmojiIdForMessage({}, QString(":smile:"), "image")); },
         "<none>", "<none>"},
        {"label of an unknown id is derived", [] { return C::labelForId("big--red-dog"); },
         "Big Red Dog", "Big Red Dog"},
        {"pack of an id", [] { return show(C::packIdForId("cat-face")); }, "<none>",
         "animals_nature"},
        {"asset of an id without pack", [] { return C::assetForId("cat-face"); },
         "assets/emoji/yellow_heads/cat-face.json", "assets/emoji/animals_nature/cat-face.json"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(c.run(), c.beforeLoad) << "before load: " << c.name;
    loadShippedPacks();
    ASSERT_TRUE(EmojiCatalog::isLoaded());
    for (const TextCase& c : cases) EXPECT_EQ(c.run(), c.afterLoad) << "after load: " << c.name;
}

// A placeholder the composer made before the packs loaded (for example put
// back by a failed edit) must still stand for the same emoji afterwards.
TEST_F(EmojiCatalogTest, PlaceholdersMadeBeforeTheLoadKeepTheirEmoji) {
    QStringList placeholders;
    for (const QString& id : EmojiCatalog::fallbackIds())
        placeholders << EmojiCatalog::compressTokensForComposer(EmojiCatalog::tokenFor(id));
    loadShippedPacks();
    for (int i = 0; i < placeholders.size(); ++i) {
        const QString id = EmojiCatalog::fallbackIds()[i];
        ASSERT_EQ(placeholders[i].size(), 1) << id.toStdString();
        EXPECT_EQ(EmojiCatalog::expandComposerPlaceholders(placeholders[i]),
                  EmojiCatalog::tokenFor(id))
            << id.toStdString();
    }
}

TEST_F(EmojiCatalogTest, ShippedPacksLoadInOrderAndEveryIdRoundTripsThroughThePlaceholders) {
    const QList<EmojiPack> packs = awaitTask(EmojiCatalog::loadAllPacks());
    ASSERT_EQ(packs.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(packs[i].packId, EmojiCatalog::packOrder()[i]);
        EXPECT_FALSE(packs[i].emojis.isEmpty());
    }
    QString tokens;
    for (const EmojiPack& p : packs)
        for (const EmojiEntry& e : p.emojis) {
            EXPECT_TRUE(QFile::exists(EmojiCatalog::assetFilePath(e.assetPath())))
                << e.id.toStdString();
            EXPECT_TRUE(QFile::exists(EmojiCatalog::assetFilePath(e.stillAssetPath())))
                << e.id.toStdString();
            tokens += EmojiCatalog::tokenFor(e.id) + " ";
        }
    const QString compressed = EmojiCatalog::compressTokensForComposer(tokens);
    EXPECT_TRUE(EmojiCatalog::textHasComposerPlaceholders(compressed));
    EXPECT_EQ(EmojiCatalog::expandComposerPlaceholders(compressed), tokens);
    // Beyond the list an E1xx character is ordinary text.
    const QString beyond = ph(int(EmojiCatalog::orderedComposerIds().size()));
    EXPECT_FALSE(EmojiCatalog::isComposerPlaceholder(beyond));
    EXPECT_EQ(EmojiCatalog::expandComposerPlaceholders(beyond), beyond);
    // A second load returns the installed packs.
    EXPECT_EQ(awaitTask(EmojiCatalog::loadAllPacks()).size(), 6);
}

TEST_F(EmojiCatalogTest, CodepointStrings) {
    struct Case {
        QString in;
        std::optional<QString> out;
    };
    const Case cases[] = {
        {"1f44d_1f3fb", u(0x1F44D) + u(0x1F3FB)},
        {"1F44D", u(0x1F44D)},
        {"", std::nullopt},
        {"1f44d__1f3fb", std::nullopt},
        {"zz", std::nullopt},
        {"+1f44d", std::nullopt},
        {"110000", std::nullopt},
        {"d800", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codepointStringToUnicode(c.in), c.out) << c.in.toStdString();
}

// Small packs written to a folder, for orders and clashes the shipped packs
// do not have.
class EmojiCatalogFixturePacks : public EmojiCatalogTest {
protected:
    QTemporaryDir dir;
    void writePack(const QString& folder, const QJsonArray& emojis, const QJsonValue& packId = {}) {
        QDir(dir.path()).mkpath("assets/emoji/" + folder);
        QJsonObject m{{"emojis", emojis}};
        if (!packId.isUndefined()) m.insert("packId", packId);
        QFile f(dir.filePath("assets/emoji/" + folder + "/manifest.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(m).toJson());
    }
    static QJsonObject entry(const QString& id, const QString& cp) {
        return {{"id", id}, {"codepoint", cp}, {"file", id + ".json"}};
    }
    void writeAll(QJsonArray first) {
        writePack("yellow_heads", first);
        writePack("smileys_extra",
                  QJsonArray{entry("twin", "1f600"), entry("thumbs", "1f44d_1f3fc")}, "other-name");
        writePack("animals_nature", QJsonArray{entry("twin", "1f431")});
        writePack("food_drink", QJsonArray{});
        writePack("celebrations", QJsonArray{entry("bad-code", "xyz")});
        QJsonArray many;
        for (int i = 0; i < 130; ++i)
            many.append(entry(QString("f%1").arg(i), QString::number(0x1F300 + i, 16)));
        writePack("flags", many);
        EmojiCatalog::setAssetRootForTesting(dir.path());
    }
};

TEST_F(EmojiCatalogFixturePacks, ClashesAndLatePositions) {
    writeAll(QJsonArray{entry("grinning", "1f600"), entry("twin", "1f602")});
    const auto packs = awaitTask(EmojiCatalog::loadAllPacks());
    EXPECT_EQ(packs[1].packId, "other-name");
    EXPECT_EQ(packs[1].emojis[0].packId, "smileys_extra");
    // Same id in two packs: the later pack owns it, the first position names it.
    EXPECT_EQ(EmojiCatalog::packIdForId("twin"), "animals_nature");
    EXPECT_EQ(EmojiCatalog::composerPlaceholderFor("twin"), ph(1));
    EXPECT_EQ(EmojiCatalog::orderedComposerIds().count("twin"), 3);
    // Same glyph twice: the earlier entry takes the upgrade.
    EXPECT_EQ(EmojiCatalog::upgradeUnicodeEmojisToTokens(u(0x1F600)), ":grinning:");
    // A toned entry answers for its base and the other tones.
    EXPECT_EQ(EmojiCatalog::upgradeUnicodeEmojisToTokens(u(0x1F44D)), ":thumbs:");
    // A malformed codepoint: no glyph, the label in previews.
    EXPECT_EQ(EmojiCatalog::expandTokensForPlainPreview(":bad-code:"), "bad-code");
    // Position 128 and later keep their token text in the composer.
    // Six ids come before the flags pack, so f121 sits at 127 and f122 at 128.
    EXPECT_EQ(EmojiCatalog::compressTokensForComposer(":f0:"), ph(6));
    EXPECT_EQ(EmojiCatalog::composerPlaceholderFor("f121"), ph(127));
    EXPECT_EQ(EmojiCatalog::composerPlaceholderFor("f122"), QString());
    EXPECT_EQ(EmojiCatalog::compressTokensForComposer(":f122:"), ":f122:");
    EXPECT_EQ(EmojiCatalog::expandComposerPlaceholders(
                  EmojiCatalog::compressTokensForComposer(":f0: :f121: :f122:")),
              ":f0: :f121: :f122:");
}

TEST_F(EmojiCatalogFixturePacks, ABrokenManifestFailsTheLoadAndInstallsNothing) {
    writeAll(QJsonArray{entry("grinning", "1f600"),
                        QJsonObject{{"id", "no-file"}, {"codepoint", "1f600"}}});
    awaitFailure<std::runtime_error>(EmojiCatalog::loadAllPacks());
    EXPECT_FALSE(EmojiCatalog::isLoaded());
    EXPECT_TRUE(EmojiCatalog::isKnownId("heart-eyes"));
    writePack("yellow_heads", QJsonArray{entry("grinning", "1f600")});
    EXPECT_EQ(awaitTask(EmojiCatalog::loadAllPacks()).size(), 6);
    EXPECT_FALSE(EmojiCatalog::isKnownId("heart-eyes"));
}

}  // namespace
