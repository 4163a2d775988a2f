#pragma once
// The engine behind the C interface on Linux: one QQuickView running the
// client, and the messenger its method channels use.

#include <QPointer>
#include <QQuickView>
#include <QStringList>

#include <memory>

#include "engine/engine_messenger.h"
#include "engine_api.h"

class ViewController {
public:
    ViewController(int width, int height, const QuilloProjectSettings* project);
    ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    bool hasEngine() const { return engineRunning_; }
    bool hasView() const { return engineRunning_ && view_; }
    QQuickView* view() const { return view_; }
    EngineMessenger& messenger() { return *messenger_; }
    const QStringList& arguments() const { return arguments_; }

    void setNextFrameCallback(QuilloFrameCallback callback, void* userData);
    void forceRedraw();

private:
    void fireFrameCallback();

    QPointer<QQuickView> view_;
    std::unique_ptr<EngineMessenger> messenger_;
    QStringList arguments_;
    bool engineRunning_ = false;
    QuilloFrameCallback frameCallback_ = nullptr;
    void* frameUserData_ = nullptr;
    QMetaObject::Connection frameConnection_;
};
