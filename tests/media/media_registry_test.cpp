// The sent-media registry, the file-type tests and the parked shared-media
// actions.
#include "core/media/media_file_types.h"
#include "core/media/sent_media_local.h"
#include "core/media/shared_media_actions.h"
#include "models/message_parts.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An extension counts in any case (clip.MP4, photo.JPEG), but a bare name that equals one does not
// (/x/mp4), and neither does a dot in a folder name (/folder.png/file).
TEST(MediaFileTypes, PathsByExtension) {
    struct Case {
        const char* path;
        bool video;
        bool image;
    };
    const Case cases[] = {
        {"/x/clip.MP4", true, false},       {"/x/clip.mov", true, false},
        {"/x/clip.webm", true, false},      {"/x/clip.mkv", true, false},
        {"/x/photo.JPEG", false, true},     {"/x/a.jpg", false, true},
        {"/x/a.png", false, true},          {"/x/a.gif", false, true},
        {"/x/a.webp", false, true},         {"/x/a.bmp", false, true},
        {"/x/archive.tar", false, false},   {"/x/mp4", false, false},
        {"/folder.png/file", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(isVideoPath(c.path), c.video);
        EXPECT_EQ(isImagePath(c.path), c.image);
    }
}

// Either sign is enough: REPORT.PDF passes although its MIME type says image/png, and a nameless
// item passes by MIME type alone. With neither given the answer is false.
TEST(MediaFileTypes, PdfByNameOrMimeType) {
    auto info = [](std::optional<QString> name, std::optional<QString> mime) {
        MediaInfo m;
        m.url = "/api/media/file/x";
        m.name = std::move(name);
        m.mimeType = std::move(mime);
        return m;
    };
    EXPECT_TRUE(isPdfMedia(info("REPORT.PDF", "image/png")));
    EXPECT_TRUE(isPdfMedia(info(std::nullopt, "APPLICATION/PDF")));
    EXPECT_FALSE(isPdfMedia(info("report.docx", std::nullopt)));
    EXPECT_FALSE(isPdfMedia(info(std::nullopt, std::nullopt)));
}

TEST(SentMediaLocalRegistry, PrefersTheMessageAndSkipsFilesThatAreGone) {
    QTemporaryDir dir;
    const QString byUrl = dir.filePath("sent.png");
    const QString byMessage = dir.filePath("sent-again.png");
    // Opening for writing creates the empty files. They must exist on disk, because lookup answers
    // nothing for a path that is gone.
    for (const QString& p : {byUrl, byMessage}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    SentMediaLocalRegistry registry;
    registry.registerFile("", byUrl);
    // An empty path must not count as a registration, or the lookup below would return an empty
    // string instead of nullopt.
    registry.registerFile("/u/1", "");
    EXPECT_EQ(registry.lookup("/u/1"), std::nullopt);
    // A link alone yields no file: nothing was registered under the URL it points to.
    registry.linkMessage("m-0", "/u/never");
    EXPECT_EQ(registry.lookup("/u/never", QString("m-0")), std::nullopt);

    // m-1 reaches its file in two steps, message to /u/2 and /u/2 to byMessage, while /u/1 gets a
    // different file. That lets the lookups below tell which route was taken.
    registry.registerFile("/u/2", byMessage);
    registry.linkMessage("m-1", "/u/2");
    registry.registerFile("/u/1", byUrl);
    EXPECT_EQ(registry.lookup("/u/1"), byUrl);
    // The message's file wins over the URL's.
    EXPECT_EQ(registry.lookup("/u/1", QString("m-1")), byMessage);
    // The registry is not told about the removal. The lookup must notice it on disk and fall back
    // from the message's file to the URL's, then to nullopt.
    QFile::remove(byMessage);
    EXPECT_EQ(registry.lookup("/u/1", QString("m-1")), byUrl);
    QFile::remove(byUrl);
    EXPECT_EQ(registry.lookup("/u/1", QString("m-1")), std::nullopt);
}

TEST(PendingSharedMediaActions, QueueReplacesClearIsQuietAndConversationsAreApart) {
    ProviderContainer container;
    auto& all = container.read(pendingSharedMediaActionsProvider);
    auto a = container.acquire(pendingSharedMediaActionProvider, QString("c-a"));
    auto b = container.acquire(pendingSharedMediaActionProvider, QString("c-b"));
    QObject context;
    int allChanges = 0, aChanges = 0, bChanges = 0;
    all.listen(&context, [&](const auto&, const auto&) { ++allChanges; });
    a->listen(&context, [&](const auto&, const auto&) { ++aChanges; });
    b->listen(&context, [&](const auto&, const auto&) { ++bChanges; });

    // A conversation holds one parked action, so m-2 replaces m-1 instead of queuing behind it.
    // Listeners still hear of both, hence two changes.
    queueSharedMediaAction(container, "c-a", {"m-1", true});
    queueSharedMediaAction(container, "c-a", {"m-2", true});
    ASSERT_TRUE(a->state());
    EXPECT_EQ(a->state()->messageId, "m-2");
    EXPECT_TRUE(a->state()->reply);
    EXPECT_EQ(aChanges, 2);

    queueSharedMediaAction(container, "c-b", {"m-9", true});
    EXPECT_EQ(aChanges, 2);  // another conversation's entry
    EXPECT_EQ(bChanges, 1);

    // Taken by value, so the comparison after the clear is against the old entries and not against
    // the live state.
    const PendingSharedMediaActions before = all.state();
    const int changesBefore = allChanges;
    all.clear("c-none");
    EXPECT_EQ(allChanges, changesBefore);
    EXPECT_EQ(all.state(), before);

    // Two queued actions and this clear make three changes for c-a; c-b keeps its entry and its
    // count of one.
    all.clear("c-a");
    EXPECT_FALSE(a->state());
    ASSERT_TRUE(b->state());
    EXPECT_EQ(b->state()->messageId, "m-9");
    EXPECT_EQ(aChanges, 3);
    EXPECT_EQ(bChanges, 1);
}

}  // namespace
