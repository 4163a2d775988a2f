// Puts files and a picture on the system clipboard and keeps serving them
// until its standard input closes: the other X client of the paste test.
// Usage: clipboard_offer [--image <picture>] [<file>...]
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <unistd.h>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--image") && i + 1 < args.size()) {
            mime->setImageData(QImage(args[++i]));
            continue;
        }
        urls.append(QUrl::fromLocalFile(args[i]));
    }
    if (!urls.isEmpty()) mime->setUrls(urls);
    QGuiApplication::clipboard()->setMimeData(mime);
    std::puts("ready");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}
