/*
 * Loads QML into a view and checks what a user would see of the sign-in screen, the toasts, the
 * page stack, the painted icons and the biometric offer. A test usually builds the C++ object
 * first, hands it to the QML as a property, acts on it or on an item found by its object name,
 * lets the view settle, and then reads texts, visibility or pixels. Where those objects are locals
 * of the test, closeView() comes before the end, so that the QML goes before what it is bound to.
 * Two plain tests check how icon files are picked and read, without a view.
 */
#include "await_task.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "fake_clock.h"
#include "root/app_root.h"
#include "screens/session/setup_screen.h"
#include "services/session/biometric_login.h"
#include "sign_in_fixture.h"
#include "view_fixture.h"
#include "widgets/common/brand_icon_items.h"
#include "widgets/session/biometric_enrollment_listener.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTemporaryDir>

namespace {

// Goes in as a plain QObject pointer for the QML's typed property to take. The variant owns
// nothing: the caller keeps the object alive while the page uses it.
QVariant qobj(QObject* o) {
    return QVariant::fromValue(o);
}

// The sign-in screen over a fake session and an unsupported-by-default device.
struct SetupViewTest : ViewTest, SignInScreenFakes {
    // A fixed moment instead of the current time, so that results do not change with the day of
    // the run.
    SetupViewTest() : SignInScreenFakes(QDateTime(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC)) {}

    // The model is made here but the page is not, which leaves each test room to set up the fakes
    // before openScreen(), where the check of the server begins.
    void SetUp() override {
        ViewTest::SetUp();
        makeModel();
    }
    void openScreen(const QString& locale = "en") {
        // Set before the page loads, so its first texts are already in the wanted language.
        l10n.setLocale(locale);
        show("screens/session/SetupScreen.qml", {{"model", qobj(model.get())}});
    }
};

}  // namespace

TEST_F(SetupViewTest, CheckingThenSignInForm) {
    openScreen();
    EXPECT_EQ(backend.count("check"), 1);  // the screen starts the check itself
    EXPECT_TRUE(shown("checkingLoader"));
    EXPECT_EQ(textOf("statusText"), "Connecting to the server...");
    EXPECT_EQ(textOf("productName"), "Quillo");
    EXPECT_EQ(textOf("tagline"), "Messaging reimagined..");
    EXPECT_EQ(textOf("footer"), "Brontel 2026");
    EXPECT_FALSE(shown("emailField"));

    // The fake leaves the check pending until answer(), which is why the connecting state could be
    // looked at above.
    answer();
    EXPECT_TRUE(shown("emailField"));
    EXPECT_TRUE(shown("passwordField"));
    EXPECT_FALSE(shown("displayNameField"));
    EXPECT_FALSE(shown("welcomeCard"));
    EXPECT_FALSE(shown("biometricButton"));
    EXPECT_EQ(item("submitButton")->property("text").toString(), "Sign in");
    grab("quillo_setup_login_en.png");
}

TEST_F(SetupViewTest, EnterInThePasswordSignsInOnce) {
    openScreen();
    answer();
    typeSignInFields(root, "  anna@example.com ", " pw ");
    item("emailFieldInput")->forceActiveFocus();
    // Return in the e-mail field must only move the focus; the login count is still 0 after it.
    QTest::keyClick(view.get(), Qt::Key_Return);  // moves on to the password
    settle();
    EXPECT_TRUE(item("passwordFieldInput")->hasActiveFocus());
    EXPECT_EQ(backend.count("login"), 0);
    QTest::keyClick(view.get(), Qt::Key_Return);
    settle();
    ASSERT_EQ(backend.count("login"), 1);
    // Both fields were typed with spaces around them. The e-mail is sent trimmed, the password
    // exactly as typed, since spaces can be part of it.
    EXPECT_EQ(backend.calls.last().email, "anna@example.com");
    EXPECT_EQ(backend.calls.last().password, " pw ");
    // Read before answer(), while the login is still pending: the focus has left the field and the
    // button takes no second click.
    EXPECT_FALSE(item("passwordFieldInput")->hasActiveFocus());
    EXPECT_FALSE(item("submitButton")->isEnabled());  // busy
    // Set after the login was sent but before it is answered: the fake settles the outcome only in
    // answer().
    backend.failWith = "Invalid email or password";
    answer();
    EXPECT_TRUE(shown("errorText"));
    EXPECT_EQ(textOf("errorText"), "Invalid email or password");
    EXPECT_TRUE(item("submitButton")->isEnabled());
}

TEST_F(SetupViewTest, FirstAdministratorForm) {
    // Has to be set before the page opens, because opening it starts the check whose answer picks
    // this form.
    backend.needsSetup = true;
    openScreen();
    answer();
    EXPECT_TRUE(shown("welcomeCard"));
    EXPECT_TRUE(shown("displayNameField"));
    EXPECT_EQ(item("submitButton")->property("text").toString(), "Create admin account");
    // The spaces are there to show that the name is trimmed as well: " Mum " is registered as
    // "Mum".
    item("displayNameFieldInput")->setProperty("text", " Mum ");
    typeSignInFields(root, "mum@home.lan", "pw");
    click("submitButton");
    ASSERT_EQ(backend.count("register"), 1);
    EXPECT_EQ(backend.calls.last().displayName, "Mum");
    grab("quillo_setup_register_en.png");
}

TEST_F(SetupViewTest, UnreachableAndRetryInHungarian) {
    openScreen("hu");
    EXPECT_EQ(textOf("statusText"), "Kapcsolódás a szerverhez…");
    // The check is never answered here. Moving the fake clock on by 8000 makes the screen give up,
    // without any real waiting.
    clock.advance(8000);
    settle();
    EXPECT_TRUE(shown("unreachableIcon"));
    EXPECT_TRUE(shown("retryButton"));
    EXPECT_EQ(textOf("statusText"), "Nem érhető el a szerver");
    grab("quillo_setup_unreachable_hu.png");
    click("retryButton");
    // One check from opening the screen and one from the retry, which also brings the loader back.
    EXPECT_EQ(backend.count("check"), 2);
    EXPECT_TRUE(shown("checkingLoader"));
}

TEST_F(SetupViewTest, HungarianSignInWithBiometricButton) {
    // The button needs both saved credentials and an enrolled kind, and both are in place before
    // the page opens. The kind also sets the wording: face gives "Face ID" below.
    awaitTask(biometric.enable("a@b.c", "pw"));
    platform.enrolled = {BiometricKind::face};
    openScreen("hu");
    answer();
    EXPECT_TRUE(shown("biometricButton"));
    EXPECT_EQ(item("biometricButton")->property("text").toString(), "Bejelentkezés Face ID-val");
    EXPECT_EQ(textOf("orUseEmail"), "vagy e-mail és jelszó");
    EXPECT_EQ(item("submitButton")->property("text").toString(), "Bejelentkezés");
    grab("quillo_setup_login_hu.png");
    click("biometricButton");
    // Nothing was typed into the form, so this login comes from the credentials saved by enable()
    // above.
    EXPECT_EQ(backend.count("login"), 1);
}

TEST_F(ViewTest, ToastHostShowsSlidesAndClosesOnTap) {
    AppToast toast;
    showText(R"(
import QtQuick
import Quillo
Item {
    id: page
    required property AppToast toast
    AppToastHost { anchors.fill: parent; toast: page.toast }
})",
             {{"toast", qobj(&toast)}});
    EXPECT_FALSE(shown("toastCard"));
    // The second argument puts the card at the top. The later show() goes without it, and its card
    // lands at the bottom.
    toast.error("Upload failed", true);
    settle(600);  // past the 450 ms entrance
    ASSERT_TRUE(shown("toastCard"));
    EXPECT_EQ(textOf("toastText"), "Upload failed");
    EXPECT_TRUE(shown("toastIcon"));
    // The same item serves both toasts, so this pointer is used again after show() has replaced
    // the error.
    QQuickItem* card = item("toastCard");
    EXPECT_NEAR(card->y(), 30, 0.5);  // at the top, 30 from the edge
    grab("quillo_toast_top.png");

    toast.show("Saved");
    settle(600);
    EXPECT_FALSE(shown("toastIcon"));  // the plain kind has none
    // Measured at the card's lower edge, so its own height does not matter: in a view 760 high
    // that edge is at 730.
    EXPECT_NEAR(card->y() + card->height(), view->height() - 30, 0.5);
    click("toastCard");
    EXPECT_FALSE(toast.isVisible());
    EXPECT_FALSE(shown("toastCard"));
    // The page is bound to a toast that lives on this test's stack, so it has to go first.
    closeView();
}

TEST_F(ViewTest, PageStackFollowsTheNavigator) {
    // Declared first and so destroyed last: the hooks below point into it and build their models
    // from it.
    ProviderContainer c;
    // Pushed pages come in their desktop frame, which reads the app.
    AppRoot app(c);
    // A global pointer to a local object; it is cleared at the end of the test.
    AppRoot::setInstance(&app);
    AppNavigationStackObserver stack;
    AppNavigator::Hooks hooks;
    hooks.stackObserver = &stack;
    hooks.l10n = &c.read(appLocalizationsProvider);
    // The navigator passes in the parent, which decides how long the model lives. Further down the
    // parent turns out to be the page item itself.
    hooks.createModel = [&c](const AppPage& page, QObject* parent) {
        return PageRegistry::createModel(c, page, parent);
    };
    // A root nobody registered: the placeholder page, which needs no session.
    AppNavigator nav(AppPage{"TestRootScreen", {}}, "/", hooks);
    showText(R"(
import QtQuick
import Quillo
Item {
    id: page
    required property AppNavigator navigator
    AppPageStack { objectName: "stack"; anchors.fill: parent; navigator: page.navigator }
})",
             {{"navigator", qobj(&nav)}});
    QQuickItem* stackView = item("stack");
    ASSERT_NE(stackView, nullptr);
    EXPECT_EQ(stackView->property("depth").toInt(), 1);
    nav.pushRoute("settings/people");
    c.read(appLocalizationsProvider).setLocale("hu");
    // Long enough for the page to be pushed and to take on the language, which was changed only
    // after pushRoute().
    settle(400);
    EXPECT_EQ(stackView->property("depth").toInt(), 2);
    auto* top = stackView->property("currentItem").value<QQuickItem*>();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->objectName(), "appRouteShell");
    // Points the lookups at the pushed page. The root below it is a placeholder page too, so a
    // search from the top could find the wrong texts.
    root = top;
    EXPECT_EQ(textOf("placeholderTitle"), "Emberek");
    EXPECT_EQ(textOf("placeholderText"), "Ez a képernyő hamarosan elkészül.");
    grab("quillo_placeholder_hu.png");
    // The page item holds its model; back pops it, the model lasts through the
    // transition (no binding loses it) and goes with the item.
    QPointer<QObject> model = nav.modelFor(nav.top().id);
    // A QPointer turns null when its object is deleted, so the checks below can tell when the
    // model dies without touching freed memory.
    ASSERT_TRUE(model);
    EXPECT_EQ(model->parent(), top);
    root = top;
    click("placeholderBack");
    // 100 ms is still inside the pop transition, where the model must be alive; the further 400 ms
    // go past its end, where it must be gone.
    settle(100);
    EXPECT_TRUE(model);
    settle(400);
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(stackView->property("depth").toInt(), 1);
    EXPECT_FALSE(model);
    closeView();
    // Only after the view is closed, because its pages read the app; left set, the pointer would
    // dangle once this test returns.
    AppRoot::setInstance(nullptr);
}

TEST_F(ViewTest, BrandIconsDrawTheirArtwork) {
    showText(R"(
import QtQuick
import Quillo
Rectangle {
    color: "white"
    AppBrandBubbleIcon { objectName: "brand"; x: 40; y: 40; size: 96 }
    AppIdentityIcon { x: 200; y: 40; size: 96; iconAsset: "assets/icon/app_icon.png" }
    AppIdentityIcon { x: 320; y: 40; size: 96; iconAsset: "assets/icon/cat2.png" }
    AppSpeechBubbleIcon { x: 440; y: 40; size: 96; color: Theme.primary }
    AppLoader { x: 560; y: 40; size: 36; spectacular: true }
    AppLoader { x: 620; y: 40; size: 20 }
    AppLoader { x: 660; y: 40; size: 36; progress: 0.4 }
    MobileGlassFab { x: 720; y: 40; iconName: "home"; stroked: true; borderWidth: 1.5; borderColor: "#DDD" }
    OfflineBanner { y: 200; width: parent.width; shown: true; text: "You're offline" }
})");
    settle(300);
    const QImage image = grab("quillo_brand_icons.png");
    // The picture is in device pixels while the QML positions are not. On a 2x screen at(46, 88)
    // reads the pixel (92, 176).
    const qreal dpr = view->devicePixelRatio();
    auto at = [&](int x, int y) { return image.pixelColor(int(x * dpr), int(y * dpr)); };
    // The gradient square's corner is cut round; its left edge is blue.
    EXPECT_GT(at(41, 41).lightness(), 240);
    // The icon starts at (40, 40) and is 96 wide, so this is 6 px in from its left edge and
    // halfway down, 40 + 48.
    const QColor edge = at(46, 88);
    EXPECT_GT(edge.blue(), edge.red());
    // The identity icon: rounded (white corner), gradient inside.
    EXPECT_GT(at(201, 41).lightness(), 240);
    // 12 px in from the left edge of the icon at x 200, and again halfway down.
    const QColor inside = at(212, 88);
    EXPECT_LT(inside.lightness(), 220);
    EXPECT_GT(inside.blue(), inside.green());
    // The tinted bubble is in the primary colour where opaque.
    const QColor tinted = at(488, 70);
    // Sampled at the icon's middle column, 440 + 48. 0x7C is 124, so red may lie between 116 and
    // 132; blue, 240, between 232 and 248.
    EXPECT_NEAR(tinted.red(), 0x7C, 8);
    EXPECT_NEAR(tinted.blue(), 0xF0, 8);
    EXPECT_TRUE(shown("offlineBanner"));
}

// Identity icons are shipped at the sizes they are shown at (and twice
// that): an icon is read from the smallest copy that covers its pixels, never
// the full-size art scaled down on every paint.
TEST(SizedIcons, SmallestShippedCopyThatCoversThePixels) {
    const QString icons = QStringLiteral(":/qt/qml/Quillo/assets/icon/");
    // At 16 the 15 px copy is too small, so 18 is taken; 40 passes 36 and goes up to 96; 193 is
    // beyond the largest copy, 192, and the path comes back unchanged. So does the path of a file
    // without copies, or of one that does not exist.
    const struct {
        const char* icon;
        int pixels;
        const char* expected;
    } cases[] = {
        {"app_icon.png", 15, "app_icon_15.png"},  // the rail
        {"app_icon.png", 16, "app_icon_18.png"},
        {"app_icon.png", 18, "app_icon_18.png"},  // the title strip
        {"cat2.png", 36, "cat2_36.png"},          // the title strip at 2x
        {"cat2.png", 40, "cat2_96.png"},
        {"cat2.png", 96, "cat2_96.png"},  // the splash
        {"app_icon.png", 192, "app_icon_192.png"},
        {"app_icon.png", 193, "app_icon.png"},        // larger than any copy: the art
        {"splash_halo.png", 150, "splash_halo.png"},  // no copies
        {"missing.png", 18, "missing.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sizedIconPath(icons + c.icon, c.pixels), icons + c.expected)
            << c.icon << " at " << c.pixels;
    }
    // Every copy is the size its name says.
    for (const char* icon : {"app_icon", "cat2"}) {
        // The choice above goes by file names alone, so a wrongly sized copy would pass it. A copy
        // that is absent fails here as well, since a null image measures 0 by 0.
        for (int size : {15, 18, 30, 36, 96, 192}) {
            const QString path =
                icons + QString::fromLatin1(icon) + QStringLiteral("_%1.png").arg(size);
            EXPECT_EQ(QImage(path).size(), QSize(size, size)) << path.toStdString();
        }
    }
}

// Icon files are read by what their name says, and by what they hold when
// the name is wrong.
TEST(IconImages, ReadByNameAndByContentWhenTheNameIsWrong) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    ASSERT_TRUE(photo.save(dir.filePath("photo.png"), "JPG"));  // a JPEG named .png
    ASSERT_TRUE(photo.save(dir.filePath("photo.jpg"), "JPG"));
    QFile broken(dir.filePath("broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not an image");
    // Closed before the cases run, so that the bytes have left the file's buffer.
    broken.close();
    // The sources come in four spellings: a qrc: URL, a :/ resource path, a plain file path and a
    // file: URL.
    const struct {
        QString source;
        QSize size;  // empty: no image
    } cases[] = {
        {QStringLiteral("qrc:/qt/qml/Quillo/assets/icon/app_icon_15.png"), {15, 15}},
        {QStringLiteral(":/qt/qml/Quillo/assets/icon/splash_halo.png"), {150, 150}},
        {dir.filePath("photo.png"), {40, 30}},
        {QUrl::fromLocalFile(dir.filePath("photo.jpg")).toString(), {40, 30}},
        {dir.filePath("broken.png"), {}},
        {dir.filePath("missing.png"), {}},
    };
    for (const auto& c : cases) {
        // The 24 by 24 asked for does not scale these pictures: each is expected at its own size,
        // such as 40 by 30.
        const QImage image = loadIconImage(c.source, QSize(24, 24));
        // A null image reports 0 by 0 while QSize() is -1 by -1, so the null case is mapped by
        // hand to match the {} in the table.
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.size) << c.source.toStdString();
        if (!image.isNull()) {
            // One format for all that load, including the JPEG, which has no alpha of its own.
            EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied)
                << c.source.toStdString();
        }
    }
}

// Drawn at 18 px (the title strip), the icon is the shipped 18 px copy inside
// its rounded corners.
TEST_F(ViewTest, IdentityIconIsDrawnFromTheCopyOfItsSize) {
    showText(R"(
import QtQuick
import Quillo
Rectangle {
    color: "white"
    width: 100; height: 60
    AppIdentityIcon { x: 10; y: 10; size: 18; iconAsset: "assets/icon/cat2.png" }
    AppIdentityIcon { x: 40; y: 10; size: 15; iconAsset: "assets/icon/app_icon.png" }
})");
    settle(50);
    // At 2x an 18 px icon covers 36 pixels and would come from another copy, so the comparison
    // below only holds at 1x.
    if (!qFuzzyCompare(view->devicePixelRatio(), 1.0)) GTEST_SKIP() << "needs a 1x screen";
    const QImage image = grab().convertToFormat(QImage::Format_ARGB32);
    // Position and size repeat the QML above and have to change with it; both icons sit at y 10.
    const struct {
        const char* copy;
        int x;
        int size;
    } icons[] = {{"cat2_18.png", 10, 18}, {"app_icon_15.png", 40, 15}};
    for (const auto& icon : icons) {
        const QImage shipped = QImage(QStringLiteral(":/qt/qml/Quillo/assets/icon/") + icon.copy)
                                   .convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(shipped.isNull()) << icon.copy;
        // The middle, away from the rounded corners: the copy's pixels over white.
        int differing = 0;
        // The middle third each way: 6 to 11 for the 18 px icon, which is 36 pixels, and 5 to 9
        // for the 15 px one, which is 25.
        for (int y = icon.size / 3; y < icon.size * 2 / 3; ++y) {
            for (int x = icon.size / 3; x < icon.size * 2 / 3; ++x) {
                const QColor want = shipped.pixelColor(x, y);
                const QColor got = image.pixelColor(icon.x + x, 10 + y);
                // Blends a channel over the white page: 100 at half opacity gives 50 + 127.5, cut
                // to 177.
                const auto over = [&](int channel) {
                    return int(channel * want.alphaF() + 255 * (1 - want.alphaF()));
                };
                // Up to 6 steps per channel are let through as rounding; a pixel counts once
                // however many of its channels are off.
                if (std::abs(got.red() - over(want.red())) > 6 ||
                    std::abs(got.green() - over(want.green())) > 6 ||
                    std::abs(got.blue() - over(want.blue())) > 6)
                    ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << icon.copy;
        // The corner is cut round: white there.
        EXPECT_GT(image.pixelColor(icon.x, 10).lightness(), 240) << icon.copy;
    }
}

// The painted icons (tinted, rounded and the brand bubble) that were hidden
// when a frame was drawn are drawn once shown, the same as those shown from
// the start.
TEST_F(ViewTest, IconsHiddenAtAFrameAreDrawnOnceShown) {
    // Both rows are the same inline component, the second inside an item 70 lower. Their pixels
    // should therefore match exactly once the second strip is moved up by 70.
    showText(R"(
import QtQuick
import Quillo
Rectangle {
    color: "white"
    width: 220; height: 140
    component Icons: Row {
        x: 20; y: 15
        spacing: 40
        AppIcon { name: "add"; size: 24; color: "black" }
        AppIdentityIcon { size: 36; iconAsset: "assets/icon/cat2.png" }
        AppBrandBubbleIcon { size: 30 }
        AppSpeechBubbleIcon { size: 24; color: "#7C6FF0" }
    }
    Icons {}
    Item { objectName: "later"; y: 70; width: 220; height: 70; visible: false; Icons {} }
})");
    if (!qFuzzyCompare(view->devicePixelRatio(), 1.0)) GTEST_SKIP() << "needs a 1x screen";
    // Cuts out one row's strip of 220 by 70, with top 0 for the first row and 70 for the second.
    // These are raw pixels, hence the 1x condition.
    const auto band = [](const QImage& image, int top) {
        return image.copy(0, top, 220, 70).convertToFormat(QImage::Format_ARGB32);
    };
    // Counts pixels that are not exactly equal; both images must have the same size.
    const auto differing = [](const QImage& a, const QImage& b) {
        int count = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
        return count;
    };
    QImage blank(220, 70, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    // A frame with the second row hidden, then one with it shown.
    const QImage hidden = grab();
    ASSERT_EQ(differing(band(hidden, 70), blank), 0);
    // Shows that the first row really painted something, over 500 of its 15400 pixels. Without
    // this, two blank strips would pass the comparison at the end.
    ASSERT_GT(differing(band(hidden, 0), blank), 500);
    item("later")->setVisible(true);
    const QImage shown = grab();
    EXPECT_EQ(differing(band(shown, 70), band(shown, 0)), 0);
}

TEST_F(ViewTest, BiometricOfferDialog) {
    BiometricFakes fakes;
    BiometricEnrollmentNotifier offers;
    LocalizationsNotifier l10n(QStringLiteral("en"));
    // Works on the three objects above, which are declared before it and so outlive it.
    BiometricEnrollmentListenerModel model(offers, fakes.biometric, l10n, nullptr);
    showText(R"(
import QtQuick
import Quillo
BiometricEnrollmentListener {
    Rectangle { objectName: "content"; anchors.fill: parent; color: "#F3F1FB" }
})",
             {{"model", qobj(&model)}});
    // The listener wraps its content, which has to show whether or not there is an offer.
    EXPECT_TRUE(shown("content"));
    EXPECT_FALSE(shown("biometricOfferDialog"));
    offers.offer("a@b.c", "pw");
    settle();
    settle();
    ASSERT_TRUE(shown("biometricOfferDialog"));
    EXPECT_EQ(textOf("biometricOfferTitle"), "Use biometric sign-in?");
    // A desktop client: the password stays on this computer.
    EXPECT_TRUE(model.body().endsWith("stored securely on this computer."));
    // Asked for again with the dialog open: the text follows the language of the moment and is not
    // fixed when the offer is made.
    l10n.setLocale(QStringLiteral("hu"));
    EXPECT_TRUE(model.body().endsWith(QString::fromUtf8("ezen a számítógépen.")));
    l10n.setLocale(QStringLiteral("en"));
    grab("quillo_biometric_offer.png");
    click("biometricOfferDismiss");
    EXPECT_FALSE(shown("biometricOfferDialog"));
    // Dismissing also drops the offer itself, and with it the credentials it carried, not just the
    // dialog.
    EXPECT_FALSE(offers.state());
    closeView();
}
