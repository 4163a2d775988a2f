#include "journey.h"

#include "await_task.h"
#include "core/base/async.h"
#include "core/base/log_handler.h"
#include "core/base/prefs.h"
#include "core/chat/chat_search.h"
#include "core/media/media_cache.h"
#include "core/media/sent_media_local.h"
#include "engine/client_entry.h"
#include "platform/window_channel.h"
#include "root/app_root.h"
#include "services/diagnostics/device_issue_log.h"
#include "services/media/pdf_render.h"
#include "services/media/video_dimensions_probe.h"
#include "widgets/location/static_location_map.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QQmlEngine>
#include <QScreen>
#include <QTest>
#include <QTextDocumentFragment>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// The time stamp of the next wheel event, `gap` ms after the last one (or
// now, when that is later): a flickable takes turns that share one time
// stamp for a single one.
quint64 nextWheelStamp(int gap) {
    static quint64 last = 0;
    last = std::max(last + gap, quint64(QDateTime::currentMSecsSinceEpoch()));
    return last;
}

// How far apart the notches of a quick spin and the moves of a touchpad
// stroke are in time.
constexpr int kSpinStepMs = 16;

// On screen: visible, not faded out, of some size, and not cut away by a
// clipping parent (a row scrolled out of its list).
bool isShown(QQuickItem* item) {
    if (!item || !item->isVisible() || item->width() <= 0 || item->height() <= 0) return false;
    for (QQuickItem* i = item; i; i = i->parentItem()) {
        if (i->opacity() <= 0.01) return false;
    }
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QQuickWindow* window = item->window();
    if (!window || !QRectF(QPointF(0, 0), QSizeF(window->size())).contains(centre)) return false;
    for (QQuickItem* i = item->parentItem(); i; i = i->parentItem()) {
        if (!i->clip()) continue;
        if (!i->mapRectToScene(QRectF(0, 0, i->width(), i->height())).contains(centre))
            return false;
    }
    return true;
}

// "name" matches itself; "name*" every objectName that starts with "name".
bool nameMatches(const QQuickItem* item, const QString& pattern) {
    if (pattern.endsWith(QLatin1Char('*')))
        return item->objectName().startsWith(QStringView(pattern).chopped(1));
    return item->objectName() == pattern;
}

void collect(QQuickItem* from, const std::function<bool(QQuickItem*)>& wanted,
             QList<QQuickItem*>& out) {
    if (!from) return;
    if (wanted(from)) out << from;
    for (QQuickItem* child : from->childItems()) collect(child, wanted, out);
}

// CPU seconds (user + system) of a process from /proc, 0 when unknown.
double processCpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Frames the journeys' windows drew in this process (counted on the render
// thread).
std::atomic<int> framesDrawn{0};

}  // namespace

void Journey::notePhase(const char* phase) {
    static const bool wanted = qEnvironmentVariableIsSet("QUILLO_JOURNEY_PHASES");
    if (!wanted) return;
    static QElapsedTimer sinceFirst;
    if (!sinceFirst.isValid()) sinceFirst.start();
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    const double own = seconds(self.ru_utime) + seconds(self.ru_stime);
    const double serverCpu = s_server ? processCpuSeconds(s_server->processId()) : 0;
    fprintf(stderr, "JOURNEY_PHASE %s frames=%d wall=%.3f self=%.3f server=%.3f\n", phase,
            framesDrawn.load(), double(sinceFirst.elapsed()) / 1000.0, own, serverCpu);
}

// Each journey's home lies in the process's own home, which ends with the
// process: Qt keeps writing its shader cache to the first home it saw, and
// a home in the system's temporary folder came back after the journey
// removed it, one left behind for every journeys program.
Journey::Journey()
    : m_home(QDir(qEnvironmentVariable("HOME", QDir::tempPath()))
                 .filePath(QStringLiteral("journey-home-XXXXXX"))) {}
Journey::~Journey() = default;

void Journey::SetUpTestSuite() {
    notePhase("suite-start");
    s_server = new DevServer;
    ASSERT_TRUE(s_server->start()) << s_server->startError().toStdString();
    notePhase("server-started");
}

void Journey::TearDownTestSuite() {
    notePhase("suite-end");
    delete s_server;
    s_server = nullptr;
}

void Journey::SetUp() {
    ASSERT_TRUE(s_server) << "the dev server did not start";
    ASSERT_TRUE(s_server->isRunning() || s_server->restart());
    server().control("reset");
    // A fresh installation: every file the client keeps (database, secure
    // store, preferences, media cache) lives under this home.
    ASSERT_TRUE(m_home.isValid());
    m_previousHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("QUILLO_SERVER_URL", server().baseUrl().toString().toUtf8());
    Prefs::overridePath({});
    // The desktop as a new X server shows it, whatever a journey before this
    // one in the process left: nothing on the clipboard, the pointer in the
    // middle of the screen.
    QGuiApplication::clipboard()->clear();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        QCursor::setPos(screen, screen->geometry().center());
    m_catcher = std::make_unique<QmlWarningCatcher>();
    notePhase("setup-done");
}

void Journey::TearDown() {
    notePhase("steps-done");
    quitApp();
    notePhase("quit-done");
    const QStringList warnings = m_catcher ? m_catcher->warnings() : QStringList();
    m_catcher.reset();
    EXPECT_TRUE(warnings.isEmpty()) << "QML warnings:\n" << warnings.join('\n').toStdString();
    qputenv("HOME", m_previousHome);
    qunsetenv("QUILLO_SERVER_URL");
    Prefs::overridePath({});
}

void Journey::startApp(const QString& language) {
    ASSERT_FALSE(m_view) << "the client is already running";
    notePhase("app-start");
    // What the client's entry does before its first frame.
    installLogHandler(&DeviceIssueLog::recordFrameworkError);
    DeviceIssueLog::beginStartup();
    setUncaughtErrorHook([](const QString& where, const QString& error) {
        fprintf(stderr, "Uncaught async error: %s %s\n", qPrintable(where), qPrintable(error));
        DeviceIssueLog::recordZoneError(error, where);
    });
    awaitTask(MediaCache::instance().ensureReady());
    m_container = std::make_unique<ProviderContainer>();
    prepareContainer(*m_container);
    m_root = std::make_unique<AppRoot>(*m_container);
    AppRoot::setInstance(m_root.get());
    // The language the person chose on an earlier run; none: the one saved.
    if (!language.isEmpty()) m_root->setLanguage(language);
    m_root->startServices();

    m_view = std::make_unique<QQuickView>();
    QObject::connect(
        m_view.get(), &QQuickWindow::frameSwapped, m_view.get(), [] { ++framesDrawn; },
        Qt::DirectConnection);
    ASSERT_TRUE(loadRootView(m_view.get(), *m_container, *m_root));
    // After the first frame: the network link check and the preloads, as
    // the client's entry starts them.
    AppRoot* root = m_root.get();
    QObject::connect(
        m_view.get(), &QQuickWindow::frameSwapped, root, [root] { root->startAfterFirstFrame(); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    // The host sizes, shows and focuses the window before its first frame.
    m_root->attachWindow(createWindowManager(m_view.get(), nullptr));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get(), kStepMs));
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get(), kStepMs));
    notePhase("window-shown");
}

void Journey::quitApp() {
    if (!m_view) return;
    m_view->close();
    m_view.reset();
    QCoreApplication::processEvents();
    m_root.reset();
    m_container.reset();
    // What the process keeps for every client it runs ends with this one, as
    // it would with the process: the next client starts as a new process does.
    ChatVisibility::foregroundConversationId.reset();
    ChatVisibility::appPausedOrHidden = false;
    StaticLocationMap::clearMemoryCache();
    PdfThumbCache::instance().clear();
    VideoDimensionsProbe::instance().forgetAll();
    SentMediaLocalRegistry::instance().clear();
    QCoreApplication::processEvents();
}

void Journey::restartApp(const QString& language) {
    quitApp();
    // A new process reads its preferences from the file again.
    Prefs::overridePath({});
    startApp(language);
}

void Journey::signIn(const QString& email, const QString& password) {
    ASSERT_TRUE(waitShown(QStringLiteral("emailField"))) << "the sign-in screen did not show";
    click(QStringLiteral("emailField"));
    type(email);
    click(QStringLiteral("passwordField"));
    type(password);
    click(QStringLiteral("submitButton"));
    ASSERT_TRUE(waitShown(QStringLiteral("homeScreen"))) << "the home did not show after sign-in";
    notePhase("signed-in");
}

QList<QQuickItem*> Journey::findAll(const QString& objectName) const {
    QList<QQuickItem*> out;
    if (!m_view) return out;
    collect(
        m_view->contentItem(),
        [&](QQuickItem* item) { return nameMatches(item, objectName) && isShown(item); }, out);
    return out;
}

QQuickItem* Journey::find(const QString& objectName) const {
    const QList<QQuickItem*> all = findAll(objectName);
    return all.isEmpty() ? nullptr : all.first();
}

QString Journey::shownText(const QQuickItem* item) {
    if (!item) return {};
    const QString text = item->property("text").toString();
    // Rich text shows its characters, not its markup.
    if (text.contains(QLatin1Char('<')) && item->property("textFormat").toInt() != Qt::PlainText)
        return QTextDocumentFragment::fromHtml(text).toPlainText();
    return text;
}

QString Journey::railBadge(const QString& conversationId) const {
    QQuickItem* entry = find(QStringLiteral("railEntry_") + conversationId);
    if (!entry) return {};
    for (QQuickItem* badge : findAll(QStringLiteral("railBadgeText"))) {
        for (QQuickItem* i = badge; i; i = i->parentItem())
            if (i == entry) return shownText(badge);
    }
    return {};
}

QQuickItem* Journey::findText(const QString& text, const QString& objectName) const {
    if (!m_view) return nullptr;
    QList<QQuickItem*> out;
    collect(
        m_view->contentItem(),
        [&](QQuickItem* item) {
            if (!objectName.isEmpty() && !nameMatches(item, objectName)) return false;
            if (item->metaObject()->indexOfProperty("text") < 0) return false;
            return shownText(item).contains(text) && isShown(item);
        },
        out);
    return out.isEmpty() ? nullptr : out.first();
}

QQuickItem* Journey::findShowing(const QString& objectName, const QString& text) const {
    for (QQuickItem* candidate : findAll(objectName)) {
        QList<QQuickItem*> showing;
        collect(
            candidate,
            [&](QQuickItem* item) {
                return item->metaObject()->indexOfProperty("text") >= 0 &&
                       shownText(item) == text && isShown(item);
            },
            showing);
        if (!showing.isEmpty()) return candidate;
    }
    return nullptr;
}

bool Journey::waitFor(const std::function<bool()>& condition, int ms) {
    static const bool noted = qEnvironmentVariableIsSet("QUILLO_JOURNEY_PHASES");
    if (!noted) return QTest::qWaitFor(condition, ms);
    QElapsedTimer waited;
    waited.start();
    const int framesBefore = framesDrawn.load();
    const bool met = QTest::qWaitFor(condition, ms);
    // A wait that ran out, or a long one, and the frames drawn meanwhile: a
    // wait that runs to its deadline while something animates burns CPU for
    // nothing.
    if (!met || waited.elapsed() >= 2000) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        fprintf(stderr, "JOURNEY_WAIT %s.%s met=%d ms=%lld frames=%d\n",
                test ? test->test_suite_name() : "?", test ? test->name() : "?", int(met),
                static_cast<long long>(waited.elapsed()), framesDrawn.load() - framesBefore);
    }
    return met;
}

bool Journey::waitShown(const QString& objectName, int ms) {
    return waitFor([&] { return find(objectName) != nullptr; }, ms);
}

bool Journey::waitGone(const QString& objectName, int ms) {
    return waitFor([&] { return find(objectName) == nullptr; }, ms);
}

bool Journey::waitForText(const QString& text, const QString& objectName, int ms) {
    return waitFor([&] { return findText(text, objectName) != nullptr; }, ms);
}

bool Journey::waitTextGone(const QString& text, const QString& objectName, int ms) {
    return waitFor([&] { return findText(text, objectName) == nullptr; }, ms);
}

bool Journey::waitStill(QQuickItem* item, int ms) {
    const QPointer<QQuickItem> guard(item);
    QRectF lastRect;
    qreal lastOpacity = -1;
    int stillPolls = 0;
    QString moving;
    const bool ended = waitFor(
        [&] {
            // Gone (a list rebuilt its row): no use waiting for it.
            if (!guard) return true;
            qreal opacity = 1;
            for (QQuickItem* i = guard; i; i = i->parentItem()) {
                if (i->inherits("QQuickStackView") && i->property("busy").toBool()) {
                    stillPolls = 0;
                    moving = QStringLiteral("the page stack %1 is busy").arg(i->objectName());
                    return false;
                }
                // A list still moving after a wheel turn takes a press as
                // "stop here" and hands the click to nothing inside it.
                if (i->inherits("QQuickFlickable") && i->property("moving").toBool()) {
                    stillPolls = 0;
                    moving = QStringLiteral("the list %1 is moving").arg(i->objectName());
                    return false;
                }
                opacity *= i->opacity();
            }
            const QRectF rect =
                guard->mapRectToScene(QRectF(0, 0, guard->width(), guard->height()));
            if (rect == lastRect && qFuzzyCompare(opacity + 1, lastOpacity + 1)) {
                ++stillPolls;
            } else {
                stillPolls = 0;
                moving = QStringLiteral(
                             "moved from %1,%2 %3x%4 (opacity %5) to %6,%7 %8x%9 "
                             "(opacity %10)")
                             .arg(lastRect.x())
                             .arg(lastRect.y())
                             .arg(lastRect.width())
                             .arg(lastRect.height())
                             .arg(lastOpacity)
                             .arg(rect.x())
                             .arg(rect.y())
                             .arg(rect.width())
                             .arg(rect.height())
                             .arg(opacity);
            }
            lastRect = rect;
            lastOpacity = opacity;
            return stillPolls >= 3;
        },
        ms);
    if (!ended)
        m_lastUnsteady = moving;
    else if (!guard)
        m_lastUnsteady = QStringLiteral("the item went while waiting");
    return ended && guard;
}

QPoint Journey::windowPoint(QQuickItem* item, std::optional<QPointF> at) const {
    const QPointF local = at.value_or(QPointF(item->width() / 2, item->height() / 2));
    return item->mapToScene(local).toPoint();
}

// Finds the item again while it is not still: a list may rebuild its row
// (a message confirmed, the conversations list refreshed) between finding
// and clicking it.
QQuickItem* Journey::findStill(const std::function<QQuickItem*()>& finder) {
    QQuickItem* target = nullptr;
    waitFor([&] {
        target = finder();
        return target && target->isEnabled() && waitStill(target, 2000);
    });
    return target && target->isEnabled() ? target : nullptr;
}

void Journey::click(const QString& objectName) {
    QQuickItem* target = findStill([&] { return find(objectName); });
    ASSERT_TRUE(target) << "nothing visible and enabled is called " << objectName.toStdString()
                        << "; last: " << m_lastUnsteady.toStdString();
    clickItem(target);
}

void Journey::awaitStill(QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    // The name is taken first: the item may be gone once the wait ends.
    const std::string name = item->objectName().toStdString();
    ASSERT_TRUE(waitStill(item)) << "the item went or never stood still: " << name
                                 << "; last: " << m_lastUnsteady.toStdString();
}

void Journey::drag(QQuickItem* item, QPointF from, QPointF to, int steps) {
    ASSERT_NO_FATAL_FAILURE(awaitStill(item));
    QTest::mouseMove(m_view.get(), windowPoint(item, from));
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, windowPoint(item, from));
    for (int i = 1; i <= steps; ++i) {
        const QPointF at = from + (to - from) * (double(i) / steps);
        QTest::mouseMove(m_view.get(), windowPoint(item, at));
    }
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, windowPoint(item, to));
    settle();
}

void Journey::doubleClick(QQuickItem* item, QPointF at) {
    ASSERT_NO_FATAL_FAILURE(awaitStill(item));
    const QPoint point = windowPoint(item, at);
    QTest::mouseMove(m_view.get(), point);
    QTest::mouseDClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, point);
    settle();
}

void Journey::wheel(QQuickItem* item, QPointF at, int angle) {
    ASSERT_NO_FATAL_FAILURE(awaitStill(item));
    const QPoint point = windowPoint(item, at);
    QTest::mouseMove(m_view.get(), point);
    QWheelEvent event(point, m_view->mapToGlobal(point), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Each turn comes a moment after the last, as a hand turns a wheel.
    event.setTimestamp(nextWheelStamp(200));
    QCoreApplication::sendEvent(m_view.get(), &event);
    settle();
}

void Journey::spinWheel(QQuickItem* item, QPointF at, int angle, int turns) {
    ASSERT_NO_FATAL_FAILURE(awaitStill(item));
    const QPoint point = windowPoint(item, at);
    QTest::mouseMove(m_view.get(), point);
    for (int i = 0; i < turns; ++i) {
        QWheelEvent event(point, m_view->mapToGlobal(point), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        event.setTimestamp(nextWheelStamp(kSpinStepMs));
        QCoreApplication::sendEvent(m_view.get(), &event);
    }
}

void Journey::touchpadStroke(QQuickItem* item, QPointF at, QPoint step, int moves) {
    ASSERT_NO_FATAL_FAILURE(awaitStill(item));
    const QPoint point = windowPoint(item, at);
    QTest::mouseMove(m_view.get(), point);
    const auto send = [&](QPoint pixels, Qt::ScrollPhase phase) {
        // As a desktop reports a touchpad: pixels, and the angle it stands for.
        QWheelEvent event(point, m_view->mapToGlobal(point), pixels, pixels, Qt::NoButton,
                          Qt::NoModifier, phase, false, Qt::MouseEventSynthesizedBySystem);
        event.setTimestamp(nextWheelStamp(kSpinStepMs));
        QCoreApplication::sendEvent(m_view.get(), &event);
    };
    send(QPoint(), Qt::ScrollBegin);
    for (int i = 0; i < moves; ++i) send(step, Qt::ScrollUpdate);
    send(QPoint(), Qt::ScrollEnd);
}

void Journey::clickItem(QQuickItem* item, std::optional<QPointF> at, Qt::MouseButton button) {
    ASSERT_NO_FATAL_FAILURE(awaitStill(item));
    const QPoint point = windowPoint(item, at);
    QTest::mouseMove(m_view.get(), point);
    QTest::mouseClick(m_view.get(), button, Qt::NoModifier, point);
    settle();
}

bool Journey::scrollIntoView(const QString& listName, const QString& name) {
    // The page with the list may still be coming in (the step before opened
    // it): a person waits for the list before turning the wheel over it.
    if (!waitShown(listName)) return false;
    for (int turn = 0; turn < 40; ++turn) {
        if (find(name)) return true;
        QQuickItem* list = find(listName);
        if (!list) return false;
        // Towards the item: down while it lies below the list's middle, up
        // once a turn went past it.
        QList<QQuickItem*> anywhere;
        collect(
            list, [&](QQuickItem* item) { return nameMatches(item, name) && item->isVisible(); },
            anywhere);
        wheelTowards(list, anywhere.isEmpty() ? nullptr : anywhere.first());
    }
    return waitShown(name);
}

bool Journey::wheelUntilShown(QQuickItem* list, QQuickItem* item) {
    if (!list || !item) return item && isShown(item);
    for (int turn = 0; turn < 10 && !isShown(item); ++turn) {
        wheelTowards(list, item);
        waitStill(item);
    }
    return isShown(item);
}

void Journey::wheelTowards(QQuickItem* list, QQuickItem* item) {
    int angle = -240;
    if (item) {
        const QPointF at = list->mapFromItem(item, QPointF(item->width() / 2, item->height() / 2));
        if (at.y() < list->height() / 2) angle = 120;
    }
    wheel(list, QPointF(list->width() / 2, list->height() / 2), angle);
}

bool Journey::scrollAndClick(const QString& listName, const QString& name) {
    for (int attempt = 0; attempt < 6; ++attempt) {
        // The list may still be coming in (a page going back to it).
        if (!waitShown(listName) || !scrollIntoView(listName, name)) continue;
        QQuickItem* target = find(name);
        if (!target || !target->isEnabled() || !waitStill(target, 2000)) continue;
        // Still there once still: not pushed out of view while it settled.
        if (find(name) != target) continue;
        clickItem(target);
        return true;
    }
    return false;
}

bool Journey::waitForTextInList(const QString& listName, const QString& text, const QString& name) {
    for (int attempt = 0; attempt < 6; ++attempt) {
        // The list may still be coming in (a page going back to it).
        if (!waitShown(listName) || !scrollIntoView(listName, name)) continue;
        if (waitForText(text, name, kStepMs / 3)) return true;
    }
    return false;
}

bool Journey::pullToRefresh(const QString& listName) {
    if (!waitShown(listName)) return false;
    QQuickItem* list = find(listName);
    const QPointF middle(list->width() / 2, list->height() / 2);
    for (int turn = 0; turn < 40 && !list->property("atYBeginning").toBool(); ++turn)
        wheel(list, middle, 240);
    const bool resting = waitFor([&] {
        return !list->property("moving").toBool() && list->property("atYBeginning").toBool();
    });
    if (!resting || !waitStill(list)) return false;
    drag(list, QPointF(middle.x(), 40), QPointF(middle.x(), 340), 24);
    return true;
}

bool Journey::clickTopmost(const QString& objectName) {
    QQuickItem* top = nullptr;
    const bool found = waitFor([&] {
        const auto all = findAll(objectName);
        top = all.isEmpty() ? nullptr : all.last();
        return top && waitStill(top);
    });
    if (!found) return false;
    clickItem(top);
    return true;
}

void Journey::clickText(const QString& text, const QString& objectName) {
    QQuickItem* target = findStill([&] { return findText(text, objectName); });
    ASSERT_TRUE(target) << "nothing visible shows " << text.toStdString()
                        << "; last: " << m_lastUnsteady.toStdString();
    clickItem(target);
}

void Journey::clickShowing(const QString& objectName, const QString& text) {
    QQuickItem* target = findStill([&] { return findShowing(objectName, text); });
    ASSERT_TRUE(target) << "nothing visible called " << objectName.toStdString() << " shows "
                        << text.toStdString() << "; last: " << m_lastUnsteady.toStdString();
    clickItem(target);
}

void Journey::rightClick(QQuickItem* item) {
    clickItem(item, std::nullopt, Qt::RightButton);
}

bool Journey::longPress(QQuickItem* item, const QString& untilShown) {
    if (!item || !waitStill(item)) return false;
    const QPoint point = windowPoint(item, std::nullopt);
    QTest::mouseMove(m_view.get(), point);
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, point);
    const bool shown = waitShown(untilShown);
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, point);
    settle();
    return shown;
}

void Journey::openMessageMenu(const QString& text) {
    const QString menu = QStringLiteral("messageMenuCard");
    const bool shown = waitFor([&] {
        if (find(menu)) return true;
        QQuickItem* bubble = findText(text, QStringLiteral("bubbleText"));
        if (!bubble || !waitStill(bubble, 2000)) return false;
        const QPoint point = windowPoint(bubble, std::nullopt);
        QTest::mouseMove(m_view.get(), point);
        QTest::mouseClick(m_view.get(), Qt::RightButton, Qt::NoModifier, point);
        return waitShown(menu, 3000);
    });
    ASSERT_TRUE(shown) << "no menu opened on a bubble showing " << text.toStdString();
}

void Journey::hover(QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(waitStill(item));
    QTest::mouseMove(m_view.get(), windowPoint(item, std::nullopt));
    settle();
}

void Journey::type(const QString& text) {
    ASSERT_TRUE(m_view && m_view->activeFocusItem()) << "nothing has the keyboard focus";
    // One key press per character, as a keyboard sends them; characters
    // without a key of their own (accents, emoji) come as text.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
            QTest::keyClick(m_view.get(), char(c.unicode()));
            continue;
        }
        QString unit(c);
        if (c.isHighSurrogate() && i + 1 < text.size()) unit += text.at(++i);
        const Qt::Key key = unit.size() == 1 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Press, m_view.get(), key, unit, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, m_view.get(), key, unit, Qt::NoModifier);
    }
    settle();
}

void Journey::press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(m_view.get(), key, modifiers);
    settle();
}

void Journey::settle() {
    QCoreApplication::processEvents();
}

QImage Journey::screenshot(const QString& name) {
    // The frame after everything pending has been laid out.
    settle();
    QImage image = m_view ? m_view->grabWindow() : QImage();
    const QString folder = qEnvironmentVariable("QUILLO_SCREENSHOT_DIR");
    if (!name.isEmpty() && !folder.isEmpty()) {
        // A bare name is saved as PNG; without a suffix there is no format.
        const QString file =
            QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".png") : name;
        const QString path = QDir(folder).filePath(file);
        if (!QDir().mkpath(folder) || !image.save(path))
            ADD_FAILURE() << "could not write the screenshot " << path.toStdString();
    }
    return image;
}

QStringList Journey::qmlWarnings() const {
    return m_catcher ? m_catcher->warnings() : QStringList();
}

void Journey::expectPlatformWarning(const QString& message) {
    if (m_catcher) m_catcher->expectPlatformWarning(message);
}

void Journey::openHealthListFromSettings() {
    ASSERT_TRUE(waitShown(QStringLiteral("railSettings")));
    click(QStringLiteral("railSettings"));
    ASSERT_TRUE(
        scrollAndClick(QStringLiteral("settingsList"), QStringLiteral("settingsKittenRow")));
    ASSERT_TRUE(waitShown(QStringLiteral("settingsKittenHealthRecords")));
    click(QStringLiteral("settingsKittenHealthRecords"));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenHealthListScreen")));
}

void Journey::openKittenHealthCard(const QString& name) {
    QQuickItem* card = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QQuickItem* c : findAll(QStringLiteral("kittenHealthCard")))
            if (c->isVisible() && c->property("name").toString().trimmed() == name) card = c;
        return card != nullptr;
    }));
    waitStill(card);
    clickItem(card, QPointF(card->width() / 2, 30));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenHealthDetailScreen")));
    ASSERT_TRUE(waitShown(QStringLiteral("kittenInformationCard")));
}

QString Journey::uploadClipAs(const char* email, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(QStringLiteral("clip.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-y", "-v", "error", "-f", "lavfi", "-i",
                                            "testsrc=size=320x180:rate=25:duration=4", "-pix_fmt",
                                            "yuv420p", "-c:v", "libx264", path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return {};
    const QString token = server().signIn(email).object().value("accessToken").toString();
    QNetworkAccessManager network;
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, "video/mp4");
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral(R"(form-data; name="file"; filename="%1")").arg(name));
    auto* file = new QFile(path, form);
    if (!file->open(QIODevice::ReadOnly)) {
        delete form;
        return {};
    }
    part.setBodyDevice(file);
    form->append(part);
    QNetworkRequest request(QUrl(server().baseUrl().toString() + "/api/media/upload"));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply* reply = network.post(request, form);
    form->setParent(reply);
    waitFor([&] { return reply->isFinished(); });
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer.value("media").toObject().value("url").toString();
}
