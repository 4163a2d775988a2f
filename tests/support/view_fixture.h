#pragma once
// Loads the app's QML offscreen and fails the test on any QML warning.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class QmlWarningCatcher {
public:
    QmlWarningCatcher();
    ~QmlWarningCatcher();
    QStringList warnings() const;
    // A warning Qt itself prints on a path the test takes on purpose (a
    // platform without a feature, a server that goes away): not the view's.
    void expectPlatformWarning(const QString& message);

private:
    QtMessageHandler m_previous;
};

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the file (under qrc:/qt/qml/Quillo/) with the given initial properties.
    QQuickItem* show(const QString& path, const QVariantMap& properties = {});
    // Shows QML text (it may import Quillo).
    QQuickItem* showText(const QByteArray& qml, const QVariantMap& properties = {});
    QQuickItem* item(const QString& objectName) const;
    QString textOf(const QString& objectName) const;
    bool shown(const QString& objectName) const;
    // Lets bindings, animations and layout run.
    void settle(int ms = 0);
    // Clicks the middle of the item.
    void click(const QString& objectName);
    // The window as shown. QUILLO_SCREENSHOT_DIR=<folder> also writes it there as `name`.
    QImage grab(const QString& name = {});
    // Before objects the view shows go away.
    void closeView();

    std::unique_ptr<QmlWarningCatcher> catcher;
    std::unique_ptr<QQuickView> view;
    QObject* root = nullptr;
};
