// Message bubbles over a group conversation of 10,000 mixed messages (texts
// short and long, replies, reactions, forwarded and translated texts,
// pictures, videos, files, voice, places, contacts, stickers, emoji-only
// texts, system lines and deleted messages), read from the local store with
// the server out of reach:
// - scrolling from the newest to the oldest message in a real window, the
//   older pages loading on the way: the frame times (median and 99th
//   percentile) and the memory after;
// - one row's model: the bubble layout of one message and its role values;
// - one bubble's layout: making the bubble of one row and sizing it.
// Run under `xvfb-run -a` for a real window (offscreen otherwise).

#include "core/base/prefs.h"
#include "core/chat/chat_controller.h"
#include "core/chat/conversations_notifier.h"
#include "core/db/local_db.h"
#include "core/media/media_cache.h"
#include "core/net/api_client.h"
#include "core/people/users_notifier.h"
#include "core/session/secure_storage.h"
#include "core/session/session.h"
#include "platform/credential_store.h"
#include "root/app_root.h"
#include "screens/chat/chat_message_list_model.h"
#include "screens/chat/message_bubble_layout.h"
#include "widgets/media/media_image_provider.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench_support.h"

namespace {

const QString kGroup = QStringLiteral("c-bubbles");
constexpr int kHistory = 10'000;
// The order matters: mixedMessage() picks senders from the first three by index and names the
// second in its replies, so "u-bot" belongs to the group but writes nothing.
const QStringList kMembers{"u-me", "u-b", "u-c", "u-bot"};

// Addresses are relative to the server, and the thumbnail's name is derived from the file's:
// "p3.jpg" gets "t-p3.jpg.png". Files and voice messages pass 0 for both dimensions.
QJsonObject mediaJson(const QString& name, const QString& mime, int w, int h) {
    return {{"url", "/api/media/file/" + name},
            {"thumbUrl", "/api/media/file/t-" + name + ".png"},
            {"mimeType", mime},
            {"name", name},
            {"size", 120000},
            {"width", w},
            {"height", h}};
}

// Message i of the history, oldest first: a repeating mix of every kind.
QJsonObject mixedMessage(int i) {
    // Messages lie one minute apart and end just before now: the last, i = 9999, is one minute old
    // and the first about seven days, so the history spans several dates.
    const QDateTime at = QDateTime::currentDateTimeUtc().addSecs(-(kHistory - i) * 60LL);
    // Messages 0 to 2 come from "u-me", 3 to 5 from "u-b", 6 to 8 from "u-c", then "u-me" again.
    const QString sender = kMembers[(i / 3) % 3];  // runs of three make groups
    QJsonObject m{{"id", QStringLiteral("m%1").arg(i)},
                  {"conversationId", kGroup},
                  {"senderId", sender},
                  {"type", "text"},
                  {"createdAt", at.toString(Qt::ISODateWithMs)}};
    const QString n = QString::number(i);
    // Sixteen cases repeat through the history, so any 16 messages in a row hold the whole mix,
    // apart from case 13, which alternates between two kinds.
    switch (i % 16) {
        case 0:
        case 1:
            m["text"] = "A line of ordinary chat text, number " + n;
            break;
        case 2:
            m["text"] =
                "A longer message with *bold*, _italic_ and ~struck~ words that wraps "
                "onto a second and a third line inside its bubble, number " +
                n;
            break;
        case 3:
            m["type"] = "image";
            m["media"] = mediaJson("p" + n + ".jpg", "image/jpeg", 1600, 1200);
            break;
        case 4:
            m["text"] = "Replying to the one before";
            // The message before a case 4 is always the picture of case 3, hence the image type
            // and the photo preview.
            m["replyTo"] = QJsonObject{{"messageId", QStringLiteral("m%1").arg(i - 1)},
                                       {"senderId", kMembers[1]},
                                       {"preview", "Photo"},
                                       {"type", "image"},
                                       {"thumbUrl", "/api/media/file/t-p.png"}};
            break;
        case 5:
            // No number is added here, unlike the other texts, because it would stop the text from
            // being emoji only.
            m["text"] = "\u2764\uFE0F \U0001F973";
            break;
        case 6:
            m["text"] = "See you there " + n;
            // Two members share one emoji and the third uses another, so there is both a repeated
            // reaction and a single one to lay out.
            m["reactions"] = QJsonArray{QJsonObject{{"userId", "u-b"}, {"emoji", "\u2764\uFE0F"}},
                                        QJsonObject{{"userId", "u-c"}, {"emoji", "\u2764\uFE0F"}},
                                        QJsonObject{{"userId", "u-me"}, {"emoji", "\U0001F973"}}};
            break;
        case 7:
            m["type"] = "file";
            m["media"] = mediaJson("plan" + n + ".pdf", "application/pdf", 0, 0);
            break;
        case 8:
            m["type"] = "sticker";
            m["sticker"] = QJsonObject{{"packId", "cats"},
                                       {"file", "cat_wave.png"},
                                       {"url", "/api/stickers/file/cat_wave.png"},
                                       {"size", 150}};
            break;
        case 9:
            m["text"] = "Ki hozza a vizet? " + n;
            m["translations"] = QJsonObject{{"en", "Who brings the water? " + n}};
            break;
        case 10:
            m["type"] = "video";
            // Taller than wide, to set an upright video beside the landscape picture of case 3.
            m["media"] = mediaJson("v" + n + ".mp4", "video/mp4", 1080, 1920);
            break;
        case 11:
            m["type"] = "location";
            m["location"] = QJsonObject{{"lat", 47.4979}, {"lng", 19.0402}, {"label", "Budapest"}};
            break;
        case 12:
            m["text"] = "Forwarded news " + n;
            m["forwarded"] = true;
            break;
        case 13:
            // Takes turns over 32 messages: remainder 13 is a system line, remainder 29 a voice
            // message.
            m["type"] = i % 32 == 13 ? "system" : "audio";
            if (i % 32 == 13)
                m["text"] = "Someone joined the group";
            else
                m["media"] = mediaJson("voice" + n + ".ogg", "audio/ogg", 0, 0);
            break;
        case 14:
            // Stays of type "text" but carries no text.
            m["deleted"] = true;
            break;
        default:
            m["type"] = "contact";
            m["contact"] = QJsonObject{{"name", "Dr. Kovács"},
                                       {"phones", QJsonArray{"+36 1 234 5678"}},
                                       {"emails", QJsonArray{"vet@example.com"}}};
            break;
    }
    return m;
}

// The users snapshot for the store, one entry for each id in kMembers. The display name drops the
// "u-" prefix, so "u-me" becomes "Member me".
QJsonArray members() {
    QJsonArray list;
    for (const QString& id : kMembers)
        list.append(QJsonObject{{"id", id},
                                {"email", id + "@quillo.test"},
                                {"displayName", "Member " + id.mid(2)},
                                {"role", "member"},
                                {"isBot", id == "u-bot"},
                                {"avatarUrl", QJsonValue()},
                                {"createdAt", "2026-01-01T00:00:00Z"}});
    return list;
}

// A member signed in from the local store holding the group's history.
struct BubbleHousehold {
    // Declared first so that it is destroyed last: the store, the media cache and the credential
    // file all live in this folder.
    QTemporaryDir dir;
    ProviderContainer container;
    std::unique_ptr<AppRoot> root;
    std::unique_ptr<MediaCache> cache;

    BubbleHousehold() {
        // Set before anything else is made, so that no preference is read from the user's own
        // file.
        Prefs::overridePath(dir.filePath("prefs.ini"));
        LocalDbOptions options;
        options.path = dir.filePath("quillo.db");
        // The store is filled completely before the container takes it over, so the notifiers find
        // the users, the conversation and the history on their first read.
        auto db = std::make_unique<LocalDb>(options);
        QCoro::waitFor(db->init());
        QCoro::waitFor(db->saveSnapshot("users", members()));
        const QJsonObject group{{"id", kGroup},
                                {"type", "group"},
                                {"name", "Bubbles"},
                                {"members", QJsonArray::fromStringList(kMembers)},
                                {"admins", QJsonArray{"u-me"}},
                                {"createdAt", "2026-01-01T00:00:00Z"},
                                {"unreadCount", 0},
                                {"e2eEnabled", false},
                                {"hiddenFromChats", false}};
        QCoro::waitFor(db->saveSnapshot("conversations", QJsonArray{group}));
        QList<QJsonObject> history;
        history.reserve(kHistory);
        for (int i = 0; i < kHistory; ++i) history << mixedMessage(i);
        // Writes all 10,000 messages in one call instead of one call each.
        QCoro::waitFor(db->upsertMessages(history));
        container.overrideWith(localDbProvider, std::move(db));
        // Points at a local port where no server is started, so everything the benchmarks show has
        // to come from the store.
        container.overrideWith(apiProvider, std::make_unique<ApiClient>("http://127.0.0.1:9"));
        container.overrideWith(appSecureStorageProvider,
                               std::make_unique<AppSecureStorage>(createPlatformCredentialStore(
                                   dir.filePath("secure_storage.dat"))));
        // The overrides above must be in place before the root is made from the container;
        // otherwise it could pick up the default store and client.
        root = std::make_unique<AppRoot>(container);
        AppRoot::setInstance(root.get());
        auto& users = container.read(usersProvider);
        // Waits until the users are loaded, because userById() is dereferenced below without a
        // check.
        waitUntil([&] { return users.state().hasValue(); });
        auto& conversations = container.read(conversationsProvider);
        waitUntil([&] { return conversations.state().hasValue(); });
        SessionNotifier& session = container.read(sessionProvider);
        QCoro::waitFor(session.whenStarted());
        // Makes "u-me" the signed-in member straight from the stored users, as there is no server
        // to log in to.
        session.updateMe(*users.userById("u-me"));
        MediaCache::Options cacheOptions;
        cacheOptions.supportDir = dir.filePath("media");
        cache = std::make_unique<MediaCache>(cacheOptions);
        cache->setApiClient(&container.read(apiProvider));
        // Delivers events already posted during the set-up, so they do not fall into a
        // measurement.
        QCoreApplication::processEvents();
    }
    ~BubbleHousehold() {
        // The global pointer is cleared before the root is destroyed, so nothing can reach a dead
        // root through it.
        AppRoot::setInstance(nullptr);
        root.reset();
        Prefs::overridePath({});
    }

    // The engine takes ownership of the provider, but the provider refers to this object's cache
    // and client. The household must therefore outlive the engine, which the benchmarks ensure by
    // declaring it before the view.
    void addImages(QQmlEngine& engine) {
        ApiClient* api = &container.read(apiProvider);
        engine.addImageProvider(QLatin1String(MediaImageProvider::kId),
                                new MediaImageProvider(*cache, [api] { return api; }));
    }
};

// The list of bubbles in a window, scrolled from the newest message to the
// oldest, about three rows a frame; older pages load from the store when the
// list nears the oldest loaded row. Each frame's time runs from the scroll
// step to the frame on screen.
void BM_BubbleScrollTenThousandMixed(benchmark::State& state) {
    BubbleHousehold home;
    ChatMessageListModel model(home.container, kGroup);
    // The first page loads asynchronously; starting without rows would leave nothing to scroll.
    if (!waitUntil([&] { return model.rowCount() > 0 && !model.loading(); })) {
        state.SkipWithError("no first page");
        return;
    }
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Registered before the source is loaded, so the first pictures already find their provider.
    home.addImages(*view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    // Has to come before setSource(), which creates the root object with these values.
    view.setInitialProperties({{"model", QVariant::fromValue(&model)}});
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Quillo/widgets/bubble/BubbleGallery.qml")));
    if (view.status() != QQuickView::Ready) {
        state.SkipWithError("the bubble list did not load");
        return;
    }
    view.resize(720, 900);
    int frames = 0;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { ++frames; });
    view.show();
    waitUntil([&] { return frames > 0; });
    auto* list = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("bubbleList"));
    // Taken after the first frame, so the growth reported below comes from scrolling and loading
    // pages, not from opening the window.
    const double before = residentMb();

    std::vector<double> frameMs;
    QElapsedTimer clock;
    for (auto _ : state) {
        frameMs.clear();
        while (true) {
            // Read afresh on every step, because a list view moves its origin when rows are added
            // at the top or its height estimates change.
            const qreal top = list->property("originY").toReal();
            const qreal y = list->property("contentY").toReal();
            // Asks for the next page about eleven steps of 180 pixels before the oldest loaded
            // row, and never while one is on its way, so pages do not overlap.
            if (y - top < 2000 && model.hasMore() && !model.loadingMore())
                fireAndForget(model.controller().loadMore(), QStringLiteral("bench older page"));
            // Reaching the top is not enough to stop: the store must have no more pages and none
            // may be loading. The half pixel allows for rounding in the position.
            if (y <= top + 0.5 && !model.hasMore() && !model.loadingMore()) break;
            // Cleared before the scroll, so that only a frame swapped after this step ends the
            // wait.
            frames = 0;
            clock.start();
            // 180 pixels is a fifth of the window's height; the maximum keeps the last step from
            // going past the oldest row.
            scrollTo(list, std::max(top, y - 180));
            if (!waitUntil([&] { return frames > 0; }, 5000)) {
                state.SkipWithError("no frame");
                return;
            }
            frameMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    reportFrameTimes(state, frameMs);
    state.counters["loaded_rows"] = double(model.rowCount());
    state.counters["rss_growth_mb"] = residentMb() - before;
    state.counters["rss_after_mb"] = residentMb();
    auto* content = list->property("contentItem").value<QQuickItem*>();
    // Counts the items under the list's content item at the end, which shows whether rows scrolled
    // out of view are let go or pile up. It is -1 when there is no content item.
    state.counters["delegates_alive"] = content ? double(content->childItems().size()) : -1;
}
// Wall time is used because most of a step is spent waiting for a frame, which CPU time would
// miss. One iteration is enough, since the list ends at the oldest message and a second pass would
// have nothing left to scroll.
BENCHMARK(BM_BubbleScrollTenThousandMixed)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// One row's model: the layout of a message between its neighbours and the
// role values the bubble binds, over the mix of kinds.
void BM_BubbleRowModel(benchmark::State& state) {
    // Four rounds of the sixteen kinds, parsed before the clock starts.
    QList<Message> messages;
    for (int i = 0; i < 64; ++i) messages << Message::fromJson(mixedMessage(i));
    BubbleRowContext context;
    context.signedInUserId = QStringLiteral("u-me");
    context.chatWidth = 720;
    context.screenWidth = 720;
    context.groupConversation = true;
    // The lookup finds nobody, so the figure leaves out the cost of a real user search.
    context.userById = [](const QString&) { return std::optional<AppUser>(); };
    context.fallbackSenderName = QStringLiteral("Message");
    int i = 1;
    for (auto _ : state) {
        const Message& m = messages[i];
        const BubbleRowLayout layout =
            MessageBubbleLayout::compute(m, &messages[i - 1], &messages[i + 1], false, context);
        // Building these maps is part of the work measured; DoNotOptimize keeps the compiler from
        // dropping results that nobody reads.
        benchmark::DoNotOptimize(MessageBubbleLayout::bubbleMap(layout));
        benchmark::DoNotOptimize(MessageBubbleLayout::metaMap(layout));
        benchmark::DoNotOptimize(MessageBubbleLayout::replyMap(layout));
        benchmark::DoNotOptimize(MessageBubbleLayout::reactionList(layout));
        benchmark::DoNotOptimize(MessageBubbleLayout::contentMap(m, layout));
        // Runs from 1 to 62 and then back to 1, so the message always has a neighbour on both
        // sides within the 64.
        i = i + 1 < messages.size() - 1 ? i + 1 : 1;
    }
}
BENCHMARK(BM_BubbleRowModel)->Unit(benchmark::kMicrosecond);

// One bubble's layout: the bubble of one message made from the list's role
// values and sized, in a window, over the mix of kinds (a framed text, a
// picture, a reply, a sticker, a file ...).
void BM_BubbleLayoutOne(benchmark::State& state) {
    BubbleHousehold home;
    ChatMessageListModel model(home.container, kGroup);
    // The loop below cycles through rows 0 to 31, so at least 32 must be loaded.
    if (!waitUntil([&] { return model.rowCount() >= 32 && !model.loading(); })) {
        state.SkipWithError("no first page");
        return;
    }
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    home.addImages(*view.engine());
    view.resize(720, 900);
    view.show();
    // Compiled once outside the loop, so each iteration measures making a bubble and not parsing
    // its source.
    QQmlComponent bubble(view.engine());
    bubble.setData(R"(
        import QtQuick
        import Quillo
        MessageBubble { availableWidth: 720 })",
                   QUrl());
    const auto roles = model.roleNames();
    int row = 0;
    for (auto _ : state) {
        // Collecting the role values is the model's work, measured in BM_BubbleRowModel, so it
        // happens with the clock stopped.
        state.PauseTiming();
        QVariantMap values;
        // Copies every role under its QML name, which gives the bubble the same values a list
        // delegate would bind.
        for (auto it = roles.cbegin(); it != roles.cend(); ++it)
            values.insert(QString::fromLatin1(it.value()), model.data(model.index(row), it.key()));
        state.ResumeTiming();
        std::unique_ptr<QObject> made(bubble.createWithInitialProperties(
            {{"message", values}, {"follows", false}}, view.engine()->rootContext()));
        auto* item = qobject_cast<QQuickItem*>(made.get());
        if (!item) {
            state.SkipWithError(qPrintable(bubble.errorString()));
            return;
        }
        // Puts the bubble in the window before its height is read, so it is sized as part of a
        // scene.
        item->setParentItem(view.contentItem());
        benchmark::DoNotOptimize(item->implicitHeight());
        state.PauseTiming();
        // Destroyed with the clock stopped. The loop never returns to an event loop, so deletions
        // the bubble deferred are carried out by hand on the next line; otherwise they would pile
        // up over the iterations.
        made.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        row = (row + 1) % 32;
        state.ResumeTiming();
    }
}
// 640 iterations are 20 rounds of the 32 rows, so each row weighs the same in the mean.
BENCHMARK(BM_BubbleLayoutOne)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(640);

}  // namespace

int main(int argc, char** argv) {
    // Falls back to offscreen drawing when there is no display, but leaves a platform the caller
    // chose alone. Qt reads the variable when the application object is made, so it must be set
    // before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Switches the standard folders to their test locations before any benchmark builds its
    // household.
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
