/*
 * Owns the view and the messenger of one client and fires each registered frame callback at most
 * once. Construction can end without a view or with the client not started, so callers check
 * hasView before they use view().
 */
#pragma once
// The engine behind the C interface on Linux: one QQuickView running the
// client, and the messenger its method channels use.

#include <QPointer>
#include <QQuickView>
#include <QStringList>

#include <functional>
#include <memory>

#include "engine/engine_messenger.h"
#include "engine_api.h"

class ViewController {
public:
    ViewController(int width, int height, const QuilloProjectSettings* project);
    ~ViewController();
    // The client is handed pointers to the messenger and to m_beforeFirstShow, so they must stay
    // with this one object.
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    bool hasEngine() const { return m_engineRunning; }
    bool hasView() const { return m_engineRunning && m_view; }
    QQuickView* view() const { return m_view; }
    EngineMessenger& messenger() { return *m_messenger; }
    const QStringList& arguments() const { return m_arguments; }

    void setNextFrameCallback(QuilloFrameCallback callback, void* userData);
    void forceRedraw();

private:
    void fireFrameCallback();

    // Turns null if the host, as the view's parent, deletes it first.
    QPointer<QQuickView> m_view;
    std::unique_ptr<EngineMessenger> m_messenger;
    QStringList m_arguments;
    bool m_engineRunning = false;
    QuilloFrameCallback m_frameCallback = nullptr;
    void* m_frameUserData = nullptr;
    QMetaObject::Connection m_frameConnection;
    std::function<void()> m_beforeFirstShow;
};
