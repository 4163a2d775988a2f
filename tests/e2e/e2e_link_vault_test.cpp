/*
 * Checks how the link vault's status answer is read, then takes a code picture through the real
 * dev server from one device to another of the same user. The first device uploads over HTTP; the
 * second hears of it on its socket and downloads the same bytes. The server's control calls force
 * expiry, events, delays and failures that a test could not otherwise time. The last test watches
 * the temporary folder while an upload is held up.
 */
#include "await_task.h"
#include "code_pictures.h"
#include "e2e_client.h"
#include "models/json/json_text.h"

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

TEST(E2eLinkVaultStatus, ReadsTheAnswer) {
    // A fixed time, so the table does not depend on the day it runs: 11:59 has passed by a minute,
    // 12:05 is five minutes ahead.
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
    // An answer that is expired or not active loses its expiry and image as well. An empty
    // expiresAt counts as no expiry, the string "true" is not the boolean, and a body that is no
    // object reads as inactive.
    const struct {
        const char* body;
        bool active;
        bool hasExpiry;
        const char* imageUrl;
    } cases[] = {
        {R"({"active": true})", true, false, nullptr},
        {R"({"active": true, "expiresAt": "2026-12-14T11:59:00Z", "imageUrl": "/i"})", false, false,
         nullptr},
        {R"({"active": true, "expiresAt": "2026-12-14T12:05:00Z", "imageUrl": "/i"})", true, true,
         "/i"},
        {R"({"active": true, "expiresAt": ""})", true, false, nullptr},
        {R"({"active": "true", "imageUrl": "/i"})", false, false, nullptr},
        {R"({"active": false, "imageUrl": "/i"})", false, false, nullptr},
        {R"([true])", false, false, nullptr},
    };
    for (const auto& c : cases) {
        const auto s = E2eLinkVaultStatus::fromBody(parseJsonText(QByteArray(c.body)), now);
        EXPECT_EQ(s.active, c.active) << c.body;
        EXPECT_EQ(s.expiresAt.has_value(), c.hasExpiry) << c.body;
        EXPECT_EQ(s.imageUrl, c.imageUrl ? std::optional<QString>(c.imageUrl) : std::nullopt)
            << c.body;
    }
    // In an active answer, an imageUrl of the wrong type is an error and is not treated as absent.
    EXPECT_ANY_THROW(E2eLinkVaultStatus::fromBody(
        parseJsonText(QByteArray(R"({"active": true, "imageUrl": 5})")), now));
}

class E2eLinkVaultTest : public DevServerTest {};

TEST_F(E2eLinkVaultTest, UploadFetchExpireAndChangeEvents) {
    E2eClient first(server(), demo::kAdminEmail);
    E2eClient second(server(), demo::kAdminEmail);  // another device of the same user
    ASSERT_TRUE(second.connectSocket());
    QSignalSpy changed(second.vault.get(), &E2eLinkVaultService::changed);

    // With nothing uploaded yet, the status is inactive and the download empty; neither is an
    // error.
    EXPECT_FALSE(awaitTask(second.vault->fetchStatus()).active);
    EXPECT_FALSE(awaitTask(second.vault->downloadActivePng()).has_value());

    const QByteArray png = code_pictures::codePng(code_pictures::blobFromSeed(5), 256);
    awaitTask(first.vault->uploadPng(png));
    // The event may already have come while the upload was awaited. Waiting for one more signal
    // would then time out, so the count is checked first.
    ASSERT_TRUE(changed.count() == 1 || changed.wait(5000));
    // The server's expiry is in real time; the second device's clock reads now.
    const E2eLinkVaultStatus status = awaitTask(second.vault->fetchStatus());
    EXPECT_TRUE(status.active);
    EXPECT_EQ(status.imageUrl, "/api/e2e/link-vault/image");
    EXPECT_EQ(awaitTask(second.vault->downloadActivePng()), png);

    // Expires the picture on the server, since the second device's own clock has not moved. The
    // download then answers empty again.
    server().control("e2e-link-vault-expire", {{"userId", demo::kAdminId}});
    EXPECT_FALSE(awaitTask(second.vault->downloadActivePng()).has_value());

    // Whatever the event's object carries, each one is one change.
    server().control("emit", {{"event", "e2e:link-vault:changed"},
                              {"payload", QJsonObject()},
                              {"userId", demo::kAdminId}});
    server().control("emit", {{"event", "e2e:link-vault:changed"},
                              {"payload", QJsonObject{{"junk", 1}}},
                              {"userId", demo::kAdminId}});
    // One event from the upload and two emitted here make three. Each wait ends at a signal or
    // after 250 ms, so 20 rounds allow about five seconds.
    for (int i = 0; i < 20 && changed.count() < 3; ++i) changed.wait(250);
    EXPECT_EQ(changed.count(), 3);
}

// The sealed picture waits for its upload in a file only the user can read,
// under a name nobody could have guessed, and is gone when the upload ends,
// sent or refused.
TEST_F(E2eLinkVaultTest, PictureWaitsInAPrivateUnguessableFileRemovedWhenTheUploadEnds) {
    // Declared first so that it is destroyed last, after the client has gone and TMPDIR has been
    // restored.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toUtf8());
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", previousTemp); });
    E2eClient client(server(), demo::kAdminEmail);
    const QByteArray png = code_pictures::codePng(code_pictures::blobFromSeed(9), 128);
    const QDir folder(temp.path());

    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "sent");
        // Holds the upload open long enough for the test to find the file while it waits.
        server().control("delay-next",
                         {{"path", "/api/e2e/link-vault"}, {"method", "POST"}, {"ms", 1500}});
        if (refused)
            server().control("fail-next", {{"path", "/api/e2e/link-vault"}, {"status", 500}});
        auto uploading = client.vault->uploadPng(png);
        QStringList waiting;
        // The assignment sits inside the polled condition, so `waiting` keeps the listing that
        // ended the polling.
        QTRY_VERIFY_WITH_TIMEOUT(!(waiting = folder.entryList(QDir::Files)).isEmpty(), 5000);
        ASSERT_EQ(waiting.size(), 1);
        const QFileInfo file(folder.filePath(waiting[0]));
        // The mask covers the read, write and execute bits of owner, user, group and others. Qt
        // reports a file's owner bits again as user bits when the current user owns it, so this is
        // mode 0600.
        EXPECT_EQ(file.permissions() & 0x7777, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadUser | QFileDevice::WriteUser);
        EXPECT_FALSE(
            QRegularExpression(QStringLiteral("^link_\\d+\\.png$")).match(waiting[0]).hasMatch())
            << waiting[0].toStdString();
        if (refused)
            awaitFailure<std::exception>(std::move(uploading));
        else
            awaitTask(std::move(uploading));
        // Looked at right after the task ends, so the file must be removed before the task reports
        // its result or its error.
        EXPECT_TRUE(folder.entryList(QDir::Files).isEmpty());
    }
}
