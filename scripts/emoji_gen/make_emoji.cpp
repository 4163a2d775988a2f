// Draws the app's animated emoji packs under src/app/assets/emoji/. Each emoji is
// described once as a list of vector shapes; from that one description the tool
// writes the Lottie animation (shape layers only, with a "rest" marker on the
// frame that equals the still) and the still PNG. Run after changing a drawing;
// the output is committed.
//   g++ -std=c++20 -fPIC make_emoji.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_emoji
//   QT_QPA_PLATFORM=offscreen /tmp/make_emoji ../../src/app/assets/emoji
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <cstdio>
#include <vector>

namespace {
// Builds each emoji as a bottom-to-top list of flat shapes and turns that list into two files:
// lottie() serialises it as JSON and still() paints it with QPainter. The pack functions,
// yellowHeads() to flags(), assemble the lists from small shape constructors; writePack() renders
// them and adds a manifest, and main() runs the packs in turn and folds failures into the exit
// code. The two renderers share nothing but the Shape fields, so a new kind or field has to be
// handled in pathOf() and in lottieGroup() alike, or the still and the rest frame drift apart.
constexpr int kCanvas = 512;  // Lottie composition size
// Half the composition size, so still() scales by 0.5 and a head 420 units wide comes out 210
// pixels wide.
constexpr int kStill = 256;   // still PNG size
// The last rotation and scale keys and the "rest" marker all sit on this frame. At 30 frames a
// second it is reached after one second.
constexpr int kRestFrame = 30;
// Out point of both the layer and the composition: 45 frames are 1.5 seconds, of which the last 15
// frames hold the pose. It has to stay above kRestFrame, or the marked frame falls outside the
// animation.
constexpr int kLastFrame = 45;

// One vector shape. Points are in canvas units; a path is a closed or open
// polyline of cubic segments given as vertices with in/out tangents.
struct Shape {
    // The kind decides which fields count. Ellipse reads centre and size, Rect reads radius as
    // well, and Path ignores all three and reads v, in, out and closed.
    enum Kind { Ellipse, Rect, Path } kind = Ellipse;
    QPointF centre;
    // Full width and height around the centre. QPainter wants radii for an ellipse, so pathOf()
    // halves them, while Lottie takes them as they are.
    QSizeF size;
    qreal radius = 0;  // rect corners
    // Three parallel lists that must have equal length, because both renderers index in and out by
    // the size of v. The tangents are offsets from their own vertex, not positions on the canvas;
    // a zero offset at both ends of a segment makes it a straight line.
    std::vector<QPointF> v, in, out;
    bool closed = true;
    QColor fill;    // invalid: no fill
    QColor stroke;  // invalid: no stroke
    // In canvas units like everything else, so a width of 20 is 10 pixels in the still.
    qreal strokeWidth = 0;
};

// Placed by its middle and its full diameters: (256, 262, 420, 420) covers 46 to 466 across and 52
// to 472 down.
Shape ellipse(qreal cx, qreal cy, qreal w, qreal h, QColor c) {
    Shape s;
    s.kind = Shape::Ellipse;
    s.centre = {cx, cy};
    s.size = {w, h};
    s.fill = c;
    return s;
}

// Also placed by its middle. A corner radius of half the shorter side gives a pill, as in the flat
// mouth of 140 by 22 with radius 11.
Shape rect(qreal cx, qreal cy, qreal w, qreal h, qreal r, QColor c) {
    Shape s;
    s.kind = Shape::Rect;
    s.centre = {cx, cy};
    s.size = {w, h};
    s.radius = r;
    s.fill = c;
    return s;
}

// Straight-edged closed outline: the zero tangents turn each cubic segment into a line. It needs
// at least one point, since pathOf() starts at v[0].
Shape poly(std::vector<QPointF> pts, QColor c) {
    Shape s;
    s.kind = Shape::Path;
    s.v = pts;
    s.in.assign(pts.size(), QPointF());
    s.out.assign(pts.size(), QPointF());
    s.fill = c;
    return s;
}

// An open arc (a smile or a closed eye) drawn as a stroked quadratic-like cubic.
Shape arc(QPointF a, QPointF ctrl, QPointF b, QColor c, qreal width) {
    Shape s;
    s.kind = Shape::Path;
    s.closed = false;
    s.v = {a, b};
    // A quadratic curve becomes an equal cubic when each control point lies two thirds of the way
    // from its end to ctrl. For the smile from (166, 318) with ctrl (256, 400) the offset is (60,
    // 54.7). The curve does not reach ctrl: its lowest point is halfway between the chord and
    // ctrl, at y 359.
    s.out = {(ctrl - a) * 2.0 / 3.0, QPointF()};
    // The first vertex has no incoming segment and the last no outgoing one, but the zero entries
    // must be there to keep the lists as long as v.
    s.in = {QPointF(), (ctrl - b) * 2.0 / 3.0};
    s.stroke = c;
    s.strokeWidth = width;
    return s;
}

// Four vertices clockwise from the notch: notch, right side, tip, left side. The height is 0.9 of
// the width, so a heart 400 wide at cy 258 has h 360, its notch at y 168, its sides at 186 and its
// tip at 438. The lobes rise above the notch, to about y 89, through the tangents alone.
Shape heart(qreal cx, qreal cy, qreal w, QColor c) {
    const qreal h = w * 0.9;
    Shape s;
    s.kind = Shape::Path;
    s.v = {{cx, cy - h * 0.25},
           {cx + w / 2, cy - h * 0.2},
           {cx, cy + h / 2},
           {cx - w / 2, cy - h * 0.2}};
    // The halves mirror each other: the in tangent of one side is the out tangent of the other
    // with x negated, and the notch and the tip each mirror their own pair. Changing one value
    // alone makes the heart lopsided.
    s.in = {{-w * 0.1, -h * 0.3}, {0, -h * 0.35}, {w * 0.3, h * 0.2}, {-w * 0.05, h * 0.3}};
    s.out = {{w * 0.1, -h * 0.3}, {w * 0.05, h * 0.3}, {-w * 0.3, h * 0.2}, {0, -h * 0.35}};
    s.fill = c;
    return s;
}

// Gives 2n points, alternating between radius r1 for the tips and r2 for the notches. The result
// is meant for poly(), which joins the last point to the first.
std::vector<QPointF> starPoints(qreal cx, qreal cy, qreal r1, qreal r2, int n) {
    std::vector<QPointF> pts;
    for (int i = 0; i < 2 * n; ++i) {
        // Subtracting a quarter turn puts the first tip straight up. Points are 180/n degrees
        // apart: with n = 5 that is 36 degrees, so the tips are 72 degrees apart. As y grows
        // downwards, they run clockwise.
        const qreal a = M_PI * i / n - M_PI / 2;
        const qreal r = i % 2 ? r2 : r1;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return pts;
}

// One entry of a pack. It is filled by position as {id, cp, {}, {}}, so the order of the members
// matters to each function that builds one.
struct Emoji {
    // The id names the output files and must be unique within a pack, or a later emoji overwrites
    // an earlier one. The codepoint only goes into the manifest. An empty label is replaced by one
    // made from the id.
    QString id, codepoint, label;
    std::vector<Shape> shapes;  // bottom to top
};

// --- drawing into QPainter -------------------------------------------------

QPainterPath pathOf(const Shape& s) {
    // Gives the outline in canvas units; the caller scales. The shapes drawn here must be the ones
    // lottieGroup() describes.
    QPainterPath p;
    switch (s.kind) {
        case Shape::Ellipse:
            p.addEllipse(s.centre, s.size.width() / 2, s.size.height() / 2);
            break;
        case Shape::Rect:
            p.addRoundedRect(
                QRectF(s.centre.x() - s.size.width() / 2, s.centre.y() - s.size.height() / 2,
                       s.size.width(), s.size.height()),
                s.radius, s.radius);
            break;
        case Shape::Path: {
            const size_t n = s.v.size();
            // Reads the first vertex without a check, so a Path shape must not be empty.
            p.moveTo(s.v[0]);
            // A closed outline has one more segment, from the last vertex back to the first. A
            // heart with 4 vertices gets 4 segments, the last with j = 0, while an arc with 2
            // vertices gets just 1.
            const size_t segs = s.closed ? n : n - 1;
            for (size_t i = 0; i < segs; ++i) {
                const size_t j = (i + 1) % n;
                // Here the relative tangents become the absolute control points QPainter expects:
                // leaving v[i] by its out offset and arriving at v[j] by its in offset.
                p.cubicTo(s.v[i] + s.out[i], s.v[j] + s.in[j], s.v[j]);
            }
            if (s.closed) p.closeSubpath();
            break;
        }
    }
    return p;
}

// Paints the unanimated drawing. It matches the animation at the rest frame, where the layer
// stands at 100 percent and no rotation.
QImage still(const Emoji& e) {
    QImage img(kStill, kStill, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so without this the area around the drawing would hold
    // leftovers instead of being transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Lets the shapes be painted with their canvas coordinates. The pen is scaled too, so strokes
    // keep their proportion to the rest.
    p.scale(qreal(kStill) / kCanvas, qreal(kStill) / kCanvas);
    for (const Shape& s : e.shapes) {
        const QPainterPath path = pathOf(s);
        if (s.fill.isValid()) p.fillPath(path, s.fill);
        if (s.stroke.isValid()) {
            // Round caps and joins correspond to "lc" 2 and "lj" 2 in lottieGroup(); change them
            // together.
            QPen pen(s.stroke, s.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.strokePath(path, pen);
        }
    }
    return img;
}

// --- Lottie -------------------------------------------------------------------

QJsonObject fixed(const QJsonValue& v) {
    // Lottie's form of a property that does not move: "a" 0 says that "k" holds the value itself
    // and not a list of keyframes.
    return {{"a", 0}, {"k", v}};
}
QJsonArray pt(QPointF p) {
    return {p.x(), p.y()};
}
// Lottie takes channels from 0 to 1. Alpha stays 1 here because transparency is written
// separately, as the opacity of the fill.
QJsonArray colour(const QColor& c) {
    return {c.redF(), c.greenF(), c.blueF(), 1};
}

// Each shape becomes a group of its own, holding geometry, then paint, then transform. A Lottie
// fill or stroke applies to the geometry before it in the same group, so the separate groups keep
// one shape's colour off the others.
QJsonObject lottieGroup(const Shape& s) {
    QJsonArray items;
    switch (s.kind) {
        case Shape::Ellipse:
            items.append(QJsonObject{{"ty", "el"},
                                     {"p", fixed(pt(s.centre))},
                                     {"s", fixed(QJsonArray{s.size.width(), s.size.height()})}});
            break;
        case Shape::Rect:
            items.append(QJsonObject{{"ty", "rc"},
                                     {"p", fixed(pt(s.centre))},
                                     {"s", fixed(QJsonArray{s.size.width(), s.size.height()})},
                                     {"r", fixed(s.radius)}});
            break;
        case Shape::Path: {
            QJsonArray v, i, o;
            // Copies vertices and tangents unchanged, since Lottie also stores tangents relative
            // to their vertex.
            for (size_t k = 0; k < s.v.size(); ++k) {
                v.append(pt(s.v[k]));
                i.append(pt(s.in[k]));
                o.append(pt(s.out[k]));
            }
            items.append(QJsonObject{
                {"ty", "sh"},
                {"ks", fixed(QJsonObject{{"c", s.closed}, {"v", v}, {"i", i}, {"o", o}})}});
            break;
        }
    }
    // Opacity is a percentage: the white highlight with alpha 150 gets 150 / 255 * 100, about
    // 58.8. An invalid colour writes no fill item, which leaves an arc open instead of a filled
    // bow.
    if (s.fill.isValid())
        items.append(QJsonObject{{"ty", "fl"},
                                 {"c", fixed(colour(s.fill))},
                                 {"o", fixed(s.fill.alphaF() * 100)},
                                 {"r", 1}});
    // The opacity is a flat 100, so stroke colours have to be opaque; still() would honour their
    // alpha and the two pictures would differ.
    if (s.stroke.isValid())
        items.append(QJsonObject{{"ty", "st"},
                                 {"c", fixed(colour(s.stroke))},
                                 {"o", fixed(100)},
                                 {"w", fixed(s.strokeWidth)},
                                 {"lc", 2},
                                 {"lj", 2}});
    // An identity transform: no offset, 100 percent, no rotation. It closes the group, where
    // Lottie expects the transform to be.
    items.append(QJsonObject{{"ty", "tr"},
                             {"p", fixed(QJsonArray{0, 0})},
                             {"a", fixed(QJsonArray{0, 0})},
                             {"s", fixed(QJsonArray{100, 100})},
                             {"r", fixed(0)},
                             {"o", fixed(100)}});
    return {{"ty", "gr"}, {"it", items}};
}

// Scale in percent for x, y and z, z staying at 100. The handles are flat at both ends, so the
// motion slows into each key and starts gently out of it.
QJsonObject scaleKey(int t, qreal s) {
    return {{"t", t},
            {"s", QJsonArray{s, s, 100}},
            {"i", QJsonObject{{"x", QJsonArray{0.4, 0.4, 0.4}}, {"y", QJsonArray{1, 1, 1}}}},
            {"o", QJsonObject{{"x", QJsonArray{0.6, 0.6, 0.6}}, {"y", QJsonArray{0, 0, 0}}}}};
}

// Rotation in degrees, with a single dimension and the same easing as scaleKey(). As lottie() uses
// the same frames for both, turn and size change in step.
QJsonObject rotKey(int t, qreal r) {
    return {{"t", t},
            {"s", QJsonArray{r}},
            {"i", QJsonObject{{"x", QJsonArray{0.4}}, {"y", QJsonArray{1}}}},
            {"o", QJsonObject{{"x", QJsonArray{0.6}}, {"y", QJsonArray{0}}}}};
}

// Puts the whole drawing in one layer so that a single transform moves it all. Position and anchor
// are both (256, 256): the emoji turns and grows about its middle, and at 100 percent without
// rotation each shape lands on its own coordinates. The size goes 55, 115, 94, 100 while the angle
// goes 0, -10, 8, 0, on frames 0, 12, 20 and 30.
QByteArray lottie(const Emoji& e) {
    QJsonArray shapes;
    // Lottie lists the topmost shape first.
    for (auto it = e.shapes.rbegin(); it != e.shapes.rend(); ++it) shapes.append(lottieGroup(*it));
    // A pop and a wobble that settle on the drawing at full size at the rest
    // frame, where the still was taken; the frames after it hold that pose.
    const QJsonObject ks{
        {"o", fixed(100)},
        {"r", QJsonObject{{"a", 1},
                          {"k", QJsonArray{rotKey(0, 0), rotKey(12, -10), rotKey(20, 8),
                                           rotKey(kRestFrame, 0)}}}},
        {"p", fixed(QJsonArray{kCanvas / 2, kCanvas / 2, 0})},
        {"a", fixed(QJsonArray{kCanvas / 2, kCanvas / 2, 0})},
        {"s", QJsonObject{{"a", 1},
                          {"k", QJsonArray{scaleKey(0, 55), scaleKey(12, 115), scaleKey(20, 94),
                                           scaleKey(kRestFrame, 100)}}}}};
    // Layer type 4 is a shape layer. Its in and out points equal those of the composition, so the
    // drawing is visible for the whole run.
    const QJsonObject layer{{"ddd", 0}, {"ind", 1},         {"ty", 4}, {"nm", e.id},
                            {"sr", 1},  {"ks", ks},         {"ao", 0}, {"shapes", shapes},
                            {"ip", 0},  {"op", kLastFrame}, {"st", 0}, {"bm", 0}};
    // With "fr" at 30, frame numbers divide by 30 to give seconds. The marker has duration 0
    // because it names a single frame, not a range.
    const QJsonObject root{
        {"v", "5.7.4"},
        {"fr", 30},
        {"ip", 0},
        {"op", kLastFrame},
        {"w", kCanvas},
        {"h", kCanvas},
        {"nm", e.id},
        {"ddd", 0},
        {"assets", QJsonArray{}},
        {"layers", QJsonArray{layer}},
        {"markers", QJsonArray{QJsonObject{{"tm", kRestFrame}, {"cm", "rest"}, {"dr", 0}}}}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// --- the packs ------------------------------------------------------------------

const QColor kYellow(0xFF, 0xC8, 0x3D), kInk(0x4A, 0x2C, 0x10), kRed(0xE8, 0x3A, 0x4A),
    kWhite(Qt::white), kBlue(0x3A, 0x8D, 0xE8), kPink(0xFF, 0x7E, 0xA8);

// A face: the head, then eyes and mouth chosen by the variant numbers, so that
// every id of the yellow pack looks different.
Emoji face(QString id, QString cp, int eyes, int mouth, QColor extra = QColor()) {
    Emoji e{id, cp, {}, {}};
    auto& s = e.shapes;
    // A darker disc, 10 units wider and 10 lower than the face. Since it is pushed first, only a
    // rim shows: its bottom is at y 472 against 457, while at the top the face covers it.
    s.push_back(ellipse(256, 262, 420, 420, QColor(0xE0, 0xA0, 0x20)));
    s.push_back(ellipse(256, 252, 410, 410, kYellow));
    const qreal ey = 210;
    // -1 is the eye on the left of the picture, at x 171, and 1 the one on the right, at x 341.
    for (int side : {-1, 1}) {
        const qreal ex = 256 + side * 85;
        // The remainder keeps any non-negative number valid: 6 draws the same eyes as 0. The same
        // holds for the mouth below.
        switch (eyes % 6) {
            case 0:
                s.push_back(ellipse(ex, ey, 44, 62, kInk));
                break;
            case 1:
                s.push_back(ellipse(ex, ey, 70, 90, kWhite));
                // The pupil has to follow the white or it would be hidden. It sits 8 units lower,
                // so the eye looks slightly down.
                s.push_back(ellipse(ex, ey + 8, 40, 52, kInk));
                break;
            case 2:
                // The control point lies above the ends, which arches the line upwards like an eye
                // closed in a smile.
                s.push_back(arc({ex - 34, ey + 8}, {ex, ey - 34}, {ex + 34, ey + 8}, kInk, 18));
                break;
            case 3:
                s.push_back(heart(ex, ey, 86, kRed));
                break;
            case 4:
                s.push_back(poly(starPoints(ex, ey, 48, 20, 5), QColor(0xFF, 0x8A, 0x00)));
                break;
            default:
                // The wink: the left eye is a line curving down and the right one stays open. This
                // is the one variant whose two eyes differ.
                if (side < 0)
                    s.push_back(arc({ex - 34, ey + 4}, {ex, ey + 30}, {ex + 34, ey + 4}, kInk, 18));
                else
                    s.push_back(ellipse(ex, ey, 44, 62, kInk));
        }
    }
    switch (mouth % 6) {
        case 0:
            s.push_back(arc({166, 318}, {256, 400}, {346, 318}, kInk, 20));
            break;
        case 1:
            s.push_back(poly({{150, 300}, {362, 300}, {256, 410}}, kInk));
            // Teeth across the top of the open mouth; pushed before the triangle, they would be
            // covered by it.
            s.push_back(rect(256, 310, 180, 24, 8, kWhite));
            break;
        case 2:
            s.push_back(ellipse(256, 340, 120, 90, kInk));
            s.push_back(ellipse(256, 365, 70, 36, kRed));
            break;
        case 3:
            s.push_back(ellipse(256, 340, 52, 60, kInk));
            break;
        case 4:
            s.push_back(arc({196, 340}, {256, 370}, {316, 340}, kInk, 18));
            break;
        default:
            s.push_back(rect(256, 340, 140, 22, 11, kInk));
    }
    // The default colour is invalid and means no cheeks. They come last and so lie over the mouth:
    // the corners of the wide open mouth, at (150, 300) and (362, 300), are exactly the middles of
    // the two cheeks.
    if (extra.isValid()) {
        s.push_back(ellipse(150, 300, 70, 40, extra));
        s.push_back(ellipse(362, 300, 70, 40, extra));
    }
    return e;
}

std::vector<Emoji> yellowHeads() {
    // The first 24 ids are the placeholder fallback list, in that order, so a
    // composer placeholder means the same emoji before and after loading.
    struct F {
        // The cp text is lower-case hex, with underscores between the code points of a sequence,
        // as in 263a_fe0f.
        const char *id, *cp;
        int eyes, mouth;
        bool blush;
    };
    const F faces[] = {
        {"smile", "1f604", 2, 1, false},
        {"smile-with-big-eyes", "1f603", 1, 1, false},
        {"grin", "1f601", 2, 1, true},
        {"grinning", "1f600", 0, 1, false},
        {"laughing", "1f606", 5, 2, false},
        {"grin-sweat", "1f605", 2, 2, false},
        {"joy", "1f602", 2, 2, true},
        {"rofl", "1f923", 5, 1, true},
        {"loudly-crying", "1f62d", 2, 2, false},
        {"wink", "1f609", 5, 0, false},
        {"kissing", "1f617", 0, 3, false},
        {"kissing-smiling-eyes", "1f619", 2, 3, false},
        {"kissing-closed-eyes", "1f61a", 2, 3, true},
        {"kissing-heart", "1f618", 5, 3, true},
        {"heart-face", "1f970", 2, 0, true},
        {"heart-eyes", "1f60d", 3, 1, false},
        {"star-struck", "1f929", 4, 1, false},
        {"partying-face", "1f973", 0, 4, true},
        {"melting", "1fae0", 1, 5, false},
        {"upside-down-face", "1f643", 0, 0, false},
        {"slightly-happy", "1f642", 0, 4, false},
        {"happy-cry", "1f972", 1, 4, false},
        {"holding-back-tears", "1f979", 1, 5, true},
        {"blush", "263a_fe0f", 2, 0, true},
        {"neutral-face", "1f610", 0, 5, false},
        {"thinking-face", "1f914", 1, 3, false},
        {"sleepy-face", "1f62a", 2, 5, false},
        {"cool-face", "1f60e", 1, 0, false},
        {"surprised", "1f62e", 1, 3, false},
        {"scream", "1f631", 1, 2, false},
        {"angry", "1f620", 0, 5, false},
        {"rage", "1f621", 4, 5, false},
        {"yum", "1f60b", 2, 0, false},
        {"relieved", "1f60c", 2, 4, true},
        {"zany-face", "1f92a", 5, 2, false},
        {"shushing-face", "1f92b", 0, 5, true},
        {"hugging-face", "1f917", 2, 0, true},
        {"sweat-smile", "1f605_fe0f", 2, 0, false},
        {"pleading", "1f97a", 1, 4, false},
        {"sunglasses-grin", "1f60e_fe0f", 4, 0, false},
    };
    std::vector<Emoji> out;
    // Keeps the order of the table, which writePack() carries on into the manifest.
    for (const F& f : faces)
        out.push_back(face(f.id, f.cp, f.eyes, f.mouth, f.blush ? kPink : QColor()));
    return out;
}

// The darker heart is 20 units wider and 12 lower, so it shows as an edge under the coloured one.
// The translucent white spot on the left lobe comes last as a highlight.
Emoji heartEmoji(QString id, QString cp, QColor c) {
    Emoji e{id, cp, {}, {}};
    e.shapes.push_back(heart(256, 270, 420, c.darker(125)));
    e.shapes.push_back(heart(256, 258, 400, c));
    e.shapes.push_back(ellipse(180, 170, 60, 40, QColor(255, 255, 255, 150)));
    return e;
}

// A palm over its darker shadow, then the fingers, then the thumb, which is slightly darker so
// that it stands out where it overlaps the palm.
Emoji hand(QString id, QString cp, QColor skin, int fingers) {
    Emoji e{id, cp, {}, {}};
    e.shapes.push_back(rect(256, 320, 240, 240, 60, skin.darker(115)));
    e.shapes.push_back(rect(256, 310, 230, 230, 56, skin));
    // Fingers start at x 180 and are 52 apart. Four of them end at x 359, inside the palm, whose
    // right edge is at 371; a fifth would reach 411 and stick out beside it.
    for (int i = 0; i < fingers; ++i)
        e.shapes.push_back(rect(180 + i * 52, 170, 46, 140, 23, skin));
    e.shapes.push_back(rect(120, 300, 110, 54, 27, skin.darker(105)));
    return e;
}

std::vector<Emoji> heartsHands() {
    std::vector<Emoji> out;
    struct H {
        const char *id, *cp;
        QColor c;
    };
    const H hearts[] = {
        {"red-heart", "2764_fe0f", kRed},
        {"orange-heart", "1f9e1", QColor(0xFF, 0x8C, 0x1A)},
        {"yellow-heart", "1f49b", kYellow},
        {"green-heart", "1f49a", QColor(0x3C, 0xC0, 0x5A)},
        {"blue-heart", "1f499", kBlue},
        {"purple-heart", "1f49c", QColor(0x9B, 0x4D, 0xE0)},
        {"black-heart", "1f5a4", QColor(0x30, 0x30, 0x38)},
        {"white-heart", "1f90d", QColor(0xF4, 0xF4, 0xF8)},
        {"brown-heart", "1f90e", QColor(0x8B, 0x55, 0x2E)},
        {"pink-heart", "1fa77", kPink},
        {"sparkling-heart", "1f496", QColor(0xFF, 0x5C, 0x9A)},
        {"growing-heart", "1f497", QColor(0xF0, 0x4C, 0x7A)},
    };
    for (const H& h : hearts) out.push_back(heartEmoji(h.id, h.cp, h.c));
    // The light and dark hands carry the Unicode skin tone suffixes 1f3fb and 1f3ff in their
    // codepoints; the drawing is the same and only the colour differs.
    const QColor skin(0xFF, 0xCC, 0x4D), light(0xF9, 0xE0, 0xC7), dark(0x8D, 0x5A, 0x3B);
    out.push_back(hand("thumbs-up", "1f44d", skin, 1));
    out.push_back(hand("thumbs-up-light", "1f44d_1f3fb", light, 1));
    out.push_back(hand("thumbs-up-dark", "1f44d_1f3ff", dark, 1));
    out.push_back(hand("victory-hand", "270c_fe0f", skin, 2));
    out.push_back(hand("raised-hand", "270b", skin, 4));
    out.push_back(hand("clap", "1f44f", skin, 3));
    out.push_back(hand("wave", "1f44b", light, 4));
    out.push_back(hand("ok-hand", "1f44c", skin, 3));
    out.push_back(hand("folded-hands", "1f64f", skin, 2));
    out.push_back(hand("muscle", "1f4aa", dark, 1));
    return out;
}

// The ears value picks pointed (0), round (1) or long ears (any other number). They are pushed
// before the head, which then hides their lower ends.
Emoji animal(QString id, QString cp, QColor fur, int ears) {
    Emoji e{id, cp, {}, {}};
    auto& s = e.shapes;
    if (ears == 0) {
        s.push_back(poly({{110, 230}, {140, 60}, {230, 150}}, fur.darker(110)));
        // The right ear mirrors the left about the middle of the canvas: each x is 512 minus its
        // partner, such as 402 for 110.
        s.push_back(poly({{402, 230}, {372, 60}, {282, 150}}, fur.darker(110)));
    } else if (ears == 1) {
        s.push_back(ellipse(130, 130, 120, 120, fur.darker(110)));
        s.push_back(ellipse(382, 130, 120, 120, fur.darker(110)));
    } else {
        s.push_back(ellipse(170, 110, 80, 200, fur.darker(110)));
        s.push_back(ellipse(342, 110, 80, 200, fur.darker(110)));
    }
    s.push_back(ellipse(256, 290, 380, 340, fur));
    // The muzzle is a lighter tone of the fur, so it follows the colour passed in; eyes and nose
    // go on top in ink.
    s.push_back(ellipse(256, 350, 180, 130, fur.lighter(130)));
    s.push_back(ellipse(190, 260, 40, 56, kInk));
    s.push_back(ellipse(322, 260, 40, 56, kInk));
    s.push_back(ellipse(256, 320, 50, 34, kInk));
    return e;
}

// Six petals 60 degrees apart on a circle of radius 120. Each is 170 wide and neighbours' middles
// are 120 apart, so they overlap into a ring without gaps. The centre comes last and covers where
// they meet.
Emoji flower(QString id, QString cp, QColor petal, QColor centre) {
    Emoji e{id, cp, {}, {}};
    for (int i = 0; i < 6; ++i) {
        const qreal a = M_PI * i / 3;
        e.shapes.push_back(
            ellipse(256 + 120 * std::cos(a), 256 + 120 * std::sin(a), 170, 170, petal));
    }
    e.shapes.push_back(ellipse(256, 256, 150, 150, centre));
    return e;
}

std::vector<Emoji> animalsNature() {
    std::vector<Emoji> out;
    out.push_back(animal("cat-face", "1f431", QColor(0xF2, 0xA2, 0x4C), 0));
    out.push_back(animal("dog-face", "1f436", QColor(0xC8, 0x8B, 0x5A), 2));
    out.push_back(animal("fox", "1f98a", QColor(0xF0, 0x72, 0x22), 0));
    out.push_back(animal("bear", "1f43b", QColor(0x8B, 0x5A, 0x3B), 1));
    out.push_back(animal("panda", "1f43c", QColor(0xF0, 0xF0, 0xF0), 1));
    out.push_back(animal("mouse-face", "1f42d", QColor(0xB0, 0xB0, 0xB8), 1));
    out.push_back(animal("rabbit-face", "1f430", QColor(0xEE, 0xE4, 0xDA), 2));
    out.push_back(animal("tiger-face", "1f42f", QColor(0xFF, 0xA5, 0x1F), 0));
    out.push_back(animal("koala", "1f428", QColor(0x9A, 0x9A, 0xA8), 1));
    out.push_back(animal("hamster", "1f439", QColor(0xF5, 0xC0, 0x8A), 1));
    out.push_back(flower("blossom", "1f33c", QColor(0xFF, 0xF0, 0x7A), QColor(0xFF, 0xA5, 0x00)));
    out.push_back(
        flower("cherry-blossom", "1f338", QColor(0xFF, 0xB7, 0xD0), QColor(0xF0, 0x6A, 0x9A)));
    out.push_back(flower("hibiscus", "1f33a", QColor(0xF0, 0x4A, 0x6A), QColor(0xFF, 0xD0, 0x40)));
    out.push_back(flower("sunflower", "1f33b", QColor(0xFF, 0xC8, 0x20), QColor(0x6A, 0x40, 0x20)));
    Emoji sun{"sun", "2600_fe0f", {}, {}};
    // The notches of the star lie at radius 150, which is also the radius of the disc drawn over
    // it, so only the twelve tips show as rays.
    sun.shapes.push_back(poly(starPoints(256, 256, 240, 150, 12), QColor(0xFF, 0xA5, 0x00)));
    sun.shapes.push_back(ellipse(256, 256, 300, 300, kYellow));
    out.push_back(sun);
    Emoji tree{"evergreen-tree", "1f332", {}, {}};
    // The trunk goes first and runs up to y 390; the crown, whose base is at 420, covers its top
    // so that no gap can show.
    tree.shapes.push_back(rect(256, 440, 60, 100, 10, QColor(0x8B, 0x55, 0x2E)));
    tree.shapes.push_back(poly({{256, 40}, {440, 420}, {72, 420}}, QColor(0x2E, 0x9E, 0x4A)));
    out.push_back(tree);
    return out;
}

// The shaded copy lies 6 units to the right and 10 below, which puts the shadow at the lower
// right, opposite the highlight at the upper left.
Emoji fruit(QString id, QString cp, QColor c, QColor leaf) {
    Emoji e{id, cp, {}, {}};
    e.shapes.push_back(ellipse(256, 290, 380, 360, c.darker(115)));
    e.shapes.push_back(ellipse(250, 280, 370, 350, c));
    e.shapes.push_back(rect(256, 100, 24, 80, 12, QColor(0x6A, 0x40, 0x20)));
    e.shapes.push_back(ellipse(320, 100, 110, 56, leaf));
    e.shapes.push_back(ellipse(170, 200, 70, 50, QColor(255, 255, 255, 120)));
    return e;
}

Emoji drink(QString id, QString cp, QColor cup, QColor liquid) {
    Emoji e{id, cp, {}, {}};
    e.shapes.push_back(rect(256, 290, 300, 340, 40, cup));
    // The liquid is a band from y 140 to 200, inside the cup, whose top edge is at 120, so a rim
    // of the cup stays visible around it.
    e.shapes.push_back(rect(256, 170, 260, 60, 20, liquid));
    // The handle starts and ends at x 406, the right edge of the cup, and has the cup's colour, so
    // its round caps merge into the side.
    e.shapes.push_back(arc({406, 220}, {500, 290}, {406, 360}, cup, 34));
    return e;
}

std::vector<Emoji> foodDrink() {
    return {
        fruit("red-apple", "1f34e", kRed, QColor(0x3C, 0xC0, 0x5A)),
        fruit("green-apple", "1f34f", QColor(0x8C, 0xD0, 0x40), QColor(0x2E, 0x9E, 0x4A)),
        fruit("tangerine", "1f34a", QColor(0xFF, 0x8C, 0x1A), QColor(0x2E, 0x9E, 0x4A)),
        fruit("lemon", "1f34b", kYellow, QColor(0x2E, 0x9E, 0x4A)),
        fruit("peach", "1f351", QColor(0xFF, 0xA0, 0x7A), QColor(0x3C, 0xC0, 0x5A)),
        fruit("cherries", "1f352", QColor(0xC0, 0x10, 0x30), QColor(0x3C, 0xC0, 0x5A)),
        fruit("tomato", "1f345", QColor(0xF0, 0x40, 0x30), QColor(0x2E, 0x9E, 0x4A)),
        fruit("grapes", "1f347", QColor(0x80, 0x40, 0xB0), QColor(0x3C, 0xC0, 0x5A)),
        drink("hot-beverage", "2615", QColor(0xF4, 0xF4, 0xF8), QColor(0x6A, 0x40, 0x20)),
        drink("beer-mug", "1f37a", QColor(0xFF, 0xB8, 0x20), QColor(0xFF, 0xFF, 0xF0)),
        drink("teacup", "1f375", QColor(0xB0, 0xE0, 0xC0), QColor(0x8C, 0xA0, 0x40)),
        drink("cup-with-straw", "1f964", QColor(0xE8, 0x3A, 0x4A), QColor(0xF4, 0xF4, 0xF8)),
    };
}

std::vector<Emoji> celebrations() {
    std::vector<Emoji> out;
    const QColor gold(0xFF, 0xC0, 0x20);
    Emoji star{"glowing-star", "1f31f", {}, {}};
    star.shapes.push_back(poly(starPoints(256, 266, 240, 100, 5), gold.darker(115)));
    star.shapes.push_back(poly(starPoints(256, 256, 230, 95, 5), gold));
    out.push_back(star);
    auto balloon = [](QString id, QString cp, QColor c) {
        Emoji e{id, cp, {}, {}};
        // The string starts at y 380, just above the bottom of the balloon at 385. The balloon is
        // pushed later and hides that end.
        e.shapes.push_back(arc({256, 380}, {300, 440}, {240, 500}, QColor(0x60, 0x60, 0x70), 8));
        e.shapes.push_back(poly({{236, 390}, {276, 390}, {256, 360}}, c));
        e.shapes.push_back(ellipse(256, 210, 300, 350, c));
        e.shapes.push_back(ellipse(200, 140, 60, 90, QColor(255, 255, 255, 130)));
        return e;
    };
    out.push_back(balloon("balloon", "1f388", kRed));
    out.push_back(balloon("blue-balloon", "1f388_fe0e", kBlue));
    auto gift = [](QString id, QString cp, QColor box, QColor ribbon) {
        Emoji e{id, cp, {}, {}};
        e.shapes.push_back(rect(256, 310, 360, 300, 24, box));
        e.shapes.push_back(rect(256, 170, 400, 90, 20, box.darker(110)));
        // The ribbon runs from y 120 to 460, over both the lid and the box, so it must follow
        // them. The two bows then sit on top of the lid.
        e.shapes.push_back(rect(256, 290, 60, 340, 8, ribbon));
        e.shapes.push_back(ellipse(206, 100, 110, 70, ribbon));
        e.shapes.push_back(ellipse(306, 100, 110, 70, ribbon));
        return e;
    };
    out.push_back(gift("wrapped-gift", "1f381", QColor(0x3A, 0x8D, 0xE8), kYellow));
    out.push_back(gift("red-gift", "1f6cd", kRed, QColor(0xF4, 0xF4, 0xF8)));
    Emoji cake{"birthday-cake", "1f382", {}, {}};
    cake.shapes.push_back(rect(256, 360, 380, 200, 30, QColor(0xF5, 0xD0, 0xA0)));
    cake.shapes.push_back(rect(256, 280, 380, 60, 30, kPink));
    // Three candles at x 166, 256 and 346, even about the middle of the cake, each followed by its
    // flame.
    for (int i = 0; i < 3; ++i) {
        cake.shapes.push_back(rect(166 + i * 90, 190, 30, 110, 10, kBlue));
        cake.shapes.push_back(ellipse(166 + i * 90, 120, 30, 50, QColor(0xFF, 0x8A, 0x00)));
    }
    out.push_back(cake);
    Emoji party{"party-popper", "1f389", {}, {}};
    party.shapes.push_back(poly({{80, 450}, {200, 150}, {370, 320}}, gold));
    // Six confetti dots step right from x 260 to 435. Their heights repeat 120, 140, 160, and the
    // hue moves 60 degrees at a time, from 0 to 300, for six distinct colours.
    for (int i = 0; i < 6; ++i)
        party.shapes.push_back(
            ellipse(260 + 35 * i, 120 + 20 * (i % 3), 40, 40, QColor::fromHsv(i * 60, 200, 240)));
    out.push_back(party);
    Emoji fw{"fireworks", "1f386", {}, {}};
    // Two bursts of 12 and 8 rays share one middle. The larger is drawn first, or it would cover
    // much of the smaller.
    fw.shapes.push_back(poly(starPoints(256, 256, 240, 40, 12), QColor(0x9B, 0x4D, 0xE0)));
    fw.shapes.push_back(poly(starPoints(256, 256, 160, 30, 8), kPink));
    fw.shapes.push_back(ellipse(256, 256, 80, 80, kYellow));
    out.push_back(fw);
    Emoji sparkles{"sparkles", "2728", {}, {}};
    sparkles.shapes.push_back(poly(starPoints(230, 290, 200, 50, 4), gold));
    sparkles.shapes.push_back(poly(starPoints(390, 130, 90, 24, 4), gold.lighter(115)));
    out.push_back(sparkles);
    Emoji trophy{"trophy", "1f3c6", {}, {}};
    trophy.shapes.push_back(rect(256, 440, 220, 60, 12, QColor(0x8B, 0x55, 0x2E)));
    // The stem spans y 320 to 420, so the plinth below and the cup above both overlap it and the
    // trophy reads as one piece.
    trophy.shapes.push_back(rect(256, 370, 50, 100, 8, gold.darker(110)));
    trophy.shapes.push_back(ellipse(256, 200, 300, 320, gold));
    trophy.shapes.push_back(arc({120, 140}, {40, 220}, {140, 290}, gold, 30));
    trophy.shapes.push_back(arc({392, 140}, {472, 220}, {372, 290}, gold, 30));
    out.push_back(trophy);
    return out;
}

// Stripes run top to bottom, or left to right when vertical is set, in the order given. They share
// an area of 420 by 280 evenly, and the backing of 440 by 300 leaves a dark frame of 10 units
// around them.
Emoji flag(QString id, QString cp, std::vector<QColor> stripes, bool vertical) {
    Emoji e{id, cp, {}, {}};
    e.shapes.push_back(rect(256, 256, 440, 300, 24, QColor(0x40, 0x40, 0x48)));
    const int n = int(stripes.size());
    for (int i = 0; i < n; ++i) {
        if (vertical) {
            // Floating-point division, so that the stripes fill the width for any count. Three
            // stripes are 140 wide with middles at x 116, 256 and 396.
            const qreal w = 420.0 / n;
            e.shapes.push_back(rect(46 + w * i + w / 2, 256, w, 280, 0, stripes[i]));
        } else {
            // The same downwards from y 116: two stripes are 140 high with middles at y 186 and
            // 326.
            const qreal h = 280.0 / n;
            e.shapes.push_back(rect(256, 116 + h * i + h / 2, 420, h, 0, stripes[i]));
        }
    }
    // A soft fold across the cloth and a pole knob, so the flag reads as cloth.
    e.shapes.push_back(ellipse(180, 200, 260, 160, QColor(255, 255, 255, 60)));
    e.shapes.push_back(ellipse(360, 330, 220, 140, QColor(0, 0, 0, 40)));
    // The pole comes after the cloth and covers its left edge, which begins at x 36, the middle of
    // the pole.
    e.shapes.push_back(rect(36, 300, 24, 400, 12, QColor(0x70, 0x70, 0x78)));
    e.shapes.push_back(ellipse(36, 96, 44, 44, QColor(0xFF, 0xC0, 0x20)));
    return e;
}

std::vector<Emoji> flags() {
    // Shades for flags, apart from the palette the other packs use. Flags that need another tone
    // of the same colour pass it in place.
    const QColor red(0xCE, 0x11, 0x26), green(0x00, 0x8C, 0x45), black(0x20, 0x20, 0x20),
        gold(0xFF, 0xCE, 0x00), blue(0x00, 0x55, 0xA4), white(0xF8, 0xF8, 0xF8);
    return {
        flag("flag-hungary", "1f1ed_1f1fa", {red, white, QColor(0x43, 0x6F, 0x4D)}, false),
        flag("flag-germany", "1f1e9_1f1ea", {black, red, gold}, false),
        flag("flag-austria", "1f1e6_1f1f9", {red, white, red}, false),
        flag("flag-france", "1f1eb_1f1f7", {blue, white, red}, true),
        flag("flag-italy", "1f1ee_1f1f9", {green, white, red}, true),
        flag("flag-netherlands", "1f1f3_1f1f1", {red, white, QColor(0x21, 0x46, 0x8B)}, false),
        flag("flag-ireland", "1f1ee_1f1ea",
             {QColor(0x16, 0x9B, 0x62), white, QColor(0xFF, 0x88, 0x3E)}, true),
        flag("flag-belgium", "1f1e7_1f1ea", {black, gold, red}, true),
        flag("flag-romania", "1f1f7_1f1f4", {QColor(0x00, 0x2B, 0x7F), gold, red}, true),
        flag("flag-bulgaria", "1f1e7_1f1ec", {white, green, red}, false),
        flag("flag-estonia", "1f1ea_1f1ea", {QColor(0x00, 0x72, 0xCE), black, white}, false),
        flag("flag-lithuania", "1f1f1_1f1f9", {gold, QColor(0x00, 0x6A, 0x44), red}, false),
        flag("flag-ukraine", "1f1fa_1f1e6", {QColor(0x00, 0x57, 0xB7), gold}, false),
        flag("flag-poland", "1f1f5_1f1f1", {white, QColor(0xDC, 0x14, 0x3C)}, false),
        flag("chequered-flag", "1f3c1", {black, white, black, white, black, white}, true),
        flag("rainbow-flag", "1f3f3_fe0f_200d_1f308",
             {red, QColor(0xFF, 0x8C, 0x00), gold, green, blue, QColor(0x73, 0x29, 0x82)}, false),
    };
}

// Turns "flag-hungary" into "Flag Hungary". Skipping empty parts matters for p[0]: a doubled
// hyphen would otherwise give an empty string without a first character. An empty id gives an
// empty label.
QString labelOf(const QString& id) {
    QStringList parts = id.split('-', Qt::SkipEmptyParts);
    for (QString& p : parts) p[0] = p[0].toUpper();
    return parts.join(' ');
}

// Replaces the whole file and is true only if every byte was accepted; a short or failed write
// counts as a failure.
bool writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Writes an animation and a still for each emoji, then the manifest in the same order. A failure
// is remembered but does not stop the loop, so one run reports all the stills that are too small.
bool writePack(const QDir& root, const QString& folder, const QString& name,
               const std::vector<Emoji>& emojis) {
    QDir dir(root.filePath(folder));
    // Also creates the pack folder itself on the way. It has to come first, because opening a file
    // for writing does not create missing folders.
    dir.mkpath(QStringLiteral("stills"));
    QJsonArray entries;
    bool ok = true;
    for (const Emoji& e : emojis) {
        // The call stands left of && so that it runs even after an earlier failure; with ok first,
        // the remaining files would be skipped.
        ok = writeFile(dir.filePath(e.id + ".json"), lottie(e)) && ok;
        const QString stillPath = dir.filePath("stills/" + e.id + ".png");
        ok = still(e).save(stillPath) && ok;
        // Fewer than 2000 bytes fails the run. A still that could not be saved has size 0 and is
        // reported here too.
        if (QFileInfo(stillPath).size() < 2000)
            std::fprintf(stderr, "still too small to be accepted: %s\n", qPrintable(stillPath)),
                ok = false;
        // The file name is relative to the pack folder. The still is not listed; its path follows
        // from the id, as stills/<id>.png.
        entries.append(QJsonObject{{"id", e.id},
                                   {"codepoint", e.codepoint},
                                   {"file", e.id + ".json"},
                                   {"label", e.label.isEmpty() ? labelOf(e.id) : e.label}});
    }
    const QJsonObject manifest{{"packId", folder}, {"name", name}, {"emojis", entries}};
    // The manifest is written even if an emoji failed, but the result stays false.
    return writeFile(dir.filePath("manifest.json"), QJsonDocument(manifest).toJson()) && ok;
}

// A pack that the catalog never loads: its stills each fail one of the checks
// that a usable still must pass, while its animations are ordinary.
bool writeUnusablePack(const QDir& root) {
    const QString folder = QStringLiteral("test_unusable");
    std::vector<Emoji> emojis{face("tiny-still", "", 0, 0), face("narrow-still", "", 1, 1),
                              face("sparse-still", "", 2, 2), face("top-band-still", "", 3, 3),
                              face("not-png-still", "", 4, 4)};
    // Must run before the replacements below: it creates the folders, the animations, the manifest
    // and ordinary stills, which are then overwritten one by one under the same names.
    bool ok = writePack(root, folder, QStringLiteral("Unusable stills"), emojis);
    QDir stills(root.filePath(folder + "/stills"));
    // A fixed seed, so that running the tool again does not bring in new random data each time.
    QRandomGenerator rng(18);
    // Faint noise (alpha at most 12, counted as transparent) keeps the files
    // above the size below which a still is refused without decoding.
    auto noisy = [&](int w, int h) {
        // The image needs no initial fill, since the loops set each pixel.
        QImage img(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(
                    x, y,
                    qRgba(rng.bounded(256), rng.bounded(256), rng.bounded(256), rng.bounded(13)));
        return img;
    };
    {
        // Flat colour without noise, 16 pixels a side.
        QImage tiny(16, 16, QImage::Format_ARGB32);
        tiny.fill(kYellow);
        ok = tiny.save(stills.filePath("tiny-still.png")) && ok;
    }
    {
        QImage narrow = noisy(31, 256);
        // The painter is a temporary that ends with this statement, so painting is finished before
        // the image is saved.
        QPainter(&narrow).fillRect(0, 0, 31, 256, kYellow);
        ok = narrow.save(stills.filePath("narrow-still.png")) && ok;
    }
    {
        QImage sparse = noisy(256, 256);
        // 100 by 70 out of 65536 pixels is about 11 percent of the picture.
        QPainter(&sparse).fillRect(78, 78, 100, 70, kYellow);  // 7000 opaque pixels
        ok = sparse.save(stills.filePath("sparse-still.png")) && ok;
    }
    {
        QImage band = noisy(256, 256);
        // Covers rows 0 to 119 and columns 20 to 235; the rows below hold nothing but the noise.
        QPainter(&band).fillRect(20, 0, 216, 120, kYellow);  // starts at the top, too short
        ok = band.save(stills.filePath("top-band-still.png")) && ok;
    }
    {
        // 4000 random bytes: well above the 2000 that writePack() asks for, so size alone does not
        // give the file away.
        QByteArray junk(4000, '\0');
        for (char& c : junk) c = char(rng.bounded(256));
        ok = writeFile(stills.filePath("not-png-still.png"), junk) && ok;
    }
    return ok;
}
}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // The first argument is the folder for the packs; without it they go into the current one.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    out.mkpath(QStringLiteral("."));
    bool ok = writePack(out, "yellow_heads", "Yellow heads", yellowHeads());
    // As in writePack(), the call comes before ok, so each pack is written whatever happened to
    // the ones before it.
    ok = writePack(out, "smileys_extra", "Hearts & hands", heartsHands()) && ok;
    ok = writePack(out, "animals_nature", "Animals & nature", animalsNature()) && ok;
    ok = writePack(out, "food_drink", "Food & drink", foodDrink()) && ok;
    ok = writePack(out, "celebrations", "Celebrations", celebrations()) && ok;
    ok = writePack(out, "flags", "Flags", flags()) && ok;
    ok = writeUnusablePack(out) && ok;
    // The exit code is 1 if any file could not be written or a drawn still was too small, so a
    // calling script can stop there.
    return ok ? 0 : 1;
}
