// Client entry: the engine calls clientMain when the runner starts it in a
// view, with the runner's command-line arguments.

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickView>
#include <QWindow>

#include "engine/client_entry.h"

Q_LOGGING_CATEGORY(lcClient, "quillo.client")

namespace {

QStringList& receivedArguments() {
    static QStringList arguments;
    return arguments;
}

const QUrl kRootView(QStringLiteral("qrc:/qt/qml/Quillo/qml/Root.qml"));

bool writeArgumentsForTest(const QString& path, const QStringList& arguments) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    file.write(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact));
    return true;
}

}  // namespace

QStringList clientArguments() {
    return receivedArguments();
}

bool clientMain(const ClientContext& context) {
    receivedArguments() = context.arguments;

    const QString argsFile = qEnvironmentVariable(kTestArgsFileVariable);
    if (!argsFile.isEmpty()) {
        if (!writeArgumentsForTest(argsFile, context.arguments)) {
            qCWarning(lcClient) << "client could not write its arguments to" << argsFile;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }

    QQuickView* view = context.view;
    if (!view) return false;
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view->setTitle(QStringLiteral("Quillo"));
    view->setColor(QColor(0x0d, 0x11, 0x17));
    view->setSource(kRootView);
    if (view->status() != QQuickView::Ready) {
        for (const auto& error : view->errors()) qCWarning(lcClient) << error.toString();
        return false;
    }
    return true;
}

QWindow* topLevelWindowOf(QWindow* view) {
    QWindow* window = view;
    while (window && window->parent()) window = window->parent();
    return window;
}
