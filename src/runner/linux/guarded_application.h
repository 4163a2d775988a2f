#pragma once
// The Linux host's application object: an exception that escapes a slot or
// an event handler is logged and dropped instead of ending the process.

#include <QGuiApplication>

class GuardedApplication : public QGuiApplication {
public:
    using QGuiApplication::QGuiApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};
