#pragma once
// One saved on/off setting: its key in the preferences store, the value an
// absent (or unreadable) key means, and the value the start-up preload read,
// from which the setting's notifier starts.
//
// Loading is a plain synchronous read: the store is a small local INI file
// that QSettings keeps in memory, so there is nothing worth waiting for.

#include "core/base/providers.h"

#include <QString>

class BoolPreference {
public:
    BoolPreference(QString key, bool defaultValue)
        : m_key(std::move(key)), m_default(defaultValue), m_preloaded(defaultValue) {}
    BoolPreference(const BoolPreference&) = delete;
    BoolPreference& operator=(const BoolPreference&) = delete;

    const QString& key() const { return m_key; }
    bool defaultValue() const { return m_default; }

    // The stored value; the default when the key is absent or not a bool.
    bool load() const;

    // What a notifier built from now on starts from. Until the start-up
    // preload sets it, it is the default.
    bool preloaded() const { return m_preloaded; }
    void setPreloaded(bool value) { m_preloaded = value; }

    // Writes the value and flushes the store; false when the file could not
    // be written (the value stays in memory and is retried at the next flush).
    bool save(bool value) const;

private:
    QString m_key;
    bool m_default;
    bool m_preloaded;
};

// A notifier whose state is one saved switch. Subclasses name the setter.
class BoolPreferenceNotifier : public StateNotifier<bool> {
public:
    explicit BoolPreferenceNotifier(const BoolPreference& preference)
        : StateNotifier<bool>(preference.preloaded()), m_preference(preference) {}

protected:
    // The state changes at once; then the store is written. False when the
    // write failed (the new state stays).
    bool change(bool value) {
        setState(value);
        return m_preference.save(value);
    }
    const BoolPreference& preference() const { return m_preference; }

private:
    const BoolPreference& m_preference;
};
