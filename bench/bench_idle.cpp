// The client at rest: the frames it draws and the CPU it uses while nobody
// touches it. The real root view and App in a real window, against the dev
// server (started here, with the demo household and a direct chat of 10,000
// messages), signed in through the sign-in form; then, each for 10 s after
// it settled, the home, that chat, the settings screen and its pages (look,
// storage, diagnostics). A screen has settled when no frame came for a second (or 20 s after
// it showed, when frames never stop: long enough for an opening animation
// of several seconds, such as the unshielded badge's breaths, to end even
// when a loaded machine draws it slowly). The time it took is printed, so
// such an animation stays in sight. A messenger sits open all day: at rest
// it should draw nothing and sleep.
//
// Beside frames a second and CPU percent (every thread of the process), each
// screen lists what still ran at rest, so a regression names its source: the
// animations and timers of the QML tree that were running, what changed on
// screen between the frames drawn at rest, and the timers that woke the
// UI thread more than once.
//
// Run under `xvfb-run -a` (or any display); QUILLO_IDLE_SECONDS shortens the
// 10 s.

#include "core/base/async.h"
#include "core/base/prefs.h"
#include "core/media/media_cache.h"
#include "engine/client_entry.h"
#include "platform/window_channel.h"
#include "root/app_root.h"

#include <QCoroTask>
#include <QDateTime>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

#include "bench_support.h"
#include "build_paths.h"

namespace {

const QString kChat = QStringLiteral("c-anna-bence");
constexpr int kHistory = 10'000;

int idleSeconds() {
    const int fromEnv = qEnvironmentVariableIntValue("QUILLO_IDLE_SECONDS");
    return fromEnv > 0 ? fromEnv : 10;
}

double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The dev server in test mode on free loopback ports; ends with us.
class Server {
public:
    bool start() {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_port = startBenchDevServer(m_process,
                                     quilloSourceDir() + QStringLiteral("/devserver/server.js"));
        return m_port > 0;
    }
    ~Server() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) m_process.kill();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // POST /api/test/<action>; true on a 2xx answer.
    bool control(const QString& action, const QJsonObject& body) {
        QNetworkRequest request(QUrl(url() + "/api/test/" + action));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        std::unique_ptr<QNetworkReply> reply(
            m_network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
        waitUntil([&] { return reply->isFinished(); }, 60000);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return reply->isFinished() && status >= 200 && status < 300;
    }

private:
    QProcess m_process;
    QNetworkAccessManager m_network;
    int m_port = 0;
};

// Anna and Bence's chat gets a long history before Anna signs in.
bool seedHistory(Server& server) {
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-qint64(kHistory) * 90 - 600);
    QJsonArray messages;
    for (int i = 0; i < kHistory; ++i) {
        messages.append(QJsonObject{
            {"senderId", i % 3 ? "u-bence" : "u-anna"},
            {"text", QStringLiteral("A message of an ordinary length, number %1.").arg(i)},
            {"createdAt", start.addSecs(qint64(i) * 90).toString(Qt::ISODateWithMs)},
        });
    }
    return server.control("seed-history", {{"conversationId", kChat}, {"messages", messages}});
}

bool shown(QQuickItem* item) {
    if (!item || !item->isVisible() || item->width() <= 0 || item->height() <= 0) return false;
    for (QQuickItem* i = item; i; i = i->parentItem())
        if (i->opacity() <= 0.01) return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    return QRectF(QPointF(0, 0), QSizeF(item->window()->size())).contains(centre);
}

QQuickItem* findShown(QQuickItem* from, const QString& name) {
    if (!from) return nullptr;
    if (from->objectName() == name && shown(from)) return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = findShown(child, name)) return found;
    return nullptr;
}

bool inheritsClass(const QMetaObject* meta, const char* name) {
    for (; meta; meta = meta->superClass())
        if (qstrcmp(meta->className(), name) == 0) return true;
    return false;
}

QQuickItem* findVisible(QQuickItem* from, const QString& name) {
    if (!from || !from->isVisible()) return nullptr;
    if (from->objectName() == name) return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = findVisible(child, name)) return found;
    return nullptr;
}

// Scrolls the page that holds `name` until it is on screen, as a reader
// would before clicking a row further down a long page.
void scrollIntoView(QQuickItem* root, const QString& name) {
    QQuickItem* item = findVisible(root, name);
    if (!item || shown(item)) return;
    for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (!inheritsClass(up->metaObject(), "QQuickFlickable")) continue;
        auto* content = up->property("contentItem").value<QQuickItem*>();
        if (!content) return;
        const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
        const qreal most = std::max(0.0, up->property("contentHeight").toReal() - up->height());
        up->setProperty("contentY", std::clamp(y - up->height() / 3, 0.0, most));
        return;
    }
}

// Where an object sits: its class and the first named item above it.
QString describe(QObject* object) {
    QString where = QString::fromLatin1(object->metaObject()->className());
    for (QObject* o = object; o; o = o->parent()) {
        if (!o->objectName().isEmpty()) {
            where += QStringLiteral(" in ") + o->objectName();
            break;
        }
    }
    return where;
}

// The animations and timers of the tree that are running.
void collectRunning(QObject* object, QSet<QObject*>& seen, QStringList& out) {
    if (!object || seen.contains(object)) return;
    seen.insert(object);
    const QMetaObject* meta = object->metaObject();
    const bool clock = inheritsClass(meta, "QQuickAbstractAnimation") ||
                       inheritsClass(meta, "QQmlTimer") ||
                       inheritsClass(meta, "QQuickAnimatedSprite");
    if (clock && object->property("running").toBool()) out << describe(object);
    if (inheritsClass(meta, "QQuickAnimatedImage") && object->property("playing").toBool())
        out << describe(object);
    for (QObject* child : object->children()) collectRunning(child, seen, out);
    if (auto* item = qobject_cast<QQuickItem*>(object))
        for (QQuickItem* child : item->childItems()) collectRunning(child, seen, out);
}

// What woke the window's thread at rest: timer events by the object they
// reached (a QTimer is named by its parent), so a source of frames that is
// no QML animation (a C++ timer, a blinking cursor, a polling model) shows
// up by name too.
class WakeCounter : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Timer) {
            QObject* owner = receiver;
            if (qobject_cast<QTimer*>(receiver) && receiver->parent()) owner = receiver->parent();
            QString what = describe(owner);
            if (owner != receiver) what = QStringLiteral("timer of ") + what;
            ++m_counts[what];
        }
        return false;
    }
    QStringList busiest(int atLeast) const {
        QList<std::pair<int, QString>> sorted;
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
            if (it.value() >= atLeast) sorted.append({it.value(), it.key()});
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        QStringList out;
        for (const auto& [count, what] : sorted)
            out << QStringLiteral("%1 x %2").arg(count).arg(what);
        return out;
    }

private:
    QHash<QString, int> m_counts;
};

// What moved between two frames at rest: each shown item's geometry, opacity
// and a few content properties, compared frame by frame, counted by item.
class ChangeCounter {
public:
    explicit ChangeCounter(QQuickItem* root) : m_root(root) { m_last = snapshot(); }
    void frame() {
        QHash<QQuickItem*, Look> now = snapshot();
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            auto before = m_last.constFind(it.key());
            if (before == m_last.cend()) {
                ++m_counts[QStringLiteral("appeared: ") + it->where];
            } else if (before->state != it->state) {
                ++m_counts[QStringLiteral("changed: ") + it->where + QStringLiteral(" [") +
                           difference(before->state, it->state) + QStringLiteral("]")];
            }
        }
        for (auto it = m_last.cbegin(); it != m_last.cend(); ++it)
            if (!now.contains(it.key())) ++m_counts[QStringLiteral("went: ") + it->where];
        m_last = std::move(now);
    }
    QStringList busiest() const {
        QList<std::pair<int, QString>> sorted;
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
            sorted.append({it.value(), it.key()});
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        QStringList out;
        for (const auto& [count, what] : sorted.mid(0, 12))
            out << QStringLiteral("%1 x %2").arg(count).arg(what);
        return out;
    }

private:
    struct Look {
        QString where;
        QStringList state;
    };
    static QString difference(const QStringList& a, const QStringList& b) {
        static const char* names[] = {"x",      "y",        "w",       "h",    "opacity",
                                      "scale",  "rotation", "visible", "text", "t",
                                      "source", "contentY", "color"};
        QStringList out;
        for (int i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i]) out << QString::fromLatin1(names[i]);
        return out.join(',');
    }
    void walk(QQuickItem* item, QHash<QQuickItem*, Look>& out) {
        if (!item->isVisible() || item->opacity() <= 0) return;
        QStringList state{QString::number(item->x()),        QString::number(item->y()),
                          QString::number(item->width()),    QString::number(item->height()),
                          QString::number(item->opacity()),  QString::number(item->scale()),
                          QString::number(item->rotation()), QStringLiteral("1")};
        for (const char* name : {"text", "t", "source", "contentY", "color"})
            state << item->property(name).toString();
        out.insert(item, {describe(item), state});
        for (QQuickItem* child : item->childItems()) walk(child, out);
    }
    QHash<QQuickItem*, Look> snapshot() {
        QHash<QQuickItem*, Look> out;
        walk(m_root, out);
        return out;
    }

    QQuickItem* m_root;
    QHash<QQuickItem*, Look> m_last;
    QHash<QString, int> m_counts;
};

// The client as its entry starts it, in a window of a desktop's size.
class Client {
public:
    bool start(const QString& serverUrl) {
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("QUILLO_SERVER_URL", serverUrl.toUtf8());
        Prefs::overridePath({});
        QCoro::waitFor(MediaCache::instance().ensureReady());
        m_container = std::make_unique<ProviderContainer>();
        m_root = std::make_unique<AppRoot>(*m_container);
        AppRoot::setInstance(m_root.get());
        m_root->startServices();
        m_view = std::make_unique<QQuickView>();
        if (!loadRootView(m_view.get(), *m_container, *m_root)) return false;
        AppRoot* root = m_root.get();
        QObject::connect(
            m_view.get(), &QQuickWindow::frameSwapped, root,
            [root] { root->startAfterFirstFrame(); },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
        // Frames may be swapped on the render thread.
        QObject::connect(
            m_view.get(), &QQuickWindow::frameSwapped, m_view.get(),
            [this] { m_frames.fetch_add(1); }, Qt::DirectConnection);
        m_root->attachWindow(createWindowManager(m_view.get(), nullptr));
        return QTest::qWaitForWindowExposed(m_view.get(), 30000);
    }
    ~Client() {
        if (m_view) m_view->close();
        m_view.reset();
        QCoreApplication::processEvents();
        m_root.reset();
        m_container.reset();
        AppRoot::setInstance(nullptr);
    }

    QQuickItem* find(const QString& name) const { return findShown(m_view->contentItem(), name); }
    bool waitShown(const QString& name) {
        return waitUntil([&] { return find(name) != nullptr; }, 60000);
    }
    bool waitGone(const QString& name) {
        return waitUntil([&] { return find(name) == nullptr; }, 60000);
    }
    bool click(const QString& name) {
        scrollIntoView(m_view->contentItem(), name);
        QQuickItem* item = nullptr;
        if (!waitUntil([&] { return (item = find(name)) && item->isEnabled(); }, 60000))
            return false;
        const QPoint at =
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseMove(m_view.get(), at);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, at);
        return true;
    }
    void type(const QString& text) {
        for (const QChar c : text) QTest::keyClick(m_view.get(), char(c.unicode()));
    }

    bool signIn() {
        if (!click("emailField")) return false;
        type("anna@quillo.test");
        if (!click("passwordField")) return false;
        type("quillo-demo");
        return click("submitButton") && waitShown("homeScreen");
    }

    // Until no frame came for a second, at most 20 s; the seconds it took.
    double settle() {
        QElapsedTimer since;
        since.start();
        int last = m_frames.load();
        QElapsedTimer quiet;
        quiet.start();
        while (since.elapsed() < 20000 && quiet.elapsed() < 1000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const int now = m_frames.load();
            if (now != last) {
                last = now;
                quiet.restart();
            }
        }
        return double(since.elapsed() - quiet.elapsed()) / 1e3;
    }

    struct Rest {
        int frames = 0;
        double seconds = 0;
        double cpuPercent = 0;
        QStringList running;
        QStringList wakes;
        QStringList changes;
    };
    // The window left alone for the idle time: the event loop sleeps
    // between events, as the app's own loop does.
    Rest measureRest() {
        Rest rest;
        const int framesBefore = m_frames.load();
        const double cpuBefore = cpuMs();
        WakeCounter wakes;
        ChangeCounter changes(m_view->contentItem());
        const QMetaObject::Connection onFrame = QObject::connect(
            m_view.get(), &QQuickWindow::frameSwapped, m_view.get(),
            [&changes] { changes.frame(); }, Qt::QueuedConnection);
        QCoreApplication::instance()->installEventFilter(&wakes);
        QElapsedTimer clock;
        clock.start();
        QTimer end;
        end.setSingleShot(true);
        QEventLoop loop;
        QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
        end.start(idleSeconds() * 1000);
        loop.exec();
        rest.seconds = double(clock.nsecsElapsed()) / 1e9;
        QCoreApplication::instance()->removeEventFilter(&wakes);
        QObject::disconnect(onFrame);
        rest.changes = changes.busiest();
        // Once in the idle time is a periodic job's own pace, not a clock.
        rest.wakes = wakes.busiest(2);
        rest.frames = m_frames.load() - framesBefore;
        rest.cpuPercent = (cpuMs() - cpuBefore) / 10.0 / rest.seconds;
        QSet<QObject*> seen;
        collectRunning(m_view->rootObject(), seen, rest.running);
        return rest;
    }

private:
    QTemporaryDir m_home;
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<AppRoot> m_root;
    std::unique_ptr<QQuickView> m_view;
    std::atomic<int> m_frames{0};
};

struct Session {
    Server server;
    std::unique_ptr<Client> client;
    QString error;
};

Session* g_session = nullptr;

// Started by the first benchmark that runs; the later ones go on from where
// it left the window.
Session& session() {
    static Session* s = [] {
        auto* made = new Session;
        g_session = made;
        if (!made->server.start()) {
            made->error = "the dev server did not start";
        } else if (!seedHistory(made->server)) {
            made->error = "the history could not be seeded";
        } else {
            made->client = std::make_unique<Client>();
            if (!made->client->start(made->server.url()))
                made->error = "the client's window did not show";
            else if (!made->client->signIn())
                made->error = "signing in did not reach the home";
        }
        return made;
    }();
    return *s;
}

// Reaches the screen with `go`, lets it settle and measures it at rest.
void measureScreen(benchmark::State& state, const char* name,
                   const std::function<bool(Client&)>& go) {
    Session& s = session();
    if (!s.error.isEmpty()) {
        state.SkipWithError(s.error.toUtf8().constData());
        return;
    }
    if (!go(*s.client)) {
        state.SkipWithError("the screen did not show");
        return;
    }
    Client::Rest rest;
    double settling = 0;
    for (auto _ : state) {
        settling = s.client->settle();
        rest = s.client->measureRest();
    }
    state.counters["settle_s"] = settling;
    state.counters["frames"] = rest.frames;
    state.counters["fps"] = rest.frames / rest.seconds;
    state.counters["cpu_percent"] = rest.cpuPercent;
    std::printf("%s at rest: %d frames in %.1f s, %.1f %% CPU (drew for %.1f s after it showed)\n",
                name, rest.frames, rest.seconds, rest.cpuPercent, settling);
    for (const QString& running : rest.running)
        std::printf("  running at rest: %s\n", qPrintable(running));
    for (const QString& change : rest.changes)
        std::printf("  drawn at rest: %s\n", qPrintable(change));
    for (const QString& wake : rest.wakes) std::printf("  woke at rest: %s\n", qPrintable(wake));
    std::fflush(stdout);
}

void BM_IdleHome(benchmark::State& state) {
    measureScreen(state, "home", [](Client& c) { return c.waitShown("homeScreen"); });
}
BENCHMARK(BM_IdleHome)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_IdleChat(benchmark::State& state) {
    measureScreen(state, "chat", [](Client& c) {
        return c.click("railEntry_" + kChat) && c.waitShown("composerField") &&
               c.waitShown("chatMessageList");
    });
}
BENCHMARK(BM_IdleChat)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_IdleSettings(benchmark::State& state) {
    measureScreen(state, "settings", [](Client& c) {
        return c.click("railSettings") && c.waitShown("settingsScreen");
    });
}
BENCHMARK(BM_IdleSettings)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_IdleSettingsAppStyle(benchmark::State& state) {
    measureScreen(state, "settings: app style", [](Client& c) {
        return c.click("settingsAppStyleRow") && c.waitShown("settingsAppStyleScreen");
    });
}
BENCHMARK(BM_IdleSettingsAppStyle)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_IdleSettingsStorage(benchmark::State& state) {
    measureScreen(state, "settings: storage", [](Client& c) {
        // The stack takes no clicks while its pages move.
        if (!c.click("diagnosticsBack") || !c.waitGone("settingsAppStyleScreen")) return false;
        c.settle();
        return c.click("settingsStorageRow") && c.waitShown("settingsStorageScreen");
    });
}
BENCHMARK(BM_IdleSettingsStorage)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_IdleSettingsDiagnostics(benchmark::State& state) {
    measureScreen(state, "settings: diagnostics", [](Client& c) {
        if (!c.click("storageBack") || !c.waitGone("settingsStorageScreen")) return false;
        c.settle();
        return c.click("settingsDiagnosticRow") && c.waitShown("debugScreen");
    });
}
BENCHMARK(BM_IdleSettingsDiagnostics)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_session;
    return 0;
}
