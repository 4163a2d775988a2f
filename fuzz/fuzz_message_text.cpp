// Whatever a sender writes must parse and turn into spans: no crash, no hang,
// segments that cover the text in order (only paired markers go missing), and
// spans that point back at the characters they show.

#include "core/message_text/chat_text_format.h"
#include "core/message_text/message_spans.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

class FixedMeasurer : public TextMeasurer {
public:
    bool fitsInLines(const QString& text, double maxWidth, int maxLines) const override {
        const int perLine = std::max(1, int(maxWidth / 8));
        return (text.size() + perLine - 1) / perLine <= maxLines;
    }
};

bool isMarker(QChar c) {
    return c == u'*' || c == u'_' || c == u'~' || c == u'`';
}

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Raw UTF-16 units, so lone surrogates and private-use placeholders occur.
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));

    const QList<FormattedSegment> segments = parseChatFormatting(text);
    int next = 0;
    for (const FormattedSegment& s : segments) {
        check(!s.text.isEmpty());
        check(s.start >= next);
        check(QStringView(text).mid(s.start, s.text.size()) == s.text);
        // Only markers are skipped between segments.
        for (int i = next; i < s.start; ++i) check(isMarker(text[i]));
        next = s.start + int(s.text.size());
    }
    for (int i = next; i < text.size(); ++i) check(isMarker(text[i]));
    check(textHasChatFormatting(text) == [&] {
        if (text.size() < 2) return false;
        for (const auto& s : segments)
            if (s.styled()) return true;
        return false;
    }());

    const FixedMeasurer measurer;
    for (MessageTextMode mode :
         {MessageTextMode::chat, MessageTextMode::linkify, MessageTextMode::formatted,
          MessageTextMode::preview, MessageTextMode::plain}) {
        const MessageSpanList list = buildMessageSpans(mode, text, &measurer, 120);
        int last = -1;
        for (const MessageSpan& s : list.spans) {
            check(s.sourceStart > last && s.sourceStart < text.size());
            last = s.sourceStart;
            if (s.kind == MessageSpanKind::text || s.kind == MessageSpanKind::unicodeEmoji)
                check(!s.text.isEmpty() &&
                      QStringView(text).mid(s.sourceStart, s.text.size()) == s.text);
            if (s.kind == MessageSpanKind::link)
                check(!s.target.isEmpty() &&
                      QStringView(text).mid(s.sourceStart, s.target.size()) == s.target);
        }
    }
    return 0;
}
