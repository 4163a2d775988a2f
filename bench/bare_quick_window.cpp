// The yardstick of the start-up benchmark: a bare Qt Quick window (one
// rectangle and one text, no client) started the same way as `quillo`. It
// prints "QUILLO_FIRST_FRAME" after its first frame, then its private memory
// as "QUILLO_PRIVATE_KB <n>", and quits.

#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>

#include <cstdio>

namespace {

// Private_Clean + Private_Dirty of the whole process, in kB.
long privateKilobytes() {
    QFile smaps(QStringLiteral("/proc/self/smaps_rollup"));
    if (!smaps.open(QIODevice::ReadOnly)) return -1;
    long total = 0;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:"))
            total += line.simplified().split(' ').value(1).toLong();
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1120, 780);
    QQmlComponent component(view.engine());
    component.setData(R"(
import QtQuick
Rectangle {
    color: "#F7F5FF"
    Text { anchors.centerIn: parent; text: "Quillo"; font.pixelSize: 44 }
})",
                      QUrl());
    view.setContent(QUrl(), &component, component.create());
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &app,
        [] {
            std::printf("QUILLO_FIRST_FRAME\nQUILLO_PRIVATE_KB %ld\n", privateKilobytes());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
    view.show();
    return app.exec();
}
