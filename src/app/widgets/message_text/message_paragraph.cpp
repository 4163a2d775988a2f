/*
 * Lays out and paints a message text, with links that can be clicked and boxes for emoji. Property
 * changes are gathered into one relayout() per event-loop turn, which lays short texts out
 * directly and sends long ones to a worker through LongLayouts, showing a preview or the old
 * layout until longLayoutDone() delivers. Every new layout enters through adopt(), which resets
 * whatever belonged to the former one. A tall layout is not painted by the item itself but by
 * child bands that exist only near the visible part of the window. Layouts are shared as const and
 * may be held by several paragraphs and bands at once.
 */
#include "widgets/message_text/message_paragraph.h"

#include "core/base/async.h"
#include "core/emoji/emoji_catalog.h"
#include "widgets/message_text/paragraph_layout.h"

#include <QCoreApplication>
#include <QCursor>
#include <QHash>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QQuickWindow>
#include <QThreadPool>

#include <cmath>
#include <functional>

namespace {

MessageTextMode spanMode(MessageParagraph::Mode mode) {
    switch (mode) {
        case MessageParagraph::Mode::Chat:
            return MessageTextMode::chat;
        case MessageParagraph::Mode::Linkify:
            return MessageTextMode::linkify;
        case MessageParagraph::Mode::Formatted:
            return MessageTextMode::formatted;
        case MessageParagraph::Mode::Preview:
            return MessageTextMode::preview;
        case MessageParagraph::Mode::Plain:
            break;
    }
    // Reached by Plain, and by any value outside the enum.
    return MessageTextMode::plain;
}

// The beginning of a long text, ended at a space where one is near.
QString previewOf(const QString& text) {
    QString head = text.left(MessageParagraph::kPreviewChars);
    // A space counts only in the second half of the head. With a limit of 100, a space at 96 cuts
    // there, while one at 40 is ignored and the word is split, as that would lose too much text;
    // no space at all gives -1 and also keeps the whole head.
    const qsizetype space = head.lastIndexOf(QLatin1Char(' '));
    if (space > MessageParagraph::kPreviewChars / 2) head.truncate(space);
    return head + QChar(0x2026);
}

// One band of a tall paragraph: the lines between `top` and its bottom.
class ParagraphBand : public QQuickPaintedItem {
public:
    // The band keeps its own reference to the layout, so it can still paint after the paragraph
    // has moved on. Its width is set by updateBands().
    ParagraphBand(QQuickItem* parent, std::shared_ptr<const ParagraphLayout> layout, double top,
                  double height)
        : QQuickPaintedItem(parent), m_layout(std::move(layout)), m_top(top) {
        setAntialiasing(true);
        setY(top);
        setHeight(height);
    }
    void paint(QPainter* painter) override {
        // Layout coordinates are shifted so the band's top lands at 0: in a band starting at 2000,
        // a line at 2050 is drawn at 50. The rectangle passed to draw() stays in layout
        // coordinates.
        painter->translate(0, -m_top);
        m_layout->draw(painter, QRectF(0, m_top, width(), height()));
    }

private:
    std::shared_ptr<const ParagraphLayout> m_layout;
    double m_top;
};

// Everything that influences a layout has to be part of this key, or a paragraph would be given
// one made for another style. A new ParagraphStyle field set in relayout() belongs here too. The
// text comes last, so a separator inside it cannot shift the other fields.
QString longLayoutKey(MessageTextMode mode, const QString& text, const ParagraphStyle& style) {
    const QChar sep(0x1f);
    return QString::number(int(mode)) + sep + style.font.key() + sep +
           QString::number(style.maxWidth, 'g', 10) + sep +
           QString::number(style.maxLinkWidth, 'g', 10) + sep + QString::number(style.alignment) +
           sep + QString::number(style.maxLines) + sep +
           QString::number(style.trailingReserve, 'g', 10) + sep +
           QString::number(style.color.rgba(), 16) + sep +
           QString::number(style.linkColor.rgba(), 16) + sep + text;
}

}  // namespace

// Long layouts are shared on the window's thread: a list row made again
// (scrolled back, or rebuilt when the rows change) takes the finished layout,
// or waits for the one on its way instead of starting another.
class LongLayouts {
public:
    static LongLayouts& instance() {
        static LongLayouts* layouts = [] {
            auto* l = new LongLayouts;
            // Layouts hold fonts: they go while the application is still there.
            qAddPostRoutine([] { LongLayouts::instance().m_finished.clear(); });
            return l;
        }();
        return *layouts;
    }

    std::shared_ptr<const ParagraphLayout> finished(const QString& key) {
        for (qsizetype i = 0; i < m_finished.size(); ++i) {
            if (m_finished[i].first != key) continue;
            // Moving the hit to the end keeps the list ordered by last use, which is what lets
            // finish() drop from the front.
            auto entry = m_finished.takeAt(i);
            m_finished.append(entry);
            return entry.second;
        }
        return nullptr;
    }

    void await(const QString& key, MessageParagraph* paragraph,
               std::function<std::shared_ptr<const ParagraphLayout>()> build) {
        // Only the first paragraph waiting for a key starts a build; later ones just join the
        // list. A paragraph can be listed twice after switching away and back, which is harmless
        // because longLayoutDone() clears its key on the first answer.
        auto& waiting = m_pending[key];
        waiting.append(paragraph);
        if (waiting.size() > 1) return;
        QThreadPool::globalInstance()->start([key, build = std::move(build)] {
            auto layout = build();
            QCoreApplication* app = QCoreApplication::instance();
            if (!app) return;
            // The result is handed to the application's thread, so m_pending and m_finished are
            // touched on that thread alone and need no lock.
            QMetaObject::invokeMethod(
                app, [key, layout = std::move(layout)] { instance().finish(key, layout); },
                Qt::QueuedConnection);
        });
    }

private:
    void finish(const QString& key, const std::shared_ptr<const ParagraphLayout>& layout) {
        // Removed before the paragraphs are told, so a request they make from there starts from a
        // clean entry.
        const QList<QPointer<MessageParagraph>> waiting = m_pending.take(key);
        m_finished.append({key, layout});
        // Kept up to about two million characters of text, the oldest going first.
        qsizetype kept = 0;
        // The keys are counted, as they contain the text. Three entries of 900,000 make 2,700,000,
        // so the oldest goes and 1,800,000 remain.
        for (const auto& f : std::as_const(m_finished)) kept += f.first.size();
        // The newest layout stays even if it exceeds the limit by itself. Dropping an entry does
        // not affect paragraphs showing it, since they hold their own reference.
        while (m_finished.size() > 1 && kept > 2'000'000)
            kept -= m_finished.takeFirst().first.size();
        for (const auto& p : waiting)
            if (p) p->longLayoutDone(key, layout);
    }

    QHash<QString, QList<QPointer<MessageParagraph>>> m_pending;
    QList<std::pair<QString, std::shared_ptr<const ParagraphLayout>>> m_finished;
};

MessageParagraph::MessageParagraph(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    setAntialiasing(true);
    // Lays out the empty text right away, so m_layout is set from the start; the accessors below
    // use it without a check.
    relayout();
}

MessageParagraph::~MessageParagraph() = default;

void MessageParagraph::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    changed();
}

void MessageParagraph::setMode(Mode mode) {
    if (mode == m_mode) return;
    m_mode = mode;
    changed();
}

void MessageParagraph::setFont(const QFont& font) {
    if (font == m_font) return;
    m_font = font;
    changed();
}

void MessageParagraph::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    // Colours are part of the layout, so a new one needs a relayout and not just a repaint.
    changed();
}

void MessageParagraph::setLinkColor(const QColor& color) {
    if (color == m_linkColor) return;
    m_linkColor = color;
    changed();
}

void MessageParagraph::setMaxWidth(double width) {
    if (qFuzzyCompare(width, m_maxWidth)) return;
    m_maxWidth = width;
    changed();
}

void MessageParagraph::setMaxLinkWidth(double width) {
    if (qFuzzyCompare(width, m_maxLinkWidth)) return;
    m_maxLinkWidth = width;
    changed();
}

void MessageParagraph::setHorizontalAlignment(int alignment) {
    if (alignment == m_alignment) return;
    m_alignment = alignment;
    changed();
}

void MessageParagraph::setMaxLines(int lines) {
    if (lines == m_maxLines) return;
    m_maxLines = lines;
    changed();
}

void MessageParagraph::setTrailingReserve(double width) {
    if (qFuzzyCompare(width, m_trailingReserve)) return;
    m_trailingReserve = width;
    changed();
}

// While QML sets the initial properties one by one, one layout at the end of
// the event-loop turn is enough; after that a change lays out once per turn.
void MessageParagraph::changed() {
    // Sent at once, while the layout follows later in the turn. Until layoutChanged, line counts,
    // links and sizes still describe the former layout.
    emit inputsChanged();
    if (m_relayoutQueued) return;
    m_relayoutQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_relayoutQueued = false;
            relayout();
        },
        Qt::QueuedConnection);
}

void MessageParagraph::relayout() {
    ParagraphStyle style;
    style.font = m_font;
    style.color = m_color;
    style.linkColor = m_linkColor;
    style.maxWidth = m_maxWidth;
    style.maxLinkWidth = m_maxLinkWidth;
    style.alignment = m_alignment;
    style.maxLines = m_maxLines;
    style.trailingReserve = m_trailingReserve;
    const MessageTextMode mode = spanMode(m_mode);
    if (m_text.size() <= kBackgroundLayoutChars) {
        // Without a pending key, a late answer for an earlier long text is ignored by
        // longLayoutDone().
        m_pendingKey.clear();
        m_complete = true;
        m_layoutText = m_text;
        adopt(std::make_shared<const ParagraphLayout>(mode, m_text, style));
        return;
    }
    const QString key = longLayoutKey(mode, m_text, style);
    // A finished layout from the cache is taken in the same turn, so a row scrolled back into view
    // shows no preview.
    if (auto done = LongLayouts::instance().finished(key)) {
        m_pendingKey.clear();
        m_complete = true;
        m_layoutText = m_text;
        adopt(std::move(done));
        return;
    }
    // Laying out hundreds of thousands of characters takes seconds; the
    // window goes on drawing meanwhile. A new width or font keeps the full
    // text of the old layout on screen; a new text shows its beginning.
    m_pendingKey = key;
    m_complete = false;
    // m_layoutText names the text whose full layout is on screen and is empty while a preview is.
    // The text here is long, hence never empty, so a preview is never mistaken for the full
    // layout.
    if (m_layoutText != m_text) {
        m_layoutText.clear();
        adopt(std::make_shared<const ParagraphLayout>(mode, previewOf(m_text), style));
    } else {
        // The layout stays, but it no longer counts as complete, and that has to be announced.
        emit layoutChanged();
    }
    // The work gets copies of the text and style and no pointer to the paragraph, which may change
    // or be destroyed while the worker runs.
    LongLayouts::instance().await(key, this, [mode, text = m_text, style] {
        // A negative link width means that links may use the full text width.
        const double linkWidth = style.maxLinkWidth < 0 ? style.maxWidth : style.maxLinkWidth;
        return std::make_shared<const ParagraphLayout>(
            measuredMessageSpans(mode, text, style.font, linkWidth), style);
    });
}

void MessageParagraph::longLayoutDone(const QString& key,
                                      std::shared_ptr<const ParagraphLayout> layout) {
    // The inputs have changed since this build was asked for. The layout is not lost: LongLayouts
    // keeps it for whoever needs that key next.
    if (key != m_pendingKey) return;
    m_pendingKey.clear();
    m_complete = true;
    m_layoutText = m_text;
    adopt(std::move(layout));
}

void MessageParagraph::adopt(std::shared_ptr<const ParagraphLayout> layout) {
    m_layout = std::move(layout);
    // The bands still draw the former layout, so they go before new ones are made.
    clearBands();
    // While banded, the item has no content of its own, which spares one texture as tall as the
    // whole paragraph.
    setFlag(ItemHasContents, !banded());
    // Rounded up, so a fractional width or height does not cut off the last pixels.
    setImplicitSize(std::ceil(m_layout->longestLineWidth()), std::ceil(m_layout->height()));
    // The index pointed into the former layout's links; a press begun there must not open
    // whichever link now has that number.
    m_pressedLink = -1;
    emit layoutChanged();
    followWindow(window());
    updateBands();
    update();
}

// A height of exactly two bands is still painted in one piece.
bool MessageParagraph::banded() const {
    return m_layout && m_layout->height() > 2 * kBandHeight;
}

// Bands within one band's height of the window's view are painted; the rest
// are let go, with their textures.
void MessageParagraph::updateBands() {
    QQuickWindow* w = window();
    if (!banded() || !w || !isVisible()) {
        clearBands();
        return;
    }
    // The window's rectangle in item coordinates, one band taller on both sides. With bands of
    // 1000 and a window showing 2500 to 3300, this covers 1500 to 4300, hence bands 1 to 4.
    const QRectF seen = mapRectFromScene(QRectF(0, 0, w->width(), w->height()))
                            .adjusted(0, -kBandHeight, 0, kBandHeight);
    const double total = m_layout->height();
    // A height of 4200 has bands 0 to 4, the last only 200 high; exactly 4000 ends at band 3. A
    // paragraph far outside the view gives from > to, so the first loop removes all bands and the
    // second adds none.
    const int last = int(std::ceil(total / kBandHeight)) - 1;
    const int from = std::max(0, int(std::floor(seen.top() / kBandHeight)));
    const int to = std::min(last, int(std::floor(seen.bottom() / kBandHeight)));
    for (auto it = m_bands.begin(); it != m_bands.end();) {
        if (it->first < from || it->first > to) {
            delete it->second;
            it = m_bands.erase(it);
        } else {
            // Kept bands follow the item's current width, as they have no binding to it.
            it->second->setWidth(width());
            ++it;
        }
    }
    for (int i = from; i <= to; ++i) {
        if (m_bands.count(i)) continue;
        const double top = i * kBandHeight;
        auto* band = new ParagraphBand(this, m_layout, top, std::min(kBandHeight, total - top));
        band->setWidth(width());
        m_bands.emplace(i, band);
    }
}

void MessageParagraph::clearBands() {
    for (auto& [index, band] : m_bands) delete band;
    m_bands.clear();
}

// While banded, each frame checks which bands the view needs: the item moves
// with the list around it, which tells it nothing.
void MessageParagraph::followWindow(QQuickWindow* w) {
    // The old hook goes first, so there is at most one per paragraph and none while it is painted
    // in one piece.
    disconnect(m_frameHook);
    if (!w || !banded()) return;
    // This signal comes on the GUI thread before the frame is synchronized, so bands can still be
    // created and deleted for that same frame.
    m_frameHook = connect(w, &QQuickWindow::afterAnimating, this, &MessageParagraph::updateBands);
}

void MessageParagraph::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        // The new window is taken from the change itself; it is null when the item leaves its
        // scene, and then the bands go as well.
        followWindow(value.window);
        if (!value.window) clearBands();
    } else if (change == ItemVisibleHasChanged) {
        updateBands();
    }
}

QVariantList MessageParagraph::emojiSlots() const {
    QVariantList out;
    for (const ParagraphSlot& s : m_layout->emojiBoxes()) {
        // Plain Unicode emoji are left out of the list. For the others, stillAsset is empty if the
        // catalog has no still picture.
        if (s.kind == MessageSpanKind::unicodeEmoji) continue;
        const auto still = EmojiCatalog::stillAssetFromLottieAsset(s.asset);
        out.append(QVariantMap{
            {QStringLiteral("x"), s.box.x()},
            {QStringLiteral("y"), s.box.y()},
            {QStringLiteral("size"), s.box.width()},
            {QStringLiteral("animated"), s.kind == MessageSpanKind::animatedEmoji},
            {QStringLiteral("emojiId"), s.emojiId},
            {QStringLiteral("asset"), s.asset},
            {QStringLiteral("stillAsset"), still.value_or(QString())},
            {QStringLiteral("key"), s.key},
        });
    }
    return out;
}

int MessageParagraph::lineCount() const {
    return m_layout->lineCount();
}

bool MessageParagraph::truncated() const {
    return m_layout->truncated();
}

double MessageParagraph::longestLineWidth() const {
    return m_layout->longestLineWidth();
}

int MessageParagraph::linkCount() const {
    return int(m_layout->links().size());
}

QList<QRectF> MessageParagraph::linkRects(int linkIndex) const {
    if (linkIndex < 0 || linkIndex >= m_layout->links().size()) return {};
    return m_layout->links()[linkIndex].rects;
}

QString MessageParagraph::displayedText() const {
    return m_layout->displayedText();
}

// A link broken over several lines has one rectangle per piece, and a hit in any of them counts.
// The result is -1 beside all links.
int MessageParagraph::linkIndexAt(QPointF point) const {
    const auto& links = m_layout->links();
    for (int i = 0; i < links.size(); ++i)
        for (const QRectF& r : links[i].rects)
            if (r.contains(point)) return i;
    return -1;
}

QString MessageParagraph::linkAt(double x, double y) const {
    const int i = linkIndexAt(QPointF(x, y));
    return i < 0 ? QString() : m_layout->links()[i].target;
}

void MessageParagraph::paint(QPainter* painter) {
    // When banded, the child items do the painting.
    if (!banded()) m_layout->draw(painter);
}

void MessageParagraph::mousePressEvent(QMouseEvent* event) {
    m_pressedLink = linkIndexAt(event->position());
    // A press beside the links belongs to whatever lies below (the bubble's
    // long press and menu).
    if (m_pressedLink < 0) event->ignore();
}

void MessageParagraph::mouseReleaseEvent(QMouseEvent* event) {
    const int pressed = m_pressedLink;
    m_pressedLink = -1;
    // The release must hit the link that was pressed, so dragging off it cancels the click. The
    // index is still valid here, because adopt() resets it with each new layout.
    if (pressed < 0 || linkIndexAt(event->position()) != pressed) return;
    // Copied first, since a handler may change the text and with it the layout the target came
    // from.
    const QString target = m_layout->links()[pressed].target;
    fireAndForget(openTextLink(target), QStringLiteral("open link"));
    emit linkActivated(target);
}

// Another item has taken the mouse over, for example a list that starts to scroll, so the press no
// longer counts as a click.
void MessageParagraph::mouseUngrabEvent() {
    m_pressedLink = -1;
}

void MessageParagraph::hoverMoveEvent(QHoverEvent* event) {
    setHoveringLink(linkIndexAt(event->position()) >= 0);
}

void MessageParagraph::hoverLeaveEvent(QHoverEvent*) {
    setHoveringLink(false);
}

void MessageParagraph::setHoveringLink(bool hovering) {
    // Hover moves arrive continuously; the cursor and the signal change only on entering or
    // leaving a link.
    if (hovering == m_hoveringLink) return;
    m_hoveringLink = hovering;
    if (hovering)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    emit hoveringLinkChanged();
}
