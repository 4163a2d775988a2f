/*
 * Checks the per-contact settings kept on the device: nicknames, copied avatar pictures and the
 * ids of hidden media messages. Nicknames and hidden ids live in the shared Prefs store under keys
 * built from the user or conversation id, while avatars are files in a folder given to the
 * constructor. The fixture points both at a temporary folder, and some tests read or write raw
 * Prefs keys to check the stored form or plant a corrupt value.
 */
#include "core/chat/contact_prefs.h"

#include "core/base/prefs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ContactPrefsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<ContactPrefs> prefs;

    void SetUp() override {
        Prefs::overridePath(dir.filePath("prefs.ini"));
        prefs = std::make_unique<ContactPrefs>(dir.filePath("support/contact_avatars"));
    }
    // The override is static and would otherwise carry over into later tests in the same process.
    void TearDown() override { Prefs::overridePath({}); }

    // Creates missing parent folders first. The file is closed when f goes out of scope, so the
    // bytes are on disk once the caller has the path.
    QString writeFile(const QString& relative, const QByteArray& bytes) {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

}  // namespace

TEST_F(ContactPrefsTest, NicknamesAreTrimmedAndBlanksRemoveThem) {
    struct Case {
        std::optional<QString> input;
        std::optional<QString> stored;
    } cases[] = {
        {QString("  Bence  "), QString("Bence")},
        {QString("   "), std::nullopt},
        {QString("Öcsi"), QString("Öcsi")},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // A nickname is set before each case, so a blank or missing input has to remove it, not
        // merely store nothing.
        prefs->setNickname("u-bence", QString("Previous"));
        prefs->setNickname("u-bence", c.input);
        EXPECT_EQ(prefs->nickname("u-bence"), c.stored) << c.input.value_or("<none>").toStdString();
    }
    // Holds because the last case removes the nickname; a case added after it must do the same.
    EXPECT_FALSE(Prefs::instance().contains("contact_nick_u-bence"));
}

TEST_F(ContactPrefsTest, LocalAvatarTakesItsExtensionFromTheFileNameOnly) {
    struct Case {
        const char* source;
        const char* fileName;
    } cases[] = {
        {"pictures/bence.png", "u-bence.png"},
        {"pictures/bence", "u-bence.jpg"},
        // A dot in a folder name is no extension.
        {"my.photos/bence", "u-bence.jpg"},
        {"my.photos/bence.JPEG", "u-bence.JPEG"},
        {"pictures/bence.", "u-bence.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // The bytes name their source. All cases share one user id, so a copy left from the
        // previous case would fail the content check.
        const QString source = writeFile(c.source, QByteArray("picture of ") + c.source);
        const QString stored = prefs->saveLocalAvatar("u-bence", source);
        EXPECT_EQ(stored, QDir(prefs->avatarFolder()).filePath(c.fileName));
        EXPECT_EQ(prefs->localAvatarPath("u-bence"), stored);
        QFile copy(stored);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), QByteArray("picture of ") + c.source);
    }
}

TEST_F(ContactPrefsTest, AUserIdThatIsNoPlainNameIsRefused) {
    const QString source = writeFile("pictures/p.png", "x");
    // The source is a valid file, so the id alone causes the refusal.
    for (const char* id : {"../evil", "a/b", "..", "", "u bence", "C:\\x", ".hidden"}) {
        SCOPED_TRACE(id);
        EXPECT_THROW(prefs->saveLocalAvatar(id, source), ContactAvatarError);
        EXPECT_FALSE(prefs->localAvatarPath(id));
    }
    // Joined to support/contact_avatars, the id "../evil" would have ended up here, one folder
    // above.
    EXPECT_FALSE(QFile::exists(dir.filePath("support/evil.png")));
    // A missing source reaches the caller and stores nothing.
    EXPECT_THROW(prefs->saveLocalAvatar("u-bence", dir.filePath("missing.png")),
                 ContactAvatarError);
    EXPECT_FALSE(prefs->localAvatarPath("u-bence"));
}

TEST_F(ContactPrefsTest, HiddenMediaSurvivesCorruptValues) {
    EXPECT_TRUE(prefs->hiddenMessageIds("c-1").isEmpty());
    prefs->hideMessage("c-1", "m-1");
    prefs->hideMessage("c-1", "m-2");
    // Hiding the same message twice leaves one entry.
    prefs->hideMessage("c-1", "m-1");
    EXPECT_EQ(prefs->hiddenMessageIds("c-1"), (QSet<QString>{"m-1", "m-2"}));

    struct Case {
        const char* stored;
        QSet<QString> read;
    } cases[] = {
        {"not json", {}},
        {"{\"m-1\": true}", {}},
        {"[\"m-1\", 42]", {"m-1", "42"}},
    };
    // Text that is no JSON and JSON that is no array both read as empty; inside an array, the
    // number 42 becomes the id "42".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Prefs::instance().setString("hidden_media_c-2", c.stored);
        EXPECT_EQ(prefs->hiddenMessageIds("c-2"), c.read);
    }
    // The next hide overwrites a corrupt value with a valid list.
    Prefs::instance().setString("hidden_media_c-2", "not json");
    prefs->hideMessage("c-2", "m-9");
    EXPECT_EQ(Prefs::instance().string("hidden_media_c-2"), QString("[\"m-9\"]"));

    prefs->unhideAllMedia("c-1");
    EXPECT_TRUE(prefs->hiddenMessageIds("c-1").isEmpty());
    // The key itself goes, rather than staying behind with an empty list.
    EXPECT_FALSE(Prefs::instance().contains("hidden_media_c-1"));
}
