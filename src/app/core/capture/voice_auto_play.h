#pragma once
// Which voice message should start playing now: a voice bubble that finishes
// names the next newer voice message here, and that message's bubble starts.
// One for the whole app; bubbles that are not built when the value changes
// miss it.

#include "core/base/providers.h"

#include <QObject>
#include <QString>

#include <optional>

class VoiceAutoPlayController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<QString> state() const { return m_state; }
    void setState(std::optional<QString> id);
    // Back to nothing, only while the value is `id`.
    void clear(const QString& id);

signals:
    void changed();

private:
    std::optional<QString> m_state;
};

extern const Provider<VoiceAutoPlayController> voiceAutoPlayProvider;
