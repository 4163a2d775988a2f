#pragma once
// One paragraph of message text, laid out with QTextLayout and painted: styled
// runs, links (hand cursor, hit-tested, opened through openTextLink), Unicode
// emoji at their own size centred on their line, and empty slots for animated
// and still emoji whose boxes are reported in `emojiSlots` so QML places the
// emoji items there. The item is as wide as its longest line; with `maxLines`
// it ends in an ellipsis. Layout happens when an input changes, never in paint.
// A long text is laid out on a worker thread (its beginning shows meanwhile)
// and a tall one is painted in bands, only those near the window's view, so
// neither a frame nor the texture memory grows with the text.

#include "core/message_text/message_spans.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QTextLayout>
#include <QVariantList>

#include <map>
#include <memory>

class ParagraphLayout;
class LongLayouts;

class MessageParagraph : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY inputsChanged)
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY inputsChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY inputsChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY inputsChanged)
    // The width lines wrap at; the item itself takes its longest line's width.
    Q_PROPERTY(double maxWidth READ maxWidth WRITE setMaxWidth NOTIFY inputsChanged)
    // The width a link may use before it is shortened; < 0 means maxWidth.
    Q_PROPERTY(double maxLinkWidth READ maxLinkWidth WRITE setMaxLinkWidth NOTIFY inputsChanged)
    Q_PROPERTY(int horizontalAlignment READ horizontalAlignment WRITE setHorizontalAlignment NOTIFY
                   inputsChanged)
    // 0: no limit; else lines past the limit end in "…".
    Q_PROPERTY(int maxLines READ maxLines WRITE setMaxLines NOTIFY inputsChanged)
    // Invisible room at the end of the last line (the bubble's time row).
    Q_PROPERTY(
        double trailingReserve READ trailingReserve WRITE setTrailingReserve NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList emojiSlots READ emojiSlots NOTIFY layoutChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY layoutChanged)
    Q_PROPERTY(bool truncated READ truncated NOTIFY layoutChanged)
    Q_PROPERTY(double longestLineWidth READ longestLineWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool hoveringLink READ hoveringLink NOTIFY hoveringLinkChanged)
    // False while a long text's full layout is still on its way.
    Q_PROPERTY(bool complete READ complete NOTIFY layoutChanged)

public:
    enum class Mode { Chat, Linkify, Formatted, Preview, Plain };
    Q_ENUM(Mode)

    // Longer texts are laid out off the window's thread.
    static constexpr int kBackgroundLayoutChars = 4000;
    // What shows of such a text until its layout is done.
    static constexpr int kPreviewChars = 1500;
    // A paragraph taller than two bands is painted band by band.
    static constexpr double kBandHeight = 1024;

    explicit MessageParagraph(QQuickItem* parent = nullptr);
    ~MessageParagraph() override;

    QString text() const { return m_text; }
    void setText(const QString& text);
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor& color);
    double maxWidth() const { return m_maxWidth; }
    void setMaxWidth(double width);
    double maxLinkWidth() const { return m_maxLinkWidth; }
    void setMaxLinkWidth(double width);
    int horizontalAlignment() const { return m_alignment; }
    void setHorizontalAlignment(int alignment);
    int maxLines() const { return m_maxLines; }
    void setMaxLines(int lines);
    double trailingReserve() const { return m_trailingReserve; }
    void setTrailingReserve(double width);

    QVariantList emojiSlots() const;
    int lineCount() const;
    bool truncated() const;
    double longestLineWidth() const;
    bool hoveringLink() const { return m_hoveringLink; }
    bool complete() const { return m_complete; }
    // The bands painted now (none when the paragraph paints itself whole).
    int bandCount() const { return int(m_bands.size()); }

    // The link under a point of the item (its whole trimmed target), or empty.
    Q_INVOKABLE QString linkAt(double x, double y) const;
    // Boxes of each link's text in item coordinates, one per line it covers.
    QList<QRectF> linkRects(int linkIndex) const;
    int linkCount() const;
    // The characters as laid out (links shortened, "…" when cut), for tests.
    QString displayedText() const;

    void paint(QPainter* painter) override;

signals:
    void inputsChanged();
    void layoutChanged();
    void hoveringLinkChanged();
    // After a tap on a link has been handed to the opener.
    void linkActivated(const QString& target);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void changed();
    void relayout();
    void adopt(std::shared_ptr<const ParagraphLayout> layout);
    friend class LongLayouts;
    void longLayoutDone(const QString& key, std::shared_ptr<const ParagraphLayout> layout);
    bool banded() const;
    void updateBands();
    void clearBands();
    void followWindow(QQuickWindow* window);
    int linkIndexAt(QPointF point) const;
    void setHoveringLink(bool hovering);

    QString m_text;
    Mode m_mode = Mode::Chat;
    QFont m_font;
    QColor m_color = Qt::black;
    QColor m_linkColor = QColor(0xFF1E88E5);
    double m_maxWidth = 100000;
    double m_maxLinkWidth = -1;
    int m_alignment = Qt::AlignLeft;
    int m_maxLines = 0;
    double m_trailingReserve = 0;
    bool m_hoveringLink = false;
    int m_pressedLink = -1;
    bool m_relayoutQueued = false;
    bool m_complete = true;
    // The long layout this paragraph waits for; a result for another is dropped.
    QString m_pendingKey;
    // The text m_layout shows in full (empty while only its beginning shows).
    QString m_layoutText;
    std::shared_ptr<const ParagraphLayout> m_layout;
    std::map<int, QQuickItem*> m_bands;
    QMetaObject::Connection m_frameHook;
};
