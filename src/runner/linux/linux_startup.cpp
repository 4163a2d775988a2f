/*
 * Brings the runner up in order: project settings, client library, host window, then runStartup,
 * which reaches the window and Qt's event loop through LinuxStartupHost. A library that fails to
 * load ends the run with exit code 1 before a window exists.
 */
#include "linux_startup.h"

#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>

#include "engine_library.h"
#include "host_window.h"

Q_LOGGING_CATEGORY(lcRunner, "quillo.runner")

bool LinuxStartupHost::createWindow(const std::string& title, quillo::runner::Point origin,
                                    quillo::runner::Size size) {
    return m_window.createWindow(QString::fromStdString(title), origin, size);
}

void LinuxStartupHost::setQuitWhenClosed(bool quit) {
    m_window.setQuitWhenClosed(quit);
}

int LinuxStartupHost::runMessageLoop() {
    return QGuiApplication::exec();
}

int runLinuxRunner(const QString& appDir, std::vector<std::string> arguments) {
    // The host window decides when to quit, not the last window closing: the
    // client may still be tearing down windows of its own.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    auto project =
        quillo::runner::makeProjectSettings(quillo::runner::kDataFolder, std::move(arguments));
    // Must be read before project is moved into the window below.
    const QString libraryPath =
        QDir(appDir).filePath(QString::fromStdString(project.clientLibraryPath));
    // Locals are destroyed in reverse order, so the host goes before the window it refers to, and
    // the window before the library.
    EngineLibrary library;
    QString error;
    if (!library.load(libraryPath, &error)) {
        qCCritical(lcRunner) << "runner cannot load the client library:" << error;
        return 1;
    }
    HostWindow window(library.functions(), std::move(project));
    LinuxStartupHost host(window);
    return quillo::runner::runStartup(host);
}
