/*
 * Keeps a process-wide, mutex-guarded list of the TextPair objects alive at the moment.
 * Constructors add the object's address and the destructor removes it, while all() hands out a
 * copy of the list.
 */
#include "l10n/text_pair.h"

#include <QMutex>

#include <algorithm>
#include <vector>

namespace {

struct Catalogue {
    QMutex mutex;
    std::vector<const TextPair*> pairs;
};

Catalogue& catalogue() {
    // Created on first use, so pairs in other source files can enrol during static initialisation,
    // whatever the order.
    static Catalogue c;
    return c;
}

void enrol(const TextPair* pair) {
    Catalogue& c = catalogue();
    QMutexLocker lock(&c.mutex);
    c.pairs.push_back(pair);
}

void leave(const TextPair* pair) {
    Catalogue& c = catalogue();
    QMutexLocker lock(&c.mutex);
    c.pairs.erase(std::remove(c.pairs.begin(), c.pairs.end(), pair), c.pairs.end());
}

}  // namespace

TextPair::TextPair(const char* en, const char* hu, bool englishOnly, std::source_location where)
    : m_en(en)
    , m_hu(hu)
    , m_englishOnly(englishOnly)
    , m_file(where.file_name())
    , m_line(where.line()) {
    enrol(this);
}

TextPair::TextPair(const char* en, const char* hu, std::source_location where)
    : TextPair(en, hu, false, where) {}

// Passes the caller's location on; the default argument evaluated here would name this line
// instead.
TextPair TextPair::englishOnly(const char* en, std::source_location where) {
    return TextPair(en, en, true, where);
}

// The new address needs its own entry; the source stays enrolled until it is destroyed.
TextPair::TextPair(TextPair&& other) noexcept
    : m_en(other.m_en)
    , m_hu(other.m_hu)
    , m_englishOnly(other.m_englishOnly)
    , m_file(other.m_file)
    , m_line(other.m_line) {
    enrol(this);
}

TextPair::~TextPair() {
    leave(this);
}

QString TextPair::where() const {
    return QStringLiteral("%1:%2").arg(QString::fromUtf8(m_file)).arg(m_line);
}

QList<const TextPair*> TextPair::all() {
    Catalogue& c = catalogue();
    QMutexLocker lock(&c.mutex);
    return QList<const TextPair*>(c.pairs.begin(), c.pairs.end());
}
