#include "platform/keep_awake.h"

const Provider<KeepAwake> keepAwakeProvider{
    [](ProviderContainer&) { return createPlatformKeepAwake(); }};

void RecordingKeepAwake::enable() {
    if (m_enabled) return;
    m_enabled = true;
    changes.append(true);
}

void RecordingKeepAwake::disable() {
    if (!m_enabled) return;
    m_enabled = false;
    changes.append(false);
}
