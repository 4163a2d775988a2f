#pragma once
// Keeps the display from going to sleep while a video plays. Linux asks the
// session's screen saver over D-Bus where a session bus offers one and does
// nothing otherwise; the recording layer stands in for it in tests.

#include "core/base/providers.h"

#include <QList>

#include <memory>

class KeepAwake {
public:
    virtual ~KeepAwake() = default;
    // Idempotent: a second enable while enabled asks nothing more.
    virtual void enable() = 0;
    virtual void disable() = 0;
    virtual bool isEnabled() const = 0;
};

std::unique_ptr<KeepAwake> createPlatformKeepAwake();
extern const Provider<KeepAwake> keepAwakeProvider;

class RecordingKeepAwake : public KeepAwake {
public:
    void enable() override;
    void disable() override;
    bool isEnabled() const override { return m_enabled; }
    // Every change, in order: true for enable, false for disable.
    QList<bool> changes;

private:
    bool m_enabled = false;
};
