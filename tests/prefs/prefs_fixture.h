#pragma once
// A fresh preferences file per test, and a catcher for printed lines.

#include "core/base/prefs.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Prefs::overridePath(dir.filePath("prefs.ini"));
    }
    void TearDown() override { Prefs::overridePath({}); }

    // What a later start reads: a second store on the same file.
    Prefs reopened() const { return Prefs(dir.filePath("prefs.ini")); }

    QTemporaryDir dir;
};

// Collects every message printed while it lives.
class PrintedLines {
public:
    PrintedLines() {
        lines().clear();
        m_previous = qInstallMessageHandler(&PrintedLines::handle);
    }
    ~PrintedLines() { qInstallMessageHandler(m_previous); }
    static QStringList& lines() {
        static QStringList list;
        return list;
    }
    bool contains(const QString& text) const {
        for (const QString& line : lines())
            if (line.contains(text)) return true;
        return false;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        lines() << message;
    }
    QtMessageHandler m_previous;
};
