// The profile page as a person reaches it: Settings from the rail, the
// profile entry, a new photo picked and framed, then removed after a
// question, a new name, and a password the server refuses with its own
// words; no biometric card on this desktop. In English and in Hungarian.

#include "journey.h"
#include "picked_file.h"

#include <QImage>
#include <QTemporaryDir>

namespace {

struct ProfileTexts {
    QString language;
    QString photoUpdated;
    QString removeTitle;
    QString nameTitle;
    QString passwordTitle;
};

class ProfileJourney : public Journey {
protected:
    void openProfile() {
        click(QStringLiteral("railSettings"));
        ASSERT_TRUE(waitShown(QStringLiteral("settingsList")));
        ASSERT_TRUE(scrollAndClick(QStringLiteral("settingsList"),
                                   QStringLiteral("settingsProfileHeader")));
        ASSERT_TRUE(waitShown(QStringLiteral("profileName")));
        EXPECT_TRUE(waitStill(find(QStringLiteral("profilePasswordRow"))));
    }
    // Types into the question's field, which has the focus at once, and saves.
    void answer(const QString& text) {
        ASSERT_TRUE(waitShown(QStringLiteral("adminPromptOk")));
        EXPECT_TRUE(waitStill(find(QStringLiteral("adminPromptOk"))));
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Backspace);
        type(text);
        click(QStringLiteral("adminPromptOk"));
    }
    bool avatarShowsPicture() {
        QQuickItem* avatar = find(QStringLiteral("profileAvatar"));
        return avatar && avatar->property("showsServerPicture").toBool();
    }
    void walk(const ProfileTexts& t);
};

void ProfileJourney::walk(const ProfileTexts& t) {
    QTemporaryDir files;
    const QString picture = files.path() + "/me.png";
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(QColor(0xE8, 0x8A, 0x5C));
    ASSERT_TRUE(photo.save(picture, "PNG"));

    startApp(t.language);
    signIn(QString::fromLatin1(demo::kAdminEmail));
    container().overrideWith(mediaDialogsProvider,
                             std::unique_ptr<MediaDialogs>(new PickedFileDialog(picture)));
    openProfile();
    EXPECT_TRUE(waitForText(QStringLiteral("anna@quillo.test"), QStringLiteral("profileEmail")));
    EXPECT_EQ(find(QStringLiteral("profileRemovePhotoRow")), nullptr);
    // Linux offers no biometric check: no card for it.
    EXPECT_EQ(find(QStringLiteral("profileBiometricCard")), nullptr);
    screenshot("profile_journey_" + t.language);

    // A new photo: picked, framed, uploaded and shown at once.
    click(QStringLiteral("profileCameraButton"));
    ASSERT_TRUE(waitShown(QStringLiteral("cropDone")));
    EXPECT_TRUE(waitStill(find(QStringLiteral("cropDone"))));
    screenshot("profile_journey_crop_" + t.language);
    click(QStringLiteral("cropDone"));
    EXPECT_TRUE(waitForText(t.photoUpdated));
    EXPECT_TRUE(waitFor([&] { return avatarShowsPicture(); }));
    EXPECT_TRUE(waitShown(QStringLiteral("profileRemovePhotoRow")));
    screenshot("profile_journey_photo_" + t.language);

    // A new name, shown in the header.
    click(QStringLiteral("profileNameRow"));
    ASSERT_TRUE(waitForText(t.nameTitle, QStringLiteral("adminPromptTitle")));
    screenshot("profile_journey_name_" + t.language);
    answer(QStringLiteral("Anna Kovács"));
    EXPECT_TRUE(waitForText(QStringLiteral("Anna Kovács"), QStringLiteral("profileName")));

    // Too short: the server says why, and the old password still works.
    click(QStringLiteral("profilePasswordRow"));
    ASSERT_TRUE(waitForText(t.passwordTitle, QStringLiteral("adminPromptTitle")));
    answer(QStringLiteral("abc"));
    EXPECT_TRUE(waitForText(QStringLiteral("Password must be at least 8 characters")));
    screenshot("profile_journey_password_refused_" + t.language);
    EXPECT_EQ(server().signIn(QString::fromLatin1(demo::kAdminEmail)).status, 200);

    // Removing asks first.
    click(QStringLiteral("profileRemovePhotoRow"));
    ASSERT_TRUE(waitForText(t.removeTitle, QStringLiteral("choiceDialogTitle")));
    screenshot("profile_journey_remove_" + t.language);
    click(QStringLiteral("choice_ok"));
    EXPECT_TRUE(waitGone(QStringLiteral("profileRemovePhotoRow")));
    EXPECT_TRUE(waitFor([&] { return !avatarShowsPicture(); }));
}

}  // namespace

TEST_F(ProfileJourney, PhotoNameAndARefusedPasswordInEnglish) {
    walk({QStringLiteral("en"), QStringLiteral("Profile photo updated"),
          QStringLiteral("Remove avatar?"), QStringLiteral("Display name"),
          QStringLiteral("New password")});
}

TEST_F(ProfileJourney, PhotoNameAndARefusedPasswordInHungarian) {
    walk({QStringLiteral("hu"), QString::fromUtf8("Profilk\u00E9p friss\u00EDtve"),
          QString::fromUtf8("Avatar elt\u00E1vol\u00EDt\u00E1sa?"),
          QString::fromUtf8("Megjelen\u00EDtett n\u00E9v"),
          QString::fromUtf8("\u00DAj jelsz\u00F3")});
}
