#include "view_fixture.h"

#include <functional>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMutex>

namespace {
QMutex warningsLock;
QStringList collected;
QStringList expected;

bool isViewWarning(QtMsgType type, const QMessageLogContext& context) {
    if (type == QtDebugMsg || type == QtInfoMsg) return false;
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    // Our own log lines are not the view's.
    return !category.startsWith(QLatin1String("quillo."));
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (isViewWarning(type, context)) {
        QMutexLocker lock(&warningsLock);
        if (!expected.contains(message)) collected << message;
    }
    fprintf(stderr, "%s\n", qPrintable(message));
}
}  // namespace

QmlWarningCatcher::QmlWarningCatcher() : m_previous(qInstallMessageHandler(handler)) {
    QMutexLocker lock(&warningsLock);
    collected.clear();
    expected.clear();
}

QmlWarningCatcher::~QmlWarningCatcher() {
    qInstallMessageHandler(m_previous);
    QMutexLocker lock(&warningsLock);
    expected.clear();
}

void QmlWarningCatcher::expectPlatformWarning(const QString& message) {
    QMutexLocker lock(&warningsLock);
    expected << message;
}

QStringList QmlWarningCatcher::warnings() const {
    QMutexLocker lock(&warningsLock);
    return collected;
}

void ViewTest::SetUp() {
    catcher = std::make_unique<QmlWarningCatcher>();
    view = std::make_unique<QQuickView>();
    // Qt 6.4 does not look in the resource root of QML modules by itself.
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(900, 760);
    view->setColor(Qt::white);
}

void ViewTest::TearDown() {
    view.reset();
    QCoreApplication::processEvents();
    const QStringList warnings = catcher->warnings();
    catcher.reset();
    EXPECT_TRUE(warnings.isEmpty()) << "QML warnings:\n" << warnings.join('\n').toStdString();
}

QQuickItem* ViewTest::show(const QString& path, const QVariantMap& properties) {
    view->setInitialProperties(properties);
    view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Quillo/") + path));
    QStringList errors;
    for (const auto& e : view->errors()) errors << e.toString();
    EXPECT_EQ(view->status(), QQuickView::Ready) << errors.join('\n').toStdString();
    view->show();
    view->requestActivate();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    root = view->rootObject();
    settle();
    return view->rootObject();
}

QQuickItem* ViewTest::showText(const QByteArray& qml, const QVariantMap& properties) {
    QQmlComponent component(view->engine());
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/Snippet.qml")));
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    QObject* made = component.createWithInitialProperties(properties);
    auto* item = qobject_cast<QQuickItem*>(made);
    if (!item) return nullptr;
    item->setParentItem(view->contentItem());
    item->setParent(view->contentItem());
    item->setSize(view->size());
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    root = item;
    settle();
    return item;
}

namespace {
// Delegates of views have no object parent, only a parent item.
QQuickItem* findInItemTree(QQuickItem* from, const QString& objectName) {
    if (!from) return nullptr;
    if (from->objectName() == objectName) return from;
    if (auto* found = from->findChild<QQuickItem*>(objectName)) return found;
    for (QQuickItem* child : from->childItems()) {
        if (QQuickItem* found = findInItemTree(child, objectName)) return found;
    }
    return nullptr;
}
}  // namespace

QQuickItem* ViewTest::item(const QString& objectName) const {
    if (!root) return nullptr;
    if (root->objectName() == objectName) return qobject_cast<QQuickItem*>(root);
    if (auto* found = root->findChild<QQuickItem*>(objectName)) return found;
    if (QQuickItem* found = findInItemTree(qobject_cast<QQuickItem*>(root), objectName))
        return found;
    // Popups (dialogs, sheets) are shown in the window's overlay, outside the
    // root: walk the visual tree of the whole window too.
    if (!view) return nullptr;
    return findInItemTree(view->contentItem(), objectName);
}

QString ViewTest::textOf(const QString& objectName) const {
    QQuickItem* found = item(objectName);
    return found ? found->property("text").toString() : QString();
}

// Visible on screen: the item and all its parents.
bool ViewTest::shown(const QString& objectName) const {
    QQuickItem* found = item(objectName);
    return found && found->isVisible() && found->opacity() > 0;
}

void ViewTest::settle(int ms) {
    QCoreApplication::processEvents();
    if (ms > 0) QTest::qWait(ms);
    QCoreApplication::processEvents();
}

namespace {

qreal effectiveOpacity(const QQuickItem* item) {
    qreal opacity = 1;
    for (; item; item = item->parentItem()) opacity *= item->opacity();
    return opacity;
}

// Until the item is laid out and stands still: a button of a dialog that is
// still opening (laid out on the next frame, fading and growing in) moves
// away from where a click computed a moment earlier, and on a busy machine
// that click lands beside it. Two looks a frame apart that agree are enough.
void waitUntilStill(QQuickItem* target) {
    QRectF last;
    qreal lastOpacity = -1;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 2000) {
        QCoreApplication::processEvents();
        const QRectF now = target->mapRectToScene(target->boundingRect());
        const qreal opacity = effectiveOpacity(target);
        if (!now.isEmpty() && now == last && qFuzzyCompare(opacity, lastOpacity)) return;
        last = now;
        lastOpacity = opacity;
        QTest::qWait(16);
    }
}

}  // namespace

void ViewTest::click(const QString& objectName) {
    QQuickItem* target = item(objectName);
    ASSERT_NE(target, nullptr) << objectName.toStdString();
    waitUntilStill(target);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    settle();
}

QImage ViewTest::grab(const QString& name) {
    settle(50);
    QImage image = view->grabWindow();
    // Files only for a person who asked for them: a plain run leaves nothing behind.
    const QString folder = qEnvironmentVariable("QUILLO_SCREENSHOT_DIR");
    if (!name.isEmpty() && !folder.isEmpty()) {
        const QString path = QDir(folder).filePath(name);
        if (!QDir().mkpath(folder) || !image.save(path))
            ADD_FAILURE() << "could not write the screenshot " << path.toStdString();
    }
    return image;
}

void ViewTest::closeView() {
    root = nullptr;
    view.reset();
    QCoreApplication::processEvents();
}
