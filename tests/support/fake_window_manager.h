#pragma once
// A desktop window for tests: remembers what it was asked to do, answers
// from its own state and reports only the events a test makes it report.
#include "platform/window_manager.h"

#include <QStringList>

class FakeWindowManager final : public WindowManager {
public:
    bool maximized = false;
    bool active = true;
    QSizeF bounds{1120, 780};
    QPointF at{240, 110};
    // "maximize", "restore", "minimize", "close", "startMove", "startResize:<edges>".
    QStringList calls;

    bool isMaximized() const override { return maximized; }
    QSizeF size() const override { return bounds; }
    QPointF position() const override { return at; }
    void setSize(const QSizeF& size) override { bounds = size; }
    void setPosition(const QPointF& position) override { at = position; }
    void center() override {}
    void maximize() override { calls << QStringLiteral("maximize"); }
    bool isOnAnyScreen(const QPointF&, const QSizeF&) const override { return true; }
    void restore() override { calls << QStringLiteral("restore"); }
    void minimize() override { calls << QStringLiteral("minimize"); }
    void close() override { calls << QStringLiteral("close"); }
    void startMove() override { calls << QStringLiteral("startMove"); }
    void startResize(Qt::Edges edges) override {
        calls << QStringLiteral("startResize:%1").arg(int(edges));
    }
    bool isActive() const override { return active; }

    // The window reports an event, as the platform would.
    void report(WindowEvent event) { emit windowEvent(event); }
};
