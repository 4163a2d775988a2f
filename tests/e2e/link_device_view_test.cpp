// The link-device screen shown offscreen over a dev-server client: both
// sides and the PIN dialog, in both languages.
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "e2e_client.h"
#include "screens/e2e/e2e_link_device_screen.h"
#include "view_fixture.h"

#include <QQuickWindow>

#include <gtest/gtest.h>

namespace {

// Shows the QML screen over a real model and one client. The view uses the model by raw pointer,
// and the model uses the client's services, the toast, the texts and the clock in the same way, so
// teardown goes from the view to the model and then to the rest. Declaring `model` last keeps that
// order in the destructor too.
class LinkDeviceViewTest : public ViewTest {
public:
    static void SetUpTestSuite() { s_server = &DevServer::shared(); }
    // The server is borrowed from DevServer::shared(), so only the pointer is dropped here.
    static void TearDownTestSuite() { s_server = nullptr; }

protected:
    // A fatal failure in SetUp keeps the test body from running, so no test starts without a
    // server. The reset comes before the client is made, so the client never holds state from
    // before it.
    void SetUp() override {
        ASSERT_TRUE(s_server && s_server->isRunning());
        s_server->control("reset");
        ViewTest::SetUp();
        client = std::make_unique<E2eClient>(*s_server, demo::kAdminEmail);
    }
    void TearDown() override {
        // The view goes first, because its QML still refers to the model.
        closeView();
        model.reset();
        ViewTest::TearDown();
    }

    // Returns once the first code is made and the model is idle. The locale is set before the
    // model and the view exist, so the screen comes up in that language at once.
    void open(const QString& locale) {
        l10n.setLocale(locale);
        E2eLinkDeviceScreenModel::Deps deps;
        deps.e2e = client->service.get();
        deps.vault = client->vault.get();
        deps.toast = &toast;
        deps.l10n = &l10n;
        deps.clock = &client->clock;
        // Closes nothing, so the view is still there to be checked after a successful link.
        deps.close = [] { return false; };
        ASSERT_TRUE(client->connectSocket());
        model = std::make_unique<E2eLinkDeviceScreenModel>(std::move(deps));
        show("screens/e2e/E2eLinkDeviceScreen.qml", {{"model", QVariant::fromValue(model.get())}});
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->hasCode() && model->isIdle(); }, 15000));
        settle();
    }

    // Anything in the window, the dialog's overlay included.
    QQuickItem* anywhere(const QString& name) const {
        return view->contentItem()->findChild<QQuickItem*>(name);
    }

    static DevServer* s_server;
    std::unique_ptr<E2eClient> client;
    AppToast toast;
    LocalizationsNotifier l10n{QStringLiteral("en")};
    std::unique_ptr<E2eLinkDeviceScreenModel> model;
};
DevServer* LinkDeviceViewTest::s_server = nullptr;

}  // namespace

TEST_F(LinkDeviceViewTest, BothSidesInBothLanguages) {
    const struct {
        const char* locale;
        const char* title;
        const char* imageButton;
        const char* countdownPrefix;
    } cases[] = {{"en", "Link a device", "Load a code image", "Code expires in 0:"},
                 {"hu", "Eszköz csatolása", "Kódkép betöltése", "A kód lejár: 0:"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // A code waits in the vault, so the link side offers it.
        const QString code = QString::fromLatin1(c.locale);
        open(c.locale);
        EXPECT_EQ(textOf("linkDeviceTitle"), c.title);
        EXPECT_TRUE(shown("loadImageButton"));
        // Nothing has been sent to the vault in this pass yet; the same button is expected further
        // down, after sendToVault().
        EXPECT_FALSE(shown("loadFromVaultButton"));
        EXPECT_EQ(item("loadImageButton")->property("text").toString(), c.imageButton);
        grab(QStringLiteral("link_device_link_side_%1.png").arg(code));

        click("showSegment");
        EXPECT_TRUE(model->showSide());
        // The picture is produced asynchronously, and the item may not exist at first, hence the
        // null check before its property is read. A grab taken earlier could miss the code.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return item("visualCodeImage") &&
                       item("visualCodeImage")->property("ready").toBool();
            },
            15000));
        settle();
        EXPECT_TRUE(shown("linkCode"));
        EXPECT_TRUE(textOf("countdown").startsWith(c.countdownPrefix));
        EXPECT_TRUE(shown("pinBoxes"));
        // The code on screen is rastered finely and drawn without smoothing:
        // its centre is the clear middle, a dark ring surrounds it.
        const QImage shot = grab(QStringLiteral("link_device_show_side_%1.png").arg(code));
        QQuickItem* codeItem = item("linkCode");
        // Scene coordinates are used directly as pixel positions in the grab, which holds while
        // one scene unit is one image pixel.
        const QPointF centre = codeItem->mapToScene(QPointF(140, 110));
        EXPECT_EQ(shot.pixelColor(centre.toPoint()), QColor(Qt::white));
        // x is 140 + 126 - 2 = 264, two units inside the outer edge, so the sample falls on the
        // ring and not on its blended border.
        const QPointF ring = codeItem->mapToScene(QPointF(140 + 126 - 2, 140));
        EXPECT_LT(shot.pixelColor(ring.toPoint()).lightness(), 60);

        model->sendToVault();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return model->isIdle() && !model->sendingToVault(); }, 15000));
        click("linkSegment");
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->vaultActive(); }, 15000));
        settle();
        EXPECT_TRUE(shown("loadFromVaultButton"));
        grab(QStringLiteral("link_device_link_side_vault_%1.png").arg(code));
        // Each language starts from a fresh server state, view and client. The base class steps
        // are called directly, because the fixture's own SetUp and TearDown belong to the whole
        // test. The last pass rebuilds as well, so the final TearDown finds the base set up, and
        // resetting the empty model does nothing.
        closeView();
        model.reset();
        s_server->control("reset");
        ViewTest::TearDown();
        ViewTest::SetUp();
        client = std::make_unique<E2eClient>(*s_server, demo::kAdminEmail);
    }
}

// One model plays both devices: it sends its own code to the vault, loads it back and is unlocked
// with its own PIN.
TEST_F(LinkDeviceViewTest, PinDialogTakesSixDigitsFromTheKeyboard) {
    open("hu");
    model->sendToVault();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->isIdle() && model->vaultActive(); }, 15000));
    settle(200);  // the button row is laid out again with the vault button in it
    click("loadFromVaultButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->pinDialogOpen(); }, 15000))
        << toast.text().toStdString() << " busy=" << model->vaultLoading();
    settle(300);
    QQuickItem* field = anywhere("pinField");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->hasActiveFocus());
    QQuickItem* title = anywhere("pinTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), "Add meg a PIN-t");

    // The keys go to the window and not to the field, so they arrive only if the field really has
    // the focus.
    for (const QChar ch : model->pin().left(5)) QTest::keyClick(view.get(), ch.toLatin1());
    settle();
    EXPECT_FALSE(anywhere("pinConfirm")->isEnabled());
    QTest::keyClick(view.get(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(model->pinDialogOpen());  // five digits do not submit
    grab("link_device_pin_dialog_hu.png");

    // The spy must exist before the sixth key, since that key submits and the signal could
    // otherwise be missed.
    QSignalSpy handled(model.get(), &E2eLinkDeviceScreenModel::codeHandled);
    QTest::keyClick(view.get(), model->pin().back().toLatin1());  // the sixth submits at once
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled.count() == 1; }, 15000));
    EXPECT_TRUE(handled.first().first().toBool());
    EXPECT_EQ(toast.text(),
              "Ez az eszköz mostantól olvashatja a titkosított csevegéseidet és jegyzeteidet");
    settle();
    EXPECT_FALSE(model->pinDialogOpen());
}
