#pragma once
// Light inline formatting of message text: "*" bold, "_" italic, "~"
// strike-through, "`" code. Markers nest, a marker of a kind already open is
// literal, and there is no escape: whatever does not qualify shows as written.
// Positions are UTF-16 code units of the whole text, so the neighbour tests of
// an emoji see half a surrogate pair (neither a space nor a letter).

#include <QFont>
#include <QList>
#include <QString>

#include <memory>

struct FormattedSegment {
    enum Flag : quint8 { Bold = 1, Italic = 2, Strike = 4, Code = 8 };

    QString text;  // never empty
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool code = false;
    // Where `text` starts in the parsed text (UTF-16 units); the segment's
    // characters stand there unchanged.
    int start = 0;

    quint8 flags() const;
    bool styled() const { return bold || italic || strike || code; }
    // The base font with weight 700, italic, a line through, or the family
    // "monospace"; a segment without flags keeps the base unchanged.
    QFont styleFrom(const QFont& base) const;
    static QFont styleFrom(const QFont& base, quint8 flags);

    bool operator==(const FormattedSegment&) const = default;
};

QList<FormattedSegment> parseChatFormatting(const QString& text);
// Parses runs of one text one by one (the stretches between links and
// tokens): each run is parsed on its own, while the neighbour tests still look
// at the whole text; segment starts are positions in the whole text.
class ChatFormattingParser {
public:
    explicit ChatFormattingParser(const QString& text);
    ~ChatFormattingParser();
    void parseRange(int start, int end, QList<FormattedSegment>& out) const;

private:
    struct Closers;
    const QString& m_text;
    std::unique_ptr<Closers> m_closers;
};

// True when parsing gives at least one styled segment.
bool textHasChatFormatting(const QString& text);
// True when the text needs the rich view: a link, a known animated-emoji
// token or a Unicode emoji, tested in that order.
bool textNeedsChatMessageText(const QString& text);
