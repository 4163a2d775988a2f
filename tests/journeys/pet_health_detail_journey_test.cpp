// One kitten's health record as a person reaches it in the running client:
// the home's weight card or the cat settings' "Health records" tile, the
// list, a kitten's card, its detail; the identity numbers shown and hidden
// again, a weigh-in picked on the gram dial and saved, the new weight on the
// card, and back to the list. In Hungarian a sparse record and the dial
// left with Escape.

#include "journey.h"
#include "platform/recording_share_layer.h"
#include "services/upload/upload_video_prepare.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

namespace {

class PetHealthDetailJourney : public Journey {
protected:
    QTemporaryDir reports;

    void TearDown() override {
        setUploadTempFolder({});
        Journey::TearDown();
    }
    // The desktop's share function stands recorded, not opened.
    RecordingShareLayer* recordShares() {
        setUploadTempFolder(reports.path());
        return &static_cast<RecordingShareLayer&>(container().overrideWith(
            shareLayerProvider,
            std::unique_ptr<ShareLayer>(std::make_unique<RecordingShareLayer>())));
    }
    void toListFromHome(const QString& language) {
        startApp(language);
        signIn(QString::fromLatin1(demo::kAdminEmail));
        ASSERT_TRUE(waitShown(QStringLiteral("kittenWeightDiffRow")));
        click(QStringLiteral("kittenWeightDiffRow"));
        ASSERT_TRUE(waitShown(QStringLiteral("kittenHealthListScreen")));
    }
    // Clicks the list's card of the kitten called `name`.
    void openCard(const QString& name) { ASSERT_NO_FATAL_FAILURE(openKittenHealthCard(name)); }
    void backToList() {
        // The pages below keep their own back buttons: the top page's is the last.
        ASSERT_TRUE(clickTopmost(QStringLiteral("diagnosticsBack")));
        ASSERT_TRUE(waitGone(QStringLiteral("kittenHealthDetailScreen")));
        ASSERT_TRUE(waitShown(QStringLiteral("kittenHealthListScreen")));
    }
    QQuickItem* transponderPill() {
        QQuickItem* row = find(QStringLiteral("kittenSensitiveRow_microchip"));
        if (!row) return nullptr;
        for (QQuickItem* pill : findAll(QStringLiteral("kittenSensitivePill")))
            if (row->isAncestorOf(pill)) return pill;
        return nullptr;
    }
};

}  // namespace

TEST_F(PetHealthDetailJourney, FromTheHomeCardToADetailAWeighInAndBackToTheList) {
    toListFromHome(QStringLiteral("en"));
    openCard(QStringLiteral("Mici"));
    ASSERT_TRUE(waitForText(QStringLiteral("Mici"), QStringLiteral("diagnosticsTitle")));
    ASSERT_TRUE(waitForText(QStringLiteral("4100 g"), QStringLiteral("kittenLastWeightGrams")));
    settle();
    screenshot(QStringLiteral("pet_health_detail_full_en"));

    // The administrator's numbers: masked, shown, masked again.
    ASSERT_TRUE(waitForText(QStringLiteral("....."), QStringLiteral("kittenSensitiveValue")));
    ASSERT_TRUE(waitFor([&] { return transponderPill() && transponderPill()->isVisible(); }));
    screenshot(QStringLiteral("pet_health_detail_masked_en"));
    clickItem(transponderPill());
    ASSERT_TRUE(
        waitForText(QStringLiteral("900123000000001"), QStringLiteral("kittenSensitiveValue")));
    screenshot(QStringLiteral("pet_health_detail_revealed_en"));
    clickItem(transponderPill());
    ASSERT_TRUE(
        waitTextGone(QStringLiteral("900123000000001"), QStringLiteral("kittenSensitiveValue")));

    // A weigh-in: the dial opens at the last weight; two rows up is 4102 g.
    click(QStringLiteral("kittenDetailAddWeight"));
    ASSERT_TRUE(waitShown(QStringLiteral("kelvixWeightGramDial")));
    ASSERT_TRUE(waitForText(QStringLiteral("4100 g"), QStringLiteral("kelvixWeightGramValue")));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    ASSERT_TRUE(waitForText(QStringLiteral("4102 g"), QStringLiteral("kelvixWeightGramValue")));
    settle();
    screenshot(QStringLiteral("pet_health_detail_dial_en"));
    click(QStringLiteral("kelvixWeightGramSave"));
    ASSERT_TRUE(waitGone(QStringLiteral("kelvixWeightGramDial")));
    ASSERT_TRUE(waitForText(QStringLiteral("4102 g"), QStringLiteral("kittenLastWeightGrams")));
    EXPECT_TRUE(waitForText(QStringLiteral("+2 g")));

    // The report goes to the share function, then its toast.
    RecordingShareLayer* shares = recordShares();
    click(QStringLiteral("kittenDetailExport"));
    ASSERT_TRUE(waitForText(QStringLiteral("Health report ready to share")));
    ASSERT_EQ(shares->shared.size(), 1);
    EXPECT_EQ(shares->shared.at(0).subject, QString::fromUtf8("Mici — health report"));

    // Further down: the vaccinations and the weekly reports.
    ASSERT_TRUE(scrollIntoView(QStringLiteral("kittenHealthDetailFlick"),
                               QStringLiteral("kittenDetailVaccinations")));
    ASSERT_TRUE(scrollIntoView(QStringLiteral("kittenHealthDetailFlick"),
                               QStringLiteral("kittenDetailReportHeading")));
    settle();
    screenshot(QStringLiteral("pet_health_detail_full_lower_en"));

    backToList();
}

TEST_F(PetHealthDetailJourney, HungarianFromSettingsASparseRecordAndTheDialLeft) {
    startApp(QStringLiteral("hu"));
    signIn(QString::fromLatin1(demo::kAdminEmail));
    ASSERT_TRUE(waitShown(QStringLiteral("railSettings")));
    click(QStringLiteral("railSettings"));
    ASSERT_TRUE(
        scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsKittenRow")));
    ASSERT_TRUE(waitShown(QStringLiteral("settingsKittenHealthRecords")));
    click(QStringLiteral("settingsKittenHealthRecords"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenHealthListScreen")));

    openCard(QStringLiteral("bogyó"));
    ASSERT_TRUE(waitForText(QStringLiteral("3050 g"), QStringLiteral("kittenLastWeightGrams")));
    settle();
    screenshot(QStringLiteral("pet_health_detail_sparse_hu"));

    // The dial, then Escape: nothing is saved.
    click(QStringLiteral("kittenDetailAddWeight"));
    ASSERT_TRUE(waitShown(QStringLiteral("kelvixWeightGramDial")));
    press(Qt::Key_Up);
    ASSERT_TRUE(waitForText(QStringLiteral("3049 g"), QStringLiteral("kelvixWeightGramValue")));
    screenshot(QStringLiteral("pet_health_detail_dial_hu"));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitGone(QStringLiteral("kelvixWeightGramDial")));
    EXPECT_TRUE(waitForText(QStringLiteral("3050 g"), QStringLiteral("kittenLastWeightGrams")));
    ASSERT_TRUE(scrollIntoView(QStringLiteral("kittenHealthDetailFlick"),
                               QStringLiteral("kittenDetailReportsMessage")));
    ASSERT_TRUE(waitForText(QString::fromUtf8("A heti összefoglaló hétfő reggel frissül."),
                            QStringLiteral("kittenDetailReportsMessage")));
    settle();
    screenshot(QStringLiteral("pet_health_detail_sparse_lower_hu"));

    backToList();
    openCard(QStringLiteral("Mici"));
    ASSERT_TRUE(waitForText(QStringLiteral("4100 g"), QStringLiteral("kittenLastWeightGrams")));
    screenshot(QStringLiteral("pet_health_detail_full_hu"));

    backToList();
}
