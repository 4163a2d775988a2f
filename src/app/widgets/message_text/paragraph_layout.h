#pragma once
// Lays a span list out as one paragraph with QTextLayout. Slots (emoji, the
// trailing reserve) are a no-break space stretched by letter spacing to the
// slot's width, with zero-width spaces around emoji so lines may break there;
// the slot's box is read back from the laid-out line.

#include "core/message_text/message_spans.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QTextLayout>

#include <memory>

struct ParagraphStyle {
    QFont font;
    QColor color = Qt::black;
    QColor linkColor = QColor(0xFF1E88E5);
    double maxWidth = 100000;
    double maxLinkWidth = -1;  // < 0: maxWidth
    int alignment = Qt::AlignLeft;
    int maxLines = 0;  // 0: no limit
    double trailingReserve = 0;
};

struct ParagraphSlot {
    MessageSpanKind kind = MessageSpanKind::animatedEmoji;
    QRectF box;  // the emoji's square (or the glyph's box), in paragraph coordinates
    QString emojiId;
    QString asset;
    QString key;
    QString glyph;  // unicodeEmoji
    QFont glyphFont;
};

struct ParagraphLink {
    QString target;
    QList<QRectF> rects;
};

class ParagraphLayout {
public:
    ParagraphLayout(MessageTextMode mode, const QString& text, const ParagraphStyle& style);
    ParagraphLayout(std::shared_ptr<const MessageSpanList> spans, const ParagraphStyle& style);

    double longestLineWidth() const { return m_longest; }
    double height() const { return m_height; }
    int lineCount() const { return m_layout ? m_layout->lineCount() : 0; }
    bool truncated() const { return m_truncated; }
    const QList<ParagraphSlot>& emojiBoxes() const { return m_boxes; }
    const QList<ParagraphLink>& links() const { return m_links; }
    QString displayedText() const { return m_layout ? m_layout->text() : QString(); }
    // Only the lines that meet `clip` when it is not null.
    void draw(QPainter* painter, const QRectF& clip = QRectF()) const;

    // The paragraph's characters and formats before layout (in the .cpp).
    struct Composed;

private:
    void build(const MessageSpanList& spans);
    std::unique_ptr<QTextLayout> layOut(const Composed& c, bool wrap) const;

    ParagraphStyle m_style;
    std::unique_ptr<QTextLayout> m_layout;
    QList<ParagraphSlot> m_boxes;
    QList<ParagraphLink> m_links;
    double m_longest = 0;
    double m_height = 0;
    bool m_truncated = false;
};
