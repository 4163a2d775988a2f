// The cards as shown: the gallery of every card kind, offscreen, with the
// outside hosts served by the dev server's second origin. Pictures arrive
// through the unauthenticated image cache; a picture on a private address is
// refused and its card shrinks to its footer. QUILLO_SCREENSHOT_DIR=<folder>
// writes link_previews_<language>.png; the cards hold no text of their own
// that differs between the languages (brand names, the sender's page data,
// and the counts' words, which read the same in both), so the two match.
#include "core/net/api_client.h"
#include "widgets/link_preview/preview_cards_models.h"

#include "outside_web_support.h"
#include "view_fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QQuickView>
#include <QTest>

namespace {

class PreviewCardsViewTest : public OutsideWebTest {
protected:
    void SetUp() override {
        OutsideWebTest::SetUp();
        api = std::make_unique<ApiClient>(server().baseUrl().toString());
        const QJsonObject answer = server().signIn(demo::kAdminEmail).object();
        api->configure(answer.value("accessToken").toString(),
                       answer.value("refreshToken").toString());
        ApiClient* client = api.get();
        PreviewCardsModelBase::setApiClientSource([client] { return client; });
        catcher = std::make_unique<QmlWarningCatcher>();
    }
    void TearDown() override {
        view.reset();
        PreviewCardsModelBase::setApiClientSource({});
        if (catcher) {
            EXPECT_TRUE(catcher->warnings().isEmpty())
                << catcher->warnings().join('\n').toStdString();
            catcher.reset();
        }
        OutsideWebTest::TearDown();
    }

    QQuickItem* showGallery() {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setColor(Qt::white);
        view->setSource(
            QUrl(QStringLiteral("qrc:/qt/qml/Quillo/widgets/link_preview/LinkPreviewGallery.qml")));
        EXPECT_EQ(view->status(), QQuickView::Ready);
        view->resize(660, 1220);
        view->show();
        return view->rootObject();
    }
    // Repeater items are not QObject children: walk the visual tree.
    static QQuickItem* walk(QQuickItem* from, const QString& name) {
        if (!from) return nullptr;
        if (from->objectName() == name) return from;
        for (QQuickItem* child : from->childItems())
            if (QQuickItem* found = walk(child, name)) return found;
        return nullptr;
    }
    QQuickItem* find(const QString& name) const { return walk(view->rootObject(), name); }
    QQuickItem* inside(const QString& group, const QString& name) const {
        return walk(find(group), name);
    }
    static bool waitFor(const std::function<bool()>& done, int ms = 8000) {
        const QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired()) QTest::qWait(20);
        return done();
    }
    void screenshot(const QString& name) {
        const QImage image = view->grabWindow();
        const QString dir = qEnvironmentVariable("QUILLO_SCREENSHOT_DIR");
        if (!dir.isEmpty()) image.save(QDir(dir).filePath(name));
    }

    std::unique_ptr<ApiClient> api;
    std::unique_ptr<QmlWarningCatcher> catcher;
    std::unique_ptr<QQuickView> view;
};

TEST_F(PreviewCardsViewTest, EveryCardKind) {
    server().control("youtube-answers", {{"previews", QJsonObject{{"ZZZZZZZZZZZ", QJsonValue()}}}});
    server().control("oembed-answers", {{"youtube", QJsonObject{{"status", 500}}}});
    server().control("delay-next", {{"path", "/api/imdb/tt1234567"}, {"ms", 20000}});
    showGallery();

    // Pictures load through the outside image cache.
    auto* widePicture = inside("wideWithPicture", "widePicture");
    ASSERT_NE(widePicture, nullptr);
    ASSERT_TRUE(waitFor([&] { return widePicture->property("ready").toBool(); }));
    EXPECT_EQ(widePicture->height(), 140);
    auto* portraitPicture = inside("instagramPortrait", "portraitPicture");
    ASSERT_TRUE(waitFor([&] { return portraitPicture->property("ready").toBool(); }));
    auto* poster = inside("filmFull", "imdbPoster");
    ASSERT_TRUE(waitFor([&] { return poster->property("ready").toBool(); }));
    // The picture on a private address is refused; its card is the footer alone.
    auto* broken = inside("wideBrokenPicture", "widePicture");
    ASSERT_TRUE(waitFor([&] { return broken->property("failed").toBool(); }));
    EXPECT_EQ(broken->height(), 0);
    auto* brokenCard = inside("wideBrokenPicture", "wideLinkCard");
    EXPECT_LT(brokenCard->height(), 100);

    // The video fallback after the server and oEmbed failed.
    auto* fallback = find("videoFallback");
    ASSERT_TRUE(waitFor([&] {
        const auto* model = fallback->property("model").value<PreviewCardsModelBase*>();
        return model && server().origin2Requests().size() > 0 &&
               model->cards().value(0).toMap().value("title") == "YouTube video";
    }));
    QTest::qWait(300);
    EXPECT_FALSE(walk(fallback, "youtubeStats")->isVisible());

    auto* views = inside("videoWithCounts", "youtubeViews");
    ASSERT_NE(views, nullptr);
    EXPECT_EQ(views->property("text").toString(), "1234 views");
    EXPECT_EQ(inside("videoWithCounts", "youtubeLikes")->property("text").toString(), "56 likes");

    EXPECT_TRUE(inside("filmFull", "imdbRating")->isVisible());
    EXPECT_FALSE(inside("filmBare", "imdbRating")->isVisible());
    EXPECT_FALSE(inside("filmBare", "imdbMeta")->isVisible());
    EXPECT_EQ(inside("filmBare", "imdbPlot")->property("maximumLineCount").toInt(), 4);
    EXPECT_TRUE(inside("filmLoading", "imdbLoadingBox")->isVisible());
    EXPECT_EQ(find("filmLoading")->implicitHeight(), 120);

    // Own messages' cards stand at the right edge.
    auto* tiktok = find("tiktokPortrait");
    auto* tiktokCard = inside("tiktokPortrait", "portraitLinkCard");
    EXPECT_EQ(tiktokCard->width(), 250);
    EXPECT_EQ(tiktokCard->height(), 240);
    EXPECT_EQ(tiktokCard->mapToItem(tiktok, QPointF(tiktokCard->width(), 0)).x(), tiktok->width());

    QTest::qWait(200);
    screenshot(QStringLiteral("link_previews_en.png"));
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    showGallery();
    ASSERT_TRUE(waitFor(
        [&] { return inside("wideWithPicture", "widePicture")->property("ready").toBool(); }));
    QTest::qWait(300);
    screenshot(QStringLiteral("link_previews_hu.png"));
    QLocale::setDefault(QLocale::c());
}

}  // namespace
