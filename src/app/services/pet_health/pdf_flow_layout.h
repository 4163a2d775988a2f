#pragma once
// A small flow layout for printed documents painted with QPainter (the
// health report's PDF): boxes with fill, border and rounded corners; rows
// and columns with natural, fixed and flexible widths; text with a size,
// weight, colour and a line limit ending in "…"; images fitted whole or
// filling a rounded frame; tables with flexible columns, row fills and rules
// between rows. A document flows its blocks from the top of each page: a
// table that does not fit continues on the next page row by row, any other
// block moves there whole; every page gets the header and the numbered
// footer. Text is measured on the paint device itself.

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pdfflow {

class Node;
using NodePtr = std::shared_ptr<const Node>;

// What measuring and painting need: the device (for font metrics) and,
// while painting, the painter.
struct Surface {
    QPaintDevice* device = nullptr;
    QPainter* painter = nullptr;
    std::function<QFont(double size, bool bold)> font;
};

class Node {
public:
    virtual ~Node() = default;
    // The width the node takes when nobody stretches it.
    virtual double naturalWidth(const Surface& surface) const = 0;
    virtual double heightFor(const Surface& surface, double width) const = 0;
    virtual void paint(const Surface& surface, const QRectF& rect) const = 0;
};

struct TextStyle {
    double size = 7;
    bool bold = false;
    QColor color = Qt::black;
};

enum class Align { start, center, end };

struct Corners {
    Corners() = default;
    Corners(double tl, double tr, double br, double bl)
        : topLeft(tl), topRight(tr), bottomRight(br), bottomLeft(bl) {}
    double topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
    static Corners all(double r) { return {r, r, r, r}; }
    bool any() const { return topLeft > 0 || topRight > 0 || bottomRight > 0 || bottomLeft > 0; }
};

struct BoxStyle {
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    double borderWidth = 0;
    Corners corners;
    double padX = 0, padY = 0;
    double minHeight = 0;
    // Fixed sizes when above zero.
    double width = 0, height = 0;
    // The child's place inside the box when the box is larger.
    Align alignX = Align::start, alignY = Align::start;
};

struct RowItem {
    NodePtr node;
    // Above zero: a share of the width left after the others.
    double flex = 0;
    // Above zero (and no flex): exactly this wide; else its natural width.
    double width = 0;
};

enum class Spread { start, between, end };

// `maxLines` 0: as many as the text needs.
NodePtr text(const QString& text, TextStyle style, int maxLines = 0, Align align = Align::start);
NodePtr box(NodePtr child, BoxStyle style);
NodePtr row(QList<RowItem> items, double spacing = 0, Align crossAlign = Align::start,
            Spread spread = Spread::start);
// Children take the column's width, or their natural width placed by `crossAlign`
// when `stretch` is false.
NodePtr column(QList<NodePtr> children, double spacing = 0, Align crossAlign = Align::start,
               bool stretch = true);
NodePtr gap(double height);
NodePtr padded(NodePtr child, QMarginsF margins);
// Children painted over each other, each across the whole rect; as tall as
// the tallest.
NodePtr stack(QList<NodePtr> layers);

enum class ImageFit { contain, cover };
// An image in a box `height` tall (and `width` wide, or the given width when
// 0): fitted whole and centred, or filling the box cut to it; clipped to the
// rounded corners.
NodePtr image(QImage picture, double height, ImageFit fit, double width = 0, double radius = 0);
// A block of a fixed height painted by the function.
NodePtr painted(double height, std::function<void(QPainter&, const QRectF&)> paint);

struct TableRow {
    QList<NodePtr> cells;
    QColor fill = Qt::transparent;
};

struct Table {
    QList<double> flex;
    std::optional<TableRow> header;
    QList<TableRow> rows;
    // Between rows (header included); none when the width is 0.
    QColor rule = Qt::transparent;
    double ruleWidth = 0;
};

class Document {
public:
    using PageBand = std::function<NodePtr(int pageNumber)>;

    // Pages of the writer's size, content inside the margins (in device
    // units); the header is placed at the top of the content area with
    // `headerGap` below it, the footer at its bottom.
    Document(QPagedPaintDevice& device, QMarginsF margins, PageBand header, double headerGap,
             PageBand footer, Surface surface);
    ~Document();

    // A block that moves whole to the next page when it does not fit on this
    // one. With `keepWithNext`, it moves also when the next block's first
    // part would not fit under it.
    void add(NodePtr node, bool keepWithNext = false);
    // A table that continues row by row on the next pages.
    void add(Table table);
    // Vertical space; dropped at the top of a page.
    void addGap(double height);
    // Paints what is left and ends the document.
    void finish();
    int pageCount() const { return m_page; }

private:
    struct Pending;
    void flushKeep();
    void place(const NodePtr& node, double height);
    void placeTable(const Table& table);
    void startPage();
    void nextPage();
    double remaining() const;
    double contentWidth() const;

    QPagedPaintDevice& m_device;
    QMarginsF m_margins;
    PageBand m_header;
    double m_headerGap;
    PageBand m_footer;
    Surface m_surface;
    QPainter m_painter;
    int m_page = 0;
    double m_y = 0;
    double m_bottom = 0;
    bool m_pageHasContent = false;
    std::unique_ptr<Pending> m_pending;
};

// Rounded rect with a radius per corner.
QPainterPath roundedPath(const QRectF& rect, const Corners& corners);

}  // namespace pdfflow
