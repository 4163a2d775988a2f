// The link-device screen's model over two clients of the same user on the
// dev server: the first shows the code, the second links with it.
#include "await_task.h"
#include "code_pictures.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "e2e/key_transfer.h"
#include "e2e_client.h"
#include "screens/e2e/e2e_link_device_screen.h"
#include "wait_stretch.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 15000;

// One device: a client of the server and the screen's model over it.
struct Device {
    Device(DevServer& server, const char* email) : client(server, email) {}

    E2eLinkDeviceScreenModel& open() {
        E2eLinkDeviceScreenModel::Deps deps;
        deps.e2e = client.service.get();
        deps.vault = client.vault.get();
        deps.toast = &toast;
        deps.l10n = &l10n;
        deps.clock = &client.clock;
        deps.close = [this] { return ++closes > 0; };
        model = std::make_unique<E2eLinkDeviceScreenModel>(std::move(deps));
        return *model;
    }
    QByteArray publicKey() { return client.keys->ensureIdentityKeys().publicKey; }

    E2eClient client;
    AppToast toast;
    LocalizationsNotifier l10n{QStringLiteral("en")};
    std::unique_ptr<E2eLinkDeviceScreenModel> model;
    int closes = 0;
};

bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, kWaitMs * testWaitStretch());
}

class LinkDeviceScreenTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        shower = std::make_unique<Device>(server(), demo::kAdminEmail);
        linker = std::make_unique<Device>(server(), demo::kAdminEmail);
    }

    // The shower's first code, ready.
    E2eLinkDeviceScreenModel& showing() {
        auto& m = shower->open();
        m.setShowSide(true);
        EXPECT_TRUE(waitFor([&] { return m.hasCode() && m.isIdle(); }));
        return m;
    }

    // The linker decodes a code, is asked for the PIN and answers `pin`;
    // returns whether the identity was imported.
    bool answerPin(E2eLinkDeviceScreenModel& m, const QString& pin) {
        QSignalSpy handled(&m, &E2eLinkDeviceScreenModel::codeHandled);
        if (!waitFor([&] { return m.pinDialogOpen(); })) {
            ADD_FAILURE() << "no PIN dialog; toast: " << linker->toast.text().toStdString();
            return false;
        }
        m.submitPin(pin);
        if (!waitFor([&] { return handled.count() == 1; })) return false;
        return handled.first().first().toBool();
    }

    static QString otherPin(const QString& pin) {
        QString wrong = pin;
        wrong[0] = QChar(u'0' + (pin[0].digitValue() + 1) % 10);
        return wrong;
    }

    std::unique_ptr<Device> shower;
    std::unique_ptr<Device> linker;
};

}  // namespace

TEST_F(LinkDeviceScreenTest, TheShownCodeOpensWithItsPinAndIsRenewedEveryMinute) {
    auto& m = shower->open();
    EXPECT_FALSE(m.showSide());  // opens on the link side, the code is made anyway
    ASSERT_TRUE(waitFor([&] { return m.hasCode(); }));
    EXPECT_EQ(m.code().size(), KeyTransfer::kCodeLength);
    EXPECT_TRUE(QRegularExpression("^[0-9]{6}$").match(m.pin()).hasMatch());
    EXPECT_EQ(KeyTransfer::openBlocking(m.code(), m.pin()),
              shower->client.keys->exportIdentitySeed());
    EXPECT_EQ(m.countdownText(), "Code expires in 0:60");

    shower->client.clock.advance(51000);
    EXPECT_EQ(m.countdownText(), "Code expires in 0:09");
    shower->l10n.setLocale("hu");
    EXPECT_EQ(m.countdownText(), "A kód lejár: 0:09");

    const QByteArray first = m.code();
    shower->client.clock.advance(9000);
    ASSERT_TRUE(waitFor([&] { return m.hasCode() && m.code() != first; }));
    EXPECT_EQ(m.secondsLeft(), 60);
    EXPECT_EQ(KeyTransfer::openBlocking(m.code(), m.pin()),
              shower->client.keys->exportIdentitySeed());

    // By hand in the middle of a countdown: new code, countdown from 60.
    shower->client.clock.advance(20000);
    const QByteArray second = m.code();
    m.regenerate();
    EXPECT_FALSE(m.canSendToVault());  // not while the code is being made
    ASSERT_TRUE(waitFor([&] { return m.hasCode() && m.code() != second; }));
    EXPECT_EQ(m.secondsLeft(), 60);
}

TEST_F(LinkDeviceScreenTest, ASecondDeviceLinksThroughTheVaultAndAWrongPinSaysSo) {
    auto& link = linker->open();
    ASSERT_TRUE(waitFor([&] { return link.isIdle(); }));
    EXPECT_FALSE(link.vaultActive());
    ASSERT_TRUE(linker->client.connectSocket());

    auto& show = showing();
    show.sendToVault();
    ASSERT_TRUE(waitFor([&] { return !show.sendingToVault() && show.isIdle(); }));
    EXPECT_EQ(shower->toast.text(),
              "Code sent to your personal vault — open Link a device on your other device");
    // The vault's change event brings the button without any user action.
    ASSERT_TRUE(waitFor([&] { return link.vaultActive(); }));

    const QByteArray before = linker->publicKey();
    link.loadFromVault();
    EXPECT_FALSE(answerPin(link, otherPin(show.pin())));
    EXPECT_EQ(linker->toast.text(), "Wrong PIN or the code expired. Try again.");
    EXPECT_EQ(linker->publicKey(), before);
    EXPECT_EQ(linker->closes, 0);

    link.loadFromVault();
    EXPECT_TRUE(answerPin(link, show.pin()));
    EXPECT_EQ(linker->publicKey(), shower->publicKey());
    EXPECT_EQ(linker->toast.text(), "This device can now read your encrypted chats and notes");
    EXPECT_EQ(linker->closes, 1);
    // The imported identity was published for this device.
    const auto bundles = server()
                             .request("GET", "/api/e2e/keys/" + QString(demo::kAdminId),
                                      QJsonValue(), linker->client.accessToken)
                             .object()
                             .value("bundles")
                             .toArray();
    bool published = false;
    for (const auto& b : bundles)
        published |= b.toObject().value("deviceId").toString() == linker->client.keys->deviceId() &&
                     b.toObject().value("identityPublicKey").toString() ==
                         QString::fromLatin1(shower->publicKey().toBase64());
    EXPECT_TRUE(published);
}

TEST_F(LinkDeviceScreenTest, ASecondDeviceLinksFromAnImageFile) {
    auto& show = showing();
    QTemporaryDir dir;
    const QString path = dir.filePath("code.png");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(awaitTask([](QByteArray code) -> QCoro::Task<QByteArray> {
            auto drawing = rasterVisualCodePng(code);
            co_return co_await std::move(drawing);
        }(show.code())));
    }
    auto& link = linker->open();
    QSignalSpy picks(&link, &E2eLinkDeviceScreenModel::pickImageRequested);

    // A cancelled choice shows nothing and leaves nothing busy.
    link.beginImagePick();
    EXPECT_EQ(picks.count(), 1);
    EXPECT_TRUE(link.imageLoading());
    link.imagePickCancelled();
    EXPECT_FALSE(link.imageLoading());

    link.beginImagePick();
    link.imagePicked(QUrl::fromLocalFile(path));
    // Five digits do not submit; a cancelled dialog imports nothing, silently.
    ASSERT_TRUE(waitFor([&] { return link.pinDialogOpen(); }));
    link.submitPin("12345");
    EXPECT_TRUE(link.pinDialogOpen());
    QSignalSpy handled(&link, &E2eLinkDeviceScreenModel::codeHandled);
    link.cancelPin();
    ASSERT_TRUE(waitFor([&] { return handled.count() == 1; }));
    EXPECT_FALSE(handled.first().first().toBool());
    EXPECT_TRUE(linker->toast.text().isEmpty());

    link.beginImagePick();
    link.imagePicked(QUrl::fromLocalFile(path));
    EXPECT_TRUE(answerPin(link, show.pin()));
    EXPECT_EQ(linker->publicKey(), shower->publicKey());
    EXPECT_FALSE(link.imageLoading());
}

TEST_F(LinkDeviceScreenTest, UnreadablePicturesAndAnExpiredVaultSaySo) {
    auto& show = showing();
    show.sendToVault();
    ASSERT_TRUE(waitFor([&] { return show.isIdle() && !show.sendingToVault(); }));
    auto& link = linker->open();
    ASSERT_TRUE(waitFor([&] { return link.vaultActive() && link.isIdle(); }));
    // The vault expires between the status fetch and the download.
    server().control("e2e-link-vault-expire", {{"userId", demo::kAdminId}});
    link.loadFromVault();
    ASSERT_TRUE(waitFor([&] { return link.isIdle() && !link.vaultLoading(); }));
    EXPECT_EQ(linker->toast.text(),
              "The vault code expired — generate a new one on your other device");
    EXPECT_FALSE(link.vaultActive());

    QTemporaryDir dir;
    const QString path = dir.filePath("white.png");
    QImage white(400, 300, QImage::Format_RGB32);
    white.fill(Qt::white);
    ASSERT_TRUE(white.save(path));
    for (const QString& file : {path, dir.filePath("missing.png")}) {
        const int shown = linker->toast.serial();
        link.beginImagePick();
        link.imagePicked(QUrl::fromLocalFile(file));
        ASSERT_TRUE(waitFor([&] { return link.isIdle() && !link.imageLoading(); }));
        EXPECT_EQ(linker->toast.serial(), shown + 1);
        EXPECT_EQ(linker->toast.text(),
                  "Couldn't read the code. Try again with better lighting and hold steady.");
        EXPECT_FALSE(link.pinDialogOpen());
    }
}

// The screen closed while its code is sealed and the vault asked: the flows
// finish on their own and touch nothing of the screen that has gone (the
// memcheck run and the sanitizer build fail this on a write to freed memory).
TEST_F(LinkDeviceScreenTest, LeavingWhileTheCodeIsSealedAndTheVaultAskedTouchesNothingOfIt) {
    for (int round = 0; round < 3; ++round) {
        auto& leaving = shower->open();
        ASSERT_FALSE(leaving.isIdle());
        shower->model.reset();
    }
    // A new screen after the old flows: its own code and count are sound.
    auto& m = shower->open();
    ASSERT_TRUE(waitFor([&] { return m.hasCode() && m.isIdle(); }));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(m.isIdle());
    EXPECT_EQ(KeyTransfer::openBlocking(m.code(), m.pin()),
              shower->client.keys->exportIdentitySeed());
}

TEST(LinkDevicePinBoxes, FollowTheWindowWidth) {
    EXPECT_DOUBLE_EQ(E2eLinkDeviceScreenModel::pinBoxWidth(1200),
                     42.666666666666664);                              // (296-40)/6
    EXPECT_DOUBLE_EQ(E2eLinkDeviceScreenModel::pinBoxWidth(300), 28);  // (180-40)/6 is below 28
    EXPECT_DOUBLE_EQ(E2eLinkDeviceScreenModel::pinBoxWidth(400), 38.666666666666664);
}
