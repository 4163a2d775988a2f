/*
 * Reads and writes one switch through the shared Prefs store; saving returns the flush's result.
 */
#include "core/base/bool_preference.h"

#include "core/base/prefs.h"

bool BoolPreference::load() const {
    return Prefs::instance().boolean(m_key, m_default);
}

bool BoolPreference::save(bool value) const {
    Prefs& prefs = Prefs::instance();
    prefs.setBool(m_key, value);
    return prefs.sync();
}
