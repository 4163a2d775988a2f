/*
 * Redacts each message, then hands the redacted text to the sink, for certain QML and
 * uncaught-exception messages, and to the handler that was active before. installLogHandler()
 * stores the sink first and hooks handleMessage() into Qt afterwards, on its first call.
 */
#include "core/base/log_handler.h"

#include <QRegularExpression>

namespace {

QtMessageHandler previousHandler = nullptr;
std::function<void(const QString&)> frameworkErrorSink;

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QString clean = redactSecrets(message);
    const bool fromQml = context.category && qstrncmp(context.category, "qml", 3) == 0;
    // QML errors, and exceptions the host caught at the event loop.
    const bool framework = fromQml || clean.startsWith(QLatin1String("qrc:/")) ||
                           clean.startsWith(QLatin1String("Uncaught exception"));
    if (type >= QtWarningMsg && framework && frameworkErrorSink) frameworkErrorSink(clean);
    if (previousHandler) previousHandler(type, context, clean);
}

}  // namespace

QString redactSecrets(const QString& line) {
    static const QRegularExpression bearer(QStringLiteral("(Bearer\\s+)[^\\s\"']+"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression keyed(
        QStringLiteral("((?:access|refresh)?token|password|secret|seed|pin|key)"
                       "([\"']?\\s*[:=]\\s*[\"']?)[^\"'&\\s,}]+"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = line;
    // Bearer values go first: in "token: Bearer abc" the keyed pattern alone would take "Bearer"
    // as the value and leave abc in the line.
    out.replace(bearer, QStringLiteral("\\1<redacted>"));
    out.replace(keyed, QStringLiteral("\\1\\2<redacted>"));
    return out;
}

void installLogHandler(std::function<void(const QString&)> sink) {
    frameworkErrorSink = std::move(sink);
    static bool installed = false;
    // Later calls only swap the sink. Hooking in twice would make handleMessage() its own
    // previousHandler and recurse without end.
    if (installed) return;
    installed = true;
    previousHandler = qInstallMessageHandler(handleMessage);
}
