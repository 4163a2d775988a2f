// The yardstick of the start-up benchmark: a bare Qt Quick window (one
// rectangle and one text, no client) started the same way as `quillo`. It
// reports the same start-up phases as the client ("QUILLO_PHASE <name>
// <monotonic ms> <private kB> <private dirty kB>"), prints
// "QUILLO_FIRST_FRAME" after its first frame, then its private memory as
// "QUILLO_PRIVATE_KB <n>", and quits.

#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>

#include <cstdio>
#include <ctime>

namespace {

struct PrivateMemory {
    long cleanKb = 0;
    long dirtyKb = 0;
};

PrivateMemory privateMemory() {
    PrivateMemory memory;
    QFile smaps(QStringLiteral("/proc/self/smaps_rollup"));
    if (!smaps.open(QIODevice::ReadOnly)) return memory;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const long kb = line.simplified().split(' ').value(1).toLong();
        if (line.startsWith("Private_Clean:")) memory.cleanKb = kb;
        if (line.startsWith("Private_Dirty:")) memory.dirtyKb = kb;
    }
    return memory;
}

void markPhase(const char* name) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const PrivateMemory memory = privateMemory();
    std::printf("QUILLO_PHASE %s %.3f %ld %ld\n", name,
                double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6,
                memory.cleanKb + memory.dirtyKb, memory.dirtyKb);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    markPhase("app_created");
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1120, 780);
    markPhase("view_created");
    QQmlComponent component(view.engine());
    component.setData(R"(
import QtQuick
Rectangle {
    color: "#F7F5FF"
    Text { anchors.centerIn: parent; text: "Quillo"; font.pixelSize: 44 }
})",
                      QUrl());
    view.setContent(QUrl(), &component, component.create());
    markPhase("root_view_loaded");
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &app, [] { markPhase("first_frame"); },
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &app,
        [] {
            const PrivateMemory memory = privateMemory();
            std::printf("QUILLO_FIRST_FRAME\nQUILLO_PRIVATE_KB %ld\n",
                        memory.cleanKb + memory.dirtyKb);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    view.show();
    return app.exec();
}
