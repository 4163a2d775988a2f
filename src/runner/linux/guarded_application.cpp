/*
 * Wraps Qt's event delivery in a try block, so an exception thrown during it ends here as a log
 * line.
 */
#include "guarded_application.h"

#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcHost, "quillo.host")

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QGuiApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        qCCritical(lcHost).noquote() << "Uncaught exception in an event handler:" << e.what();
    } catch (...) {
        qCCritical(lcHost) << "Uncaught exception in an event handler";
    }
    // Reports the event as not handled.
    return false;
}
