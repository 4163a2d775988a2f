// Prints the URLs on the system clipboard, one a line: a second X client for
// the clipboard test.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextStream>
#include <QUrl>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return 2;
    QTextStream out(stdout);
    for (const QUrl& url : data->urls()) out << url.toString() << '\n';
    return 0;
}
