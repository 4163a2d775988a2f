#pragma once
// Loads the client library (data/app.so) and resolves the engine interface.

#include <QLibrary>
#include <QString>

#include <optional>

#include "engine_functions.h"

class EngineLibrary {
public:
    // False with a reason in `error` when the file is missing, cannot be
    // loaded or lacks an entry point.
    bool load(const QString& path, QString* error);
    const quillo::bridge::EngineFunctions& functions() const { return m_functions; }

private:
    // Never unloaded: the client's QML types and resources must outlive every
    // Qt object that may still refer to them at shutdown.
    QLibrary m_library;
    quillo::bridge::EngineFunctions m_functions;
};
