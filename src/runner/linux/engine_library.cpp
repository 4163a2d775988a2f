/*
 * Loads a shared library and looks up the engine's entry points in it. Each failing step fills the
 * optional error and returns early, so m_functions is replaced only when everything was found.
 */
#include "engine_library.h"

#include <QFileInfo>

bool EngineLibrary::load(const QString& path, QString* error) {
    // Tested first to give a missing file its own message.
    if (!QFileInfo::exists(path)) {
        if (error) *error = QStringLiteral("%1 does not exist").arg(path);
        return false;
    }
    m_library.setFileName(path);
    if (!m_library.load()) {
        if (error) *error = m_library.errorString();
        return false;
    }
    std::string missing;
    const auto resolved = quillo::bridge::resolveEngineFunctions(
        [this](const char* name) { return reinterpret_cast<void*>(m_library.resolve(name)); },
        &missing);
    if (!resolved) {
        if (error)
            *error = QStringLiteral("%1 lacks %2").arg(path, QString::fromStdString(missing));
        return false;
    }
    m_functions = *resolved;
    return true;
}
