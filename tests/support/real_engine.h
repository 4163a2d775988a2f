#pragma once
// The engine functions of the real client library (bin/data/app.so), loaded
// once per test program. Only for test programs that link the Linux host
// (runner_linux), which provides EngineLibrary.

#include "build_paths.h"
#include "engine_library.h"

#include <gtest/gtest.h>

inline const quillo::bridge::EngineFunctions& realEngine() {
    static EngineLibrary library;
    static const bool loaded = [] {
        QString error;
        const bool ok = library.load(quilloBinDir() + QStringLiteral("/data/app.so"), &error);
        if (!ok) ADD_FAILURE() << error.toStdString();
        return ok;
    }();
    EXPECT_TRUE(loaded);
    return library.functions();
}
