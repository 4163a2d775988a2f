/*
 * Holds one optional message id and signals real changes only, so setting the id already held does
 * not emit again.
 */
#include "core/capture/voice_auto_play.h"

const Provider<VoiceAutoPlayController> voiceAutoPlayProvider{
    [](ProviderContainer&) { return std::make_unique<VoiceAutoPlayController>(); }};

void VoiceAutoPlayController::setState(std::optional<QString> id) {
    if (id == m_state) return;
    m_state = std::move(id);
    emit changed();
}

void VoiceAutoPlayController::clear(const QString& id) {
    if (m_state == id) setState(std::nullopt);
}
