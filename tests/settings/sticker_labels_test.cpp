// The sticker labels page against the dev server: the order of the rows,
// the label requests (and those it must not send), the toasts, and sticker
// pictures from another origin fetched without the bearer.
#include "screens/settings/sticker_labels_screen.h"

#include "chat_client_fixture.h"
#include "core/chat/conversations_notifier.h"
#include "core/media/media_cache.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "dev_server_view_fixture.h"
#include "widgets/media/media_image_provider.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Runs the page against a server holding three packs: one with files out of order, one whose
// picture lives on another origin, and one without stickers. The client is signed in as the
// administrator before a test starts.
class StickerLabelsTest : public DevServerViewTest {
protected:
    void SetUp() override {
        DevServerViewTest::SetUp();
        // The host is the same but the port differs, which is enough to make it another origin.
        const QString other =
            QStringLiteral("http://127.0.0.1:%1/stickers/far.png").arg(server->origin2Port());
        server->control(
            "sticker-packs",
            {{"packs",
              QJsonArray{
                  QJsonObject{{"id", "cats"},
                              {"name", "Cats"},
                              {"stickers",
                               QJsonArray{QJsonObject{{"file", "cat10.png"}},
                                          QJsonObject{{"file", "cat2.png"}, {"label", "sleepy"}},
                                          QJsonObject{{"file", "Cat1.png"}}}}},
                  QJsonObject{
                      {"id", "far"},
                      {"name", "Far away"},
                      {"stickers", QJsonArray{QJsonObject{{"file", "far.png"}, {"url", other}}}}},
                  QJsonObject{
                      {"id", "empty"}, {"name", "Empty pack"}, {"stickers", QJsonArray{}}}}}});
        client = std::make_unique<ChatClient>(dir.path(), server->baseUrl());
        ASSERT_TRUE(client->signIn(demo::kAdminEmail));
        MediaCache::Options options;
        // Downloaded pictures go to the test's own temporary directory, so none is already there
        // from an earlier test and each must really be requested.
        options.supportDir = dir.filePath("media");
        cache = std::make_unique<MediaCache>(options);
        cache->setApiClient(&client->api());
    }
    // The page is closed before the model it shows, which has no parent and is deleted by hand.
    // The cache goes last because the image provider in the view's engine was built on it.
    void TearDown() override {
        closeView();
        delete model;
        model = nullptr;
        client.reset();
        ViewTest::TearDown();
        cache.reset();
    }
    // Opens the page and returns once the packs have loaded, since the tests read `packs()`
    // straight away.
    void showPage() {
        model = new StickerLabelsScreenModel(client->container);
        ApiClient* api = &client->api();
        // Registered before the page loads, or its first pictures would ask for a provider the
        // engine does not know. The engine takes ownership of the provider.
        view->engine()->addImageProvider(QLatin1String(MediaImageProvider::kId),
                                         new MediaImageProvider(*cache, [api] { return api; }));
        show("screens/settings/StickerLabelsScreen.qml", {{"model", QVariant::fromValue(model)}});
        view->resize(560, 900);
        ASSERT_TRUE(waitFor([&] { return model->state() == "data"; }));
        settle(50);
    }
    QStringList filesOf(int pack) {
        QStringList files;
        for (const QVariant& s : model->packs()[pack].toMap().value("stickers").toList())
            files.append(s.toMap().value("file").toString());
        return files;
    }
    // Saves a label as the page would and waits until the model says it is done, whether or not a
    // request was sent.
    void save(const QString& packId, const QString& file, const QString& answer) {
        // The spy must exist before the call, because the signal may come during it. `wait` looks
        // only for a new emission, so it is skipped when one has already been counted.
        QSignalSpy finished(model, &StickerLabelsScreenModel::saveFinished);
        model->saveLabel(packId, file, answer);
        if (finished.count() == 0) ASSERT_TRUE(finished.wait(20000));
    }
    AppToast& toast() { return client->container.read(appToastProvider); }

    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<MediaCache> cache;
    StickerLabelsScreenModel* model = nullptr;
};

}  // namespace

TEST_F(StickerLabelsTest, ListsPacksInNaturalOrderWithTheirMeanings) {
    showPage();
    ASSERT_EQ(model->packs().size(), 3);
    // The server lists cat10, cat2, Cat1. Natural order compares the numbers as numbers and
    // ignores case; plain text order would put cat10 before cat2.
    EXPECT_EQ(filesOf(0), QStringList({"Cat1.png", "cat2.png", "cat10.png"}));
    // A pack without stickers is still listed, with an empty list.
    EXPECT_TRUE(filesOf(2).isEmpty());
    EXPECT_EQ(textOf("stickerLabelsPack"), "Cats");
    grab("sticker_labels_en.png");
    client->container.read(appLocalizationsProvider).setLocale("hu");
    settle(50);
    EXPECT_TRUE(textOf("stickerLabelsExplain").startsWith("Adj r\u00F6vid"));
    grab("sticker_labels_hu.png");
}

TEST_F(StickerLabelsTest, SavesChangedLabelsOnlyAndClearsThem) {
    showPage();
    const QString path = "/api/stickers/packs/cats/sticker";
    // "sleepy" is the label the server already has. The second try differs only in the spaces
    // around it, which are trimmed before comparing, so neither sends a request.
    save("cats", "cat2.png", "sleepy");
    save("cats", "cat2.png", "  sleepy  ");
    EXPECT_EQ(requestCount(*server, "PATCH", path), 0) << "an unchanged label was sent";

    save("cats", "cat10.png", "  happy, excited ");
    // Only the outer spaces are dropped; the comma and the space inside stay. The path names the
    // pack and the body names the file.
    EXPECT_EQ(lastRequest(*server, "PATCH", path).value("body").toObject(),
              QJsonObject({{"file", "cat10.png"}, {"label", "happy, excited"}}));
    EXPECT_EQ(toast().text(), "Saved \"happy, excited\"");

    // An empty answer is a change here, since cat2.png had a label. It goes out as an empty string
    // rather than being left out, and has its own toast.
    save("cats", "cat2.png", "");
    EXPECT_EQ(lastRequest(*server, "PATCH", path).value("body").toObject(),
              QJsonObject({{"file", "cat2.png"}, {"label", ""}}));
    EXPECT_EQ(toast().text(), "Label cleared");
    // The save can finish before the list has been fetched again, so the flag is polled.
    ASSERT_TRUE(waitFor([&] {
        for (const QVariant& s : model->packs()[0].toMap().value("stickers").toList())
            if (s.toMap().value("file") == "cat2.png") return !s.toMap().value("labelled").toBool();
        return false;
    })) << "the list did not reload";

    client->container.read(appLocalizationsProvider).setLocale("hu");
    save("cats", "Cat1.png", "álmos");
    // The Hungarian toast also changes the quotation marks, not just the word.
    EXPECT_EQ(toast().text(), "Mentve: \u201E\u00E1lmos\u201D");
}

TEST_F(StickerLabelsTest, AStickerOnAnotherOriginIsFetchedWithoutTheBearer) {
    // Forgets earlier requests to the second origin, so the checks below see only what this page
    // sends.
    server->control("clear-origin2-requests");
    showPage();
    // Without this wait the loop below could run over an empty list and pass without checking
    // anything.
    ASSERT_TRUE(waitFor([&] {
        for (const QJsonValue& r : server->origin2Requests())
            if (r.toObject().value("path") == "/stickers/far.png") return true;
        return false;
    }));
    // The server reports a missing header as an explicit null. A key absent from the JSON would be
    // undefined, for which `isNull()` is false.
    for (const QJsonValue& r : server->origin2Requests())
        EXPECT_TRUE(r.toObject().value("authorization").isNull())
            << r.toObject().value("path").toString().toStdString();
    EXPECT_TRUE(
        waitFor([&] { return requestCount(*server, "GET", "/api/stickers/file/cat2.png") > 0; }));
    // The counterpart: the client's own server does get the bearer, so its absence above is due to
    // the origin and not to a missing sign-in.
    const QJsonObject own = lastRequest(*server, "GET", "/api/stickers/file/cat2.png");
    EXPECT_FALSE(own.value("authorization").toString().isEmpty());
}
