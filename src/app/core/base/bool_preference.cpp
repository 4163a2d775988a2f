#include "core/base/bool_preference.h"

#include "core/base/prefs.h"

bool BoolPreference::load() const {
    return Prefs::instance().boolean(key_, default_);
}

bool BoolPreference::save(bool value) const {
    Prefs& prefs = Prefs::instance();
    prefs.setBool(key_, value);
    return prefs.sync();
}
