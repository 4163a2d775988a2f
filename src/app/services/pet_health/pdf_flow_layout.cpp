/*
 * Lays out trees of nodes and flows them down the pages of a paged paint device. A parent asks a
 * child for its natural width, then for its height at the width it will get, and last has it paint
 * into a rectangle. Nothing measured is kept, so paint works the sizes out again and has to reach
 * the same numbers as heightFor. Document owns the painter and the vertical position: its
 * constructor opens the first page, add places a block or holds it for the next one, and finish
 * paints a block still held and closes the painter.
 */
#include "services/pet_health/pdf_flow_layout.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace pdfflow {

namespace {

// Metrics are taken against the target device, so measured sizes are in the units the painter
// draws in.
QFontMetricsF metricsOf(const Surface& s, const QFont& font) {
    return QFontMetricsF(font, s.device);
}

// Offset of something `size` long inside `space`. When it is larger than the space, center and end
// give a negative offset, so the overflow sticks out on both sides or at the start.
double placeAlong(Align align, double space, double size) {
    switch (align) {
        case Align::start:
            return 0;
        case Align::center:
            return (space - size) / 2;
        case Align::end:
            return space - size;
    }
    return 0;
}

// Text with "\n" as paragraph break. Height and painting both go through lines() and step by the
// font's height, which keeps the measured block and the drawn one equal.
class TextNode final : public Node {
public:
    TextNode(QString text, TextStyle style, int maxLines, Align align)
        : m_text(std::move(text)), m_style(style), m_maxLines(maxLines), m_align(align) {}

    double naturalWidth(const Surface& s) const override {
        // Measured by the same text layout that breaks the lines, so a text
        // given its natural width stays on one line.
        const QFont f = font(s);
        double widest = 0;
        for (const QString& paragraph : m_text.split(QLatin1Char('\n'))) {
            QTextLayout layout(paragraph, f, s.device);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            if (line.isValid()) {
                // A line this wide never wraps in practice, so the first line holds the whole
                // paragraph and its natural width is the paragraph's.
                line.setLineWidth(1e6);
                widest = std::max(widest, line.naturalTextWidth());
            }
            layout.endLayout();
        }
        // Rounded up with one unit to spare, so that a small rounding difference does not wrap the
        // last word: 41.3 becomes 43.
        return std::ceil(widest) + 1;
    }
    double heightFor(const Surface& s, double width) const override {
        const QFontMetricsF fm = metricsOf(s, font(s));
        return lines(s, width).size() * fm.height();
    }
    void paint(const Surface& s, const QRectF& rect) const override {
        QPainter& p = *s.painter;
        const QFont f = font(s);
        const QFontMetricsF fm = metricsOf(s, f);
        p.setFont(f);
        p.setPen(m_style.color);
        double y = rect.top();
        for (const QString& line : lines(s, rect.width())) {
            const double x =
                rect.left() + placeAlong(m_align, rect.width(), fm.horizontalAdvance(line));
            // drawText takes the baseline, not the top of the line, hence the added ascent.
            p.drawText(QPointF(x, y + fm.ascent()), line);
            y += fm.height();
        }
    }

private:
    QFont font(const Surface& s) const { return s.font(m_style.size, m_style.bold); }

    // The text broken into lines of at most `width`, at most m_maxLines of
    // them, the last one cut with "…" when text is left over.
    QStringList lines(const Surface& s, double width) const {
        const QFont f = font(s);
        const QFontMetricsF fm = metricsOf(s, f);
        QStringList out;
        const QStringList paragraphs = m_text.split(QLatin1Char('\n'));
        for (qsizetype pi = 0; pi < paragraphs.size(); ++pi) {
            const QString& paragraph = paragraphs[pi];
            QTextLayout layout(paragraph, f, s.device);
            QTextOption option;
            // Breaks between words where it can and inside a word only when the word alone is
            // wider than the line, so a long identifier stays in its column.
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (;;) {
                QTextLine line = layout.createLine();
                if (!line.isValid()) break;
                // A squeezed row can hand out a width of 0; the layout still gets a positive one
                // to break lines against.
                line.setLineWidth(std::max(1.0, width));
                // An m_maxLines of 0 or less means no limit, and then nothing is cut.
                const bool last = m_maxLines > 0 && out.size() + 1 == m_maxLines;
                // Text is left over either in this paragraph or in a later one. The second case
                // matters when the last allowed line ends exactly with its paragraph.
                const bool more = line.textStart() + line.textLength() < paragraph.size() ||
                                  pi + 1 < paragraphs.size();
                if (last && more) {
                    // The whole rest of the paragraph goes in, not just this line, so the cut
                    // falls at the full width instead of at the last word break. The appended " …"
                    // marks the cut even when the rest fits and only later paragraphs are dropped.
                    out << fm.elidedText(
                        paragraph.mid(line.textStart()).simplified() + QStringLiteral(" …"),
                        Qt::ElideRight, width);
                    // Removes the space before the mark: "Two\nlines" limited to one line first
                    // gives "Two …" and ends as "Two…".
                    if (out.last().endsWith(QStringLiteral(" …")))
                        out.last() = out.last().chopped(2) + QStringLiteral("…");
                    layout.endLayout();
                    return out;
                }
                // The space at which a line was broken is trimmed off, otherwise it would count in
                // the width and shift centered or end-aligned lines.
                out << paragraph.mid(line.textStart(), line.textLength()).trimmed();
            }
            layout.endLayout();
            if (paragraph.isEmpty() && out.isEmpty()) out << QString();
        }
        // There is at least one line in the result, so an empty text still takes up one line of
        // height.
        if (out.isEmpty()) out << QString();
        return out;
    }

    QString m_text;
    TextStyle m_style;
    int m_maxLines;
    Align m_align;
};

// A filled and bordered frame around an optional child. The fixed width is reported only as the
// natural width; heightFor and paint use the width the parent gives, so it takes effect where the
// parent asks for natural widths.
class BoxNode final : public Node {
public:
    BoxNode(NodePtr child, BoxStyle style) : m_child(std::move(child)), m_style(style) {}

    double naturalWidth(const Surface& s) const override {
        if (m_style.width > 0) return m_style.width;
        return (m_child ? m_child->naturalWidth(s) : 0) + 2 * m_style.padX;
    }
    double heightFor(const Surface& s, double width) const override {
        // A fixed height wins over minHeight, padding and content. A taller child is not clipped
        // and paints past the box.
        if (m_style.height > 0) return m_style.height;
        const double inner = m_child ? m_child->heightFor(s, innerWidth(s, width)) : 0;
        return std::max(m_style.minHeight, inner + 2 * m_style.padY);
    }
    void paint(const Surface& s, const QRectF& rect) const override {
        QPainter& p = *s.painter;
        const QPainterPath shape = roundedPath(rect, m_style.corners);
        if (m_style.fill.alpha() > 0) p.fillPath(shape, m_style.fill);
        if (m_style.borderWidth > 0 && m_style.border.alpha() > 0) {
            // A stroke is centered on its path, so the path moves in by half the border width and
            // the border stays inside the box: with a width of 1 it covers the outermost 1 unit.
            const double half = m_style.borderWidth / 2;
            p.strokePath(roundedPath(rect.adjusted(half, half, -half, -half), m_style.corners),
                         QPen(m_style.border, m_style.borderWidth));
        }
        if (!m_child) return;
        const QRectF inner =
            rect.adjusted(m_style.padX, m_style.padY, -m_style.padX, -m_style.padY);
        const double w = innerWidth(s, rect.width());
        // The child is placed by its own height, not stretched. In a box 20 high with padY 2, a
        // centered child of height 12 has 16 to sit in and starts 2 + 2 = 4 below the top.
        const double h = m_child->heightFor(s, w);
        m_child->paint(s,
                       QRectF(inner.left() + placeAlong(m_style.alignX, inner.width(), w),
                              inner.top() + placeAlong(m_style.alignY, inner.height(), h), w, h));
    }

private:
    double innerWidth(const Surface& s, double width) const {
        const double space = std::max(0.0, width - 2 * m_style.padX);
        // At the start the child gets all the space, so text can fill it. For center and end it
        // shrinks to its natural width, because a child as wide as the space would leave nothing
        // to shift.
        if (m_style.alignX == Align::start || !m_child) return space;
        return std::min(space, m_child->naturalWidth(s));
    }

    NodePtr m_child;
    BoxStyle m_style;
};

// Items side by side. widthsFor decides the widths for both measuring and painting, and each item
// is painted at its own height, so boxes in one row do not grow to match the tallest.
class RowNode final : public Node {
public:
    RowNode(QList<RowItem> items, double spacing, Align cross, Spread spread)
        : m_items(std::move(items)), m_spacing(spacing), m_cross(cross), m_spread(spread) {}

    double naturalWidth(const Surface& s) const override {
        double total = m_spacing * std::max<qsizetype>(0, m_items.size() - 1);
        for (const RowItem& item : m_items)
            total += item.width > 0 && item.flex <= 0 ? item.width : item.node->naturalWidth(s);
        return total;
    }
    double heightFor(const Surface& s, double width) const override {
        double tallest = 0;
        const QList<double> widths = widthsFor(s, width);
        for (qsizetype i = 0; i < m_items.size(); ++i)
            tallest = std::max(tallest, m_items[i].node->heightFor(s, widths[i]));
        return tallest;
    }
    void paint(const Surface& s, const QRectF& rect) const override {
        const QList<double> widths = widthsFor(s, rect.width());
        double used = m_spacing * std::max<qsizetype>(0, m_items.size() - 1);
        for (double w : widths) used += w;
        double gapBetween = m_spacing;
        double x = rect.left();
        // Spread only has an effect when no item is flexible, since flexible items already take up
        // the free width.
        if (m_spread == Spread::end) x += std::max(0.0, rect.width() - used);
        // The free width is shared among the gaps. Two items of 40 with spacing 10 in a row of 200
        // use 90, so the single gap grows from 10 to 120 and the second item ends at 200. The size
        // check also avoids dividing by zero.
        if (m_spread == Spread::between && m_items.size() > 1)
            gapBetween += std::max(0.0, rect.width() - used) / double(m_items.size() - 1);
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            const double h = m_items[i].node->heightFor(s, widths[i]);
            const double y = rect.top() + placeAlong(m_cross, rect.height(), h);
            m_items[i].node->paint(s, QRectF(x, y, widths[i], h));
            x += widths[i] + gapBetween;
        }
    }

private:
    // Fixed and natural widths are settled first and flexible items share what is left. At width
    // 220 with spacing 10, an item of 50 and flexes 1 and 2, the fixed part is 70 and the
    // remaining 150 splits into 50 and 100.
    QList<double> widthsFor(const Surface& s, double width) const {
        QList<double> widths(m_items.size(), 0.0);
        double fixedTotal = m_spacing * std::max<qsizetype>(0, m_items.size() - 1);
        double flexTotal = 0;
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            const RowItem& item = m_items[i];
            // A flex above 0 takes precedence over a width set on the same item.
            if (item.flex > 0) {
                flexTotal += item.flex;
                continue;
            }
            widths[i] = item.width > 0 ? item.width : item.node->naturalWidth(s);
            fixedTotal += widths[i];
        }
        const double left = std::max(0.0, width - fixedTotal);
        for (qsizetype i = 0; i < m_items.size(); ++i)
            if (m_items[i].flex > 0) widths[i] = left * m_items[i].flex / flexTotal;
        // Natural widths that overflow give way, the last first.
        double over = fixedTotal + (flexTotal > 0 ? left : 0) - width;
        // Items with a set width are cut as well, each down to 0 before the one ahead of it is
        // touched. Items of 70 and 50 with spacing 10 in a width of 100 are 30 over, so the last
        // shrinks to 20. Spacing is never cut, and the 0.01 ignores rounding.
        for (qsizetype i = m_items.size() - 1; i >= 0 && over > 0.01; --i) {
            if (m_items[i].flex > 0) continue;
            const double cut = std::min(over, widths[i]);
            widths[i] -= cut;
            over -= cut;
        }
        return widths;
    }

    QList<RowItem> m_items;
    double m_spacing;
    Align m_cross;
    Spread m_spread;
};

// Children below one another. Spacing is added between all neighbours, gap nodes included: with
// spacing 4, a gap of 10 between two texts keeps them 18 apart.
class ColumnNode final : public Node {
public:
    ColumnNode(QList<NodePtr> children, double spacing, Align cross, bool stretch)
        : m_children(std::move(children)), m_spacing(spacing), m_cross(cross), m_stretch(stretch) {}

    double naturalWidth(const Surface& s) const override {
        double widest = 0;
        for (const NodePtr& child : m_children) widest = std::max(widest, child->naturalWidth(s));
        return widest;
    }
    double heightFor(const Surface& s, double width) const override {
        double total = m_spacing * std::max<qsizetype>(0, m_children.size() - 1);
        for (const NodePtr& child : m_children)
            total += child->heightFor(s, childWidth(s, child, width));
        return total;
    }
    void paint(const Surface& s, const QRectF& rect) const override {
        double y = rect.top();
        for (const NodePtr& child : m_children) {
            const double w = childWidth(s, child, rect.width());
            const double h = child->heightFor(s, w);
            child->paint(s, QRectF(rect.left() + placeAlong(m_cross, rect.width(), w), y, w, h));
            y += h + m_spacing;
        }
    }

private:
    double childWidth(const Surface& s, const NodePtr& child, double width) const {
        // Without stretch a child gets its natural width at most, so one that reports 0, such as a
        // painted node, ends up with no width.
        return m_stretch ? width : std::min(width, child->naturalWidth(s));
    }

    QList<NodePtr> m_children;
    double m_spacing;
    Align m_cross;
    bool m_stretch;
};

class GapNode final : public Node {
public:
    explicit GapNode(double height) : m_height(height) {}
    double naturalWidth(const Surface&) const override { return 0; }
    double heightFor(const Surface&, double) const override { return m_height; }
    void paint(const Surface&, const QRectF&) const override {}

private:
    double m_height;
};

// Adds margins around a child, which must not be null, unlike in BoxNode.
class PaddedNode final : public Node {
public:
    PaddedNode(NodePtr child, QMarginsF margins) : m_child(std::move(child)), m_margins(margins) {}
    double naturalWidth(const Surface& s) const override {
        return m_child->naturalWidth(s) + m_margins.left() + m_margins.right();
    }
    double heightFor(const Surface& s, double width) const override {
        return m_child->heightFor(s, inner(width)) + m_margins.top() + m_margins.bottom();
    }
    void paint(const Surface& s, const QRectF& rect) const override {
        const double w = inner(rect.width());
        m_child->paint(s, QRectF(rect.left() + m_margins.left(), rect.top() + m_margins.top(), w,
                                 m_child->heightFor(s, w)));
    }

private:
    double inner(double width) const {
        return std::max(0.0, width - m_margins.left() - m_margins.right());
    }
    NodePtr m_child;
    QMarginsF m_margins;
};

// Layers over one another, painted in list order so that later ones cover earlier ones. Each gets
// the whole rectangle, so a box used as background fills the height of the tallest layer.
class StackNode final : public Node {
public:
    explicit StackNode(QList<NodePtr> layers) : m_layers(std::move(layers)) {}
    double naturalWidth(const Surface& s) const override {
        double widest = 0;
        for (const NodePtr& layer : m_layers) widest = std::max(widest, layer->naturalWidth(s));
        return widest;
    }
    double heightFor(const Surface& s, double width) const override {
        double tallest = 0;
        for (const NodePtr& layer : m_layers)
            tallest = std::max(tallest, layer->heightFor(s, width));
        return tallest;
    }
    void paint(const Surface& s, const QRectF& rect) const override {
        for (const NodePtr& layer : m_layers) layer->paint(s, rect);
    }

private:
    QList<NodePtr> m_layers;
};

// A picture of a set height. A null image draws nothing but still takes up that height, so the
// layout around it does not move.
class ImageNode final : public Node {
public:
    ImageNode(QImage picture, double height, ImageFit fit, double width, double radius)
        : m_image(std::move(picture))
        , m_height(height)
        , m_fit(fit)
        , m_width(width)
        , m_radius(radius) {}
    double naturalWidth(const Surface&) const override {
        if (m_width > 0) return m_width;
        if (m_image.isNull() || m_image.height() == 0) return 0;
        return m_height * m_image.width() / m_image.height();
    }
    double heightFor(const Surface&, double) const override { return m_height; }
    void paint(const Surface& s, const QRectF& rect) const override {
        if (m_image.isNull()) return;
        QPainter& p = *s.painter;
        const QRectF frame(rect.left(), rect.top(), m_width > 0 ? m_width : rect.width(), m_height);
        const QSizeF size = m_image.size();
        // A 400 by 200 picture in a 100 by 100 frame has ratios 0.25 and 0.5: contain takes the
        // smaller and draws 100 by 50, cover takes the larger and draws 200 by 100, with the sides
        // clipped off.
        const double scale =
            m_fit == ImageFit::contain
                ? std::min(frame.width() / size.width(), frame.height() / size.height())
                : std::max(frame.width() / size.width(), frame.height() / size.height());
        const QSizeF drawn = size * scale;
        const QRectF target(frame.center().x() - drawn.width() / 2,
                            frame.center().y() - drawn.height() / 2, drawn.width(), drawn.height());
        p.save();
        if (m_fit == ImageFit::cover || m_radius > 0) {
            // With contain, the rounding follows the drawn picture; the frame's corners may lie in
            // the empty margin, where rounding would not show.
            QPainterPath clip =
                roundedPath(m_fit == ImageFit::cover ? frame : target, Corners::all(m_radius));
            // Intersecting keeps a clip that a caller has already set; restore() below takes this
            // one off again.
            p.setClipPath(clip, Qt::IntersectClip);
        }
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, m_image);
        p.restore();
    }

private:
    QImage m_image;
    double m_height;
    ImageFit m_fit;
    double m_width;
    double m_radius;
};

// Hands drawing to a callback, with the painter's state saved around it so that its pens or clips
// do not leak. Its natural width is 0, so the parent has to supply one, by flex, a set width or a
// stretched column.
class PaintedNode final : public Node {
public:
    PaintedNode(double height, std::function<void(QPainter&, const QRectF&)> paint)
        : m_height(height), m_paint(std::move(paint)) {}
    double naturalWidth(const Surface&) const override { return 0; }
    double heightFor(const Surface&, double) const override { return m_height; }
    void paint(const Surface& s, const QRectF& rect) const override {
        s.painter->save();
        m_paint(*s.painter, rect);
        s.painter->restore();
    }

private:
    double m_height;
    std::function<void(QPainter&, const QRectF&)> m_paint;
};

// Table rows measured and painted one at a time.
QList<double> columnWidths(const Table& table, double width) {
    // Columns share the width by weight: flexes 2, 1 and 1 in 400 give 200, 100 and 100. Weights
    // that add up to 0 give zero widths instead of a division by zero.
    double total = 0;
    for (double f : table.flex) total += f;
    QList<double> widths;
    for (double f : table.flex) widths << (total > 0 ? width * f / total : 0);
    return widths;
}

// Cells beyond the number of columns are left out here and in paintRow alike, so the row height
// matches what is painted.
double rowHeight(const Surface& s, const TableRow& row, const QList<double>& widths) {
    double tallest = 0;
    for (qsizetype i = 0; i < row.cells.size() && i < widths.size(); ++i)
        tallest = std::max(tallest, row.cells[i]->heightFor(s, widths[i]));
    return tallest;
}

// The fill goes first and covers the full row, while cells keep their own height and sit at the
// top.
void paintRow(const Surface& s, const TableRow& row, const QList<double>& widths, double left,
              double top, double width, double height) {
    if (row.fill.alpha() > 0) s.painter->fillRect(QRectF(left, top, width, height), row.fill);
    double x = left;
    for (qsizetype i = 0; i < row.cells.size() && i < widths.size(); ++i) {
        row.cells[i]->paint(s, QRectF(x, top, widths[i], row.cells[i]->heightFor(s, widths[i])));
        x += widths[i];
    }
}

}  // namespace

QPainterPath roundedPath(const QRectF& r, const Corners& c) {
    QPainterPath path;
    if (!c.any()) {
        path.addRect(r);
        return path;
    }
    // A radius is held to half the shorter side, so opposite arcs cannot overlap: 50 on a 100 by
    // 20 rectangle becomes 10, a pill shape.
    const auto clampRadius = [&](double radius) {
        return std::max(0.0, std::min({radius, r.width() / 2, r.height() / 2}));
    };
    const double tl = clampRadius(c.topLeft), tr = clampRadius(c.topRight);
    const double br = clampRadius(c.bottomRight), bl = clampRadius(c.bottomLeft);
    // Runs clockwise from just after the top left corner. Qt counts angles counterclockwise from
    // three o'clock, so each corner sweeps by -90. A corner of radius 0 has no arc, and the lines
    // meet there.
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    if (tr > 0) path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0) path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0) path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0) path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

NodePtr text(const QString& content, TextStyle style, int maxLines, Align align) {
    return std::make_shared<TextNode>(content, style, maxLines, align);
}
NodePtr box(NodePtr child, BoxStyle style) {
    return std::make_shared<BoxNode>(std::move(child), style);
}
NodePtr row(QList<RowItem> items, double spacing, Align crossAlign, Spread spread) {
    return std::make_shared<RowNode>(std::move(items), spacing, crossAlign, spread);
}
NodePtr column(QList<NodePtr> children, double spacing, Align crossAlign, bool stretch) {
    return std::make_shared<ColumnNode>(std::move(children), spacing, crossAlign, stretch);
}
NodePtr gap(double height) {
    return std::make_shared<GapNode>(height);
}
NodePtr padded(NodePtr child, QMarginsF margins) {
    return std::make_shared<PaddedNode>(std::move(child), margins);
}
NodePtr stack(QList<NodePtr> layers) {
    return std::make_shared<StackNode>(std::move(layers));
}
NodePtr image(QImage picture, double height, ImageFit fit, double width, double radius) {
    return std::make_shared<ImageNode>(std::move(picture), height, fit, width, radius);
}
NodePtr painted(double height, std::function<void(QPainter&, const QRectF&)> paint) {
    return std::make_shared<PaintedNode>(height, std::move(paint));
}

// A block added with keepWithNext, held with its measured height until the next add, addGap or
// finish.
struct Document::Pending {
    NodePtr node;
    double height = 0;
};

// The device is kept by reference and must outlive the document. Its page size has to be settled
// beforehand, because the first page's header and footer are laid out here, after the surface has
// received its device and painter.
Document::Document(QPagedPaintDevice& device, QMarginsF margins, PageBand header, double headerGap,
                   PageBand footer, Surface surface)
    : m_device(device)
    , m_margins(margins)
    , m_header(std::move(header))
    , m_headerGap(headerGap)
    , m_footer(std::move(footer))
    , m_surface(std::move(surface)) {
    m_painter.begin(&m_device);
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    m_surface.device = &m_device;
    m_surface.painter = &m_painter;
    startPage();
}

// Closes the painter if finish() was not reached. A held block is not painted here, only by
// finish().
Document::~Document() {
    if (m_painter.isActive()) m_painter.end();
}

double Document::contentWidth() const {
    return m_device.width() - m_margins.left() - m_margins.right();
}

double Document::remaining() const {
    return m_bottom - m_y;
}

// Paints the header and footer first and leaves the body between them. On a page 842 high with
// margins of 40, a header of 20, a header gap of 10 and a footer of 15, the body runs from 70 to
// 787.
void Document::startPage() {
    ++m_page;
    const double width = contentWidth();
    double top = m_margins.top();
    if (m_header) {
        const NodePtr band = m_header(m_page);
        const double h = band->heightFor(m_surface, width);
        band->paint(m_surface, QRectF(m_margins.left(), top, width, h));
        top += h + m_headerGap;
    }
    double bottom = m_device.height() - m_margins.bottom();
    if (m_footer) {
        const NodePtr band = m_footer(m_page);
        const double h = band->heightFor(m_surface, width);
        band->paint(m_surface, QRectF(m_margins.left(), bottom - h, width, h));
        bottom -= h;
    }
    m_y = top;
    m_bottom = bottom;
    // The bands do not count as content, so a block that is too tall for the page is not pushed on
    // from an empty one.
    m_pageHasContent = false;
}

void Document::nextPage() {
    m_device.newPage();
    startPage();
}

// Nodes are not split across pages. One taller than a whole page is painted on a fresh page and
// runs over its end; without the m_pageHasContent test it would add a blank page first.
void Document::place(const NodePtr& node, double height) {
    if (height > remaining() && m_pageHasContent) nextPage();
    node->paint(m_surface, QRectF(m_margins.left(), m_y, contentWidth(), height));
    m_y += height;
    m_pageHasContent = true;
}

void Document::flushKeep() {
    if (!m_pending) return;
    const std::unique_ptr<Pending> pending = std::move(m_pending);
    place(pending->node, pending->height);
}

// Holds at most one block. When several in a row ask to be kept, each is tied to its successor
// only as a pair. With 60 left, a heading of 20 and a block of 50 move on together.
void Document::add(NodePtr node, bool keepWithNext) {
    const double height = node->heightFor(m_surface, contentWidth());
    if (m_pending) {
        // The block kept with this one goes to the next page with it when
        // both do not fit here.
        if (m_pending->height + height > remaining() && m_pageHasContent) nextPage();
        flushKeep();
    }
    if (keepWithNext) {
        m_pending = std::make_unique<Pending>(Pending{std::move(node), height});
        return;
    }
    place(node, height);
}

// Paints a held block first, which ends its tie to the next one, so space below a heading belongs
// inside the heading's node. A gap at the top of a page is dropped, and one at the bottom stops at
// the body's end instead of carrying over.
void Document::addGap(double height) {
    flushKeep();
    if (!m_pageHasContent) return;
    m_y = std::min(m_y + height, m_bottom);
}

void Document::add(Table table) {
    const QList<double> widths = columnWidths(table, contentWidth());
    // The header and first row are measured as one part, so that neither a held heading nor the
    // table header is left alone at the foot of a page.
    double firstPart = 0;
    if (table.header) firstPart += rowHeight(m_surface, *table.header, widths);
    if (!table.rows.isEmpty()) firstPart += rowHeight(m_surface, table.rows.first(), widths);
    if (m_pending) {
        if (m_pending->height + firstPart > remaining() && m_pageHasContent) nextPage();
        flushKeep();
    }
    if (firstPart > remaining() && m_pageHasContent) nextPage();
    placeTable(table);
}

// Rows are placed one by one and the page may break between them, not inside them. The header is
// painted once and not repeated on later pages.
void Document::placeTable(const Table& table) {
    const QList<double> widths = columnWidths(table, contentWidth());
    const double width = contentWidth();
    const double left = m_margins.left();
    bool ruleAbove = false;
    const auto placeRow = [&](const TableRow& r) {
        const double h = rowHeight(m_surface, r, widths);
        if (h > remaining() && m_pageHasContent) {
            nextPage();
            // The first row on a new page has no row above it to be separated from.
            ruleAbove = false;
        }
        paintRow(m_surface, r, widths, left, m_y, width, h);
        // Drawn after the row so that its fill does not cover the line. The rule also separates
        // the header from the first row.
        if (ruleAbove && table.ruleWidth > 0) {
            m_painter.save();
            m_painter.setPen(QPen(table.rule, table.ruleWidth));
            m_painter.drawLine(QPointF(left, m_y), QPointF(left + width, m_y));
            m_painter.restore();
        }
        m_y += h;
        m_pageHasContent = true;
        ruleAbove = true;
    };
    if (table.header) placeRow(*table.header);
    for (const TableRow& r : table.rows) placeRow(r);
}

// Must be the last call, since nothing can be painted once the painter has ended. With a PDF
// writer as the device, ending the painter also completes the document, so its bytes are read
// after this.
void Document::finish() {
    flushKeep();
    if (m_painter.isActive()) m_painter.end();
}

}  // namespace pdfflow
