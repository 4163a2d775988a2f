/*
 * Orders stickers by a natural comparison of file names and then labels, and keeps the recently
 * used list in the preferences as JSON. Loading fills the pending and the published list alike;
 * after that each record builds on the pending list and saves it at once, while commitPending
 * copies it to the published state when the two differ.
 */
#include "core/emoji/sticker_history.h"

#include "core/base/prefs.h"
#include "models/json/json_text.h"

#include <QDebug>

#include <algorithm>

namespace {
bool isAsciiDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}
char16_t foldAscii(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') ? char16_t(u + ('a' - 'A')) : u;
}
// Compares two runs of digits by value without converting them, so runs of
// any length compare (leading zeros do not count).
int compareDigitRuns(QStringView a, QStringView b) {
    while (a.size() > 1 && a[0] == QLatin1Char('0')) a = a.mid(1);
    while (b.size() > 1 && b[0] == QLatin1Char('0')) b = b.mid(1);
    // With leading zeros gone the longer run is the larger number: "007" against "12" becomes "7"
    // against "12", and 1 digit against 2 gives -1.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}
}  // namespace

// Walks both strings together, comparing digit runs by value and other characters with ASCII case
// folded. For "img2" and "IMG10" the letters match, then 2 against 10 gives -1.
int compareNaturalStrings(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isAsciiDigit(a[i]) && isAsciiDigit(b[j])) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && isAsciiDigit(a[ei])) ++ei;
            while (ej < b.size() && isAsciiDigit(b[ej])) ++ej;
            const int c =
                compareDigitRuns(QStringView(a).mid(i, ei - i), QStringView(b).mid(j, ej - j));
            if (c != 0) return c;
            // Runs of equal value can differ in length, so each index jumps to the end of its own
            // run: for "a01b" and "a1b", i becomes 3 and j becomes 2.
            i = ei;
            j = ej;
            continue;
        }
        const char16_t ca = foldAscii(a[i]), cb = foldAscii(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int compareStickers(const StickerRef& a, const StickerRef& b) {
    const int byFile = compareNaturalStrings(a.file, b.file);
    if (byFile != 0) return byFile;
    // Reached only when the files tie. A missing label counts as empty and so sorts before a
    // visible one.
    return compareNaturalStrings(a.label.value_or(QString()).trimmed(),
                                 b.label.value_or(QString()).trimmed());
}

QList<StickerRef> sortStickers(const QList<StickerRef>& stickers) {
    QList<StickerRef> out = stickers;
    // The stable sort keeps the given order of stickers that compare equal.
    std::stable_sort(out.begin(), out.end(), [](const StickerRef& a, const StickerRef& b) {
        return compareStickers(a, b) < 0;
    });
    return out;
}

StickerHistoryNotifier::StickerHistoryNotifier() {
    QList<StickerRef> loaded = load();
    m_pending = loaded;
    setState(StickerHistoryState::data(loaded));
}

void StickerHistoryNotifier::reload() {
    QList<StickerRef> loaded = load();
    m_pending = loaded;
    setState(StickerHistoryState::data(loaded));
}

// All or nothing: one entry that is not an object, or that makes fromJson throw, empties the whole
// result instead of leaving a partial list.
QList<StickerRef> StickerHistoryNotifier::load() {
    const auto stored = Prefs::instance().string(QString::fromLatin1(kPrefKey));
    if (!stored) return {};
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
    if (!doc.isArray()) return {};
    QList<StickerRef> out;
    try {
        for (const QJsonValue& v : doc.array()) {
            if (!v.isObject()) return {};
            StickerRef s = StickerRef::fromJson(v.toObject());
            // A loaded sticker carries no label, while one recorded during this run keeps its own
            // in the pending list.
            s.label.reset();
            out.append(s);
        }
    } catch (const std::exception&) {
        return {};
    }
    return out;
}

void StickerHistoryNotifier::record(const StickerRef& sticker) {
    // The pending list comes first because it may hold records not yet published; starting from
    // the published list would lose them.
    QList<StickerRef> list = !m_pending.isEmpty() ? m_pending
                             : state().hasValue() ? *state().value
                                                  : load();
    // Removing the old entry before prepending moves a sticker sent again to the front without a
    // duplicate. With 48 others kept, the list grows to 49 and the resize drops the oldest.
    list.removeIf(
        [&](const StickerRef& s) { return s.packId == sticker.packId && s.file == sticker.file; });
    list.prepend(sticker);
    if (list.size() > kMaxItems) list.resize(kMaxItems);
    m_pending = list;
    // Written through JsonNode so the keys keep the order "packId", "file", "size".
    JsonNode::Array arr;
    for (const StickerRef& s : list) arr.push_back(s.toJsonNode());
    Prefs::instance().setString(QString::fromLatin1(kPrefKey),
                                QString::fromUtf8(toJsonText(JsonNode::array(std::move(arr)))));
    // A failed save is only logged; the pending list already holds the record, so the panel can
    // still show it in this run.
    if (!Prefs::instance().sync()) qWarning() << "StickerHistory save failed";
}

// Compares pack and file in order, so a change of size or label alone does not publish a new
// state.
void StickerHistoryNotifier::commitPending() {
    if (state().hasValue()) {
        const QList<StickerRef>& shown = *state().value;
        const bool same = shown.size() == m_pending.size() &&
                          std::equal(shown.begin(), shown.end(), m_pending.begin(),
                                     [](const StickerRef& a, const StickerRef& b) {
                                         return a.packId == b.packId && a.file == b.file;
                                     });
        if (same) return;
    }
    setState(StickerHistoryState::data(m_pending));
}

const Provider<StickerHistoryNotifier> stickerHistoryProvider{
    [](ProviderContainer&) { return std::make_unique<StickerHistoryNotifier>(); }};
