/*
 * Draws the shape layers of a Lottie animation with QPainter. Parsing turns the JSON into layers
 * of nested groups whose changing values are lists of timed keys, and nothing is evaluated for a
 * frame until painting. paint() then walks layers and groups from last to first, asks each
 * property for its value at the frame, and lets transforms and opacities build up on the painter.
 * Parsed scenes are kept per asset path and shared as const objects, so painting changes nothing
 * in them.
 */
#include "core/emoji/emoji_lottie_scene.h"

#include "core/emoji/emoji_catalog.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

using Scene = EmojiLottieScene;

// Lottie writes a value either as a bare number or as an array, and both become a list here.
// Anything else gives an empty list, which callers take as the sign to use their fallback.
QList<double> numbers(const QJsonValue& v) {
    QList<double> out;
    if (v.isDouble()) {
        out << v.toDouble();
    } else if (v.isArray()) {
        for (const QJsonValue& x : v.toArray()) out << x.toDouble();
    }
    return out;
}

double first(const QJsonValue& v, double fallback) {
    const QList<double> n = numbers(v);
    return n.isEmpty() ? fallback : n.first();
}

Scene::Property property(const QJsonValue& json, const QList<double>& fallback) {
    Scene::Property p;
    const QJsonObject o = json.toObject();
    const QJsonValue k = o.value(QStringLiteral("k"));
    // The flag alone is not enough: the first element must also be a key object, otherwise "k" is
    // read as a plain constant.
    const bool animated = o.value(QStringLiteral("a")).toInt() == 1 && k.isArray() &&
                          !k.toArray().isEmpty() && k.toArray().first().isObject();
    if (!animated) {
        const QList<double> value = numbers(k);
        // A constant is stored as a single key, which Property::at returns for every frame, so
        // painting needs no separate case for it.
        p.keys.append({0, value.isEmpty() ? fallback : value});
        return p;
    }
    for (const QJsonValue& kv : k.toArray()) {
        const QJsonObject key = kv.toObject();
        Scene::Key out;
        out.t = key.value(QStringLiteral("t")).toDouble();
        out.value = numbers(key.value(QStringLiteral("s")));
        // A key without "s" repeats the value of the key before it, so the span between the two
        // stays flat; a first key without one takes the fallback.
        if (out.value.isEmpty() && !p.keys.isEmpty()) out.value = p.keys.last().value;
        if (out.value.isEmpty()) out.value = fallback;
        const QJsonObject easeOut = key.value(QStringLiteral("o")).toObject();
        const QJsonObject easeIn = key.value(QStringLiteral("i")).toObject();
        // The defaults (0,0) and (1,1) make ease() return its input, which is linear motion. Where
        // handles are given per component, the first one serves for all components.
        out.outX = first(easeOut.value(QStringLiteral("x")), 0);
        out.outY = first(easeOut.value(QStringLiteral("y")), 0);
        out.inX = first(easeIn.value(QStringLiteral("x")), 1);
        out.inY = first(easeIn.value(QStringLiteral("y")), 1);
        out.hold = key.value(QStringLiteral("h")).toInt() == 1;
        p.keys.append(out);
    }
    return p;
}

// y of the cubic bezier (0,0) (x1,y1) (x2,y2) (1,1) at x.
double ease(double x, double x1, double y1, double x2, double y2) {
    auto bezier = [](double t, double a, double b) {
        const double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    // The curve gives x and y in terms of t, so t is first found by halving the interval 40 times.
    // This needs x to grow with t, which holds for handle x values from 0 to 1. With handles (1,0)
    // and (1,1), x = 0.875 is met at t = 0.5, where y is 0.5.
    double lo = 0, hi = 1, t = x;
    for (int i = 0; i < 40; ++i) {
        t = (lo + hi) / 2;
        if (bezier(t, x1, x2) < x)
            lo = t;
        else
            hi = t;
    }
    return bezier(t, y1, y2);
}

QPainterPath bezierPath(const QJsonObject& ks) {
    const QJsonObject k = ks.value(QStringLiteral("k")).toObject();
    const QJsonArray v = k.value(QStringLiteral("v")).toArray();
    const QJsonArray in = k.value(QStringLiteral("i")).toArray();
    const QJsonArray out = k.value(QStringLiteral("o")).toArray();
    QPainterPath path;
    // Each vertex needs both of its tangents, so lists of unequal length give an empty path that
    // draws nothing.
    if (v.isEmpty() || in.size() != v.size() || out.size() != v.size()) return path;
    auto pt = [](const QJsonValue& p) {
        const QJsonArray a = p.toArray();
        return QPointF(a.at(0).toDouble(), a.at(1).toDouble());
    };
    path.moveTo(pt(v.at(0)));
    const qsizetype n = v.size();
    const bool closed = k.value(QStringLiteral("c")).toBool();
    // A closed shape has one segment more, and the modulo leads it back to the start: three
    // vertices give 0-1, 1-2 and 2-0, an open one stops after 1-2. Tangents are offsets from their
    // vertex, hence the additions.
    for (qsizetype i = 1; i <= (closed ? n : n - 1); ++i) {
        const qsizetype from = i - 1, to = i % n;
        path.cubicTo(pt(v.at(from)) + pt(out.at(from)), pt(v.at(to)) + pt(in.at(to)), pt(v.at(to)));
    }
    if (closed) path.closeSubpath();
    return path;
}

Scene::Transform transform(const QJsonObject& o) {
    Scene::Transform t;
    // paintGroup skips the transform step for a group without a "tr" item. Scale and opacity are
    // percentages, so their fallbacks of 100 mean unchanged.
    t.present = !o.isEmpty();
    t.anchor = property(o.value(QStringLiteral("a")), {0, 0});
    t.position = property(o.value(QStringLiteral("p")), {0, 0});
    t.rotation = property(o.value(QStringLiteral("r")), {0});
    t.scale = property(o.value(QStringLiteral("s")), {100, 100});
    t.opacity = property(o.value(QStringLiteral("o")), {100});
    return t;
}

// Shapes and paints go into separate lists, so each paint covers all shapes of its group wherever
// it stood among the items. Item types not handled below are ignored.
Scene::Group group(const QJsonArray& items) {
    Scene::Group g;
    for (const QJsonValue& v : items) {
        const QJsonObject item = v.toObject();
        const QString ty = item.value(QStringLiteral("ty")).toString();
        if (ty == QLatin1String("el") || ty == QLatin1String("rc")) {
            Scene::Shape s;
            s.kind =
                ty == QLatin1String("el") ? Scene::Shape::Kind::Ellipse : Scene::Shape::Kind::Rect;
            s.position = property(item.value(QStringLiteral("p")), {0, 0});
            s.size = property(item.value(QStringLiteral("s")), {0, 0});
            s.roundness = property(item.value(QStringLiteral("r")), {0});
            g.shapes.append(s);
        } else if (ty == QLatin1String("sh")) {
            Scene::Shape s;
            // The kind is not set here, so Shape has to default to Kind::Path for paintGroup to
            // pick this path up.
            s.path = bezierPath(item.value(QStringLiteral("ks")).toObject());
            g.shapes.append(s);
        } else if (ty == QLatin1String("fl") || ty == QLatin1String("st")) {
            Scene::Paint p;
            p.stroke = ty == QLatin1String("st");
            p.color = property(item.value(QStringLiteral("c")), {0, 0, 0, 1});
            p.opacity = property(item.value(QStringLiteral("o")), {100});
            p.width = property(item.value(QStringLiteral("w")), {1});
            p.cap = item.value(QStringLiteral("lc")).toInt(2);
            p.join = item.value(QStringLiteral("lj")).toInt(2);
            g.paints.append(p);
        } else if (ty == QLatin1String("tr")) {
            g.transform = transform(item);
        } else if (ty == QLatin1String("gr")) {
            g.groups.append(group(item.value(QStringLiteral("it")).toArray()));
        }
    }
    return g;
}

QColor colorOf(const QList<double>& c, double opacity) {
    QColor color = QColor::fromRgbF(float(c.value(0)), float(c.value(1)), float(c.value(2)),
                                    float(c.value(3, 1.0)));
    // Opacity is a percentage on top of the colour's own alpha: alpha 0.5 at opacity 50 gives
    // 0.25. The clamp keeps eased values that overshoot within the valid range.
    color.setAlphaF(float(std::clamp(color.alphaF() * opacity / 100.0, 0.0, 1.0)));
    return color;
}

void paintGroup(QPainter& painter, const Scene::Group& g, double frame) {
    // Transform and opacity set below also apply to the nested groups, and the matching restore
    // keeps them from leaking into the siblings painted next.
    painter.save();
    if (g.transform.present) {
        painter.setTransform(g.transform.at(frame), true);
        painter.setOpacity(painter.opacity() * g.transform.opacity.scalar(frame, 100) / 100.0);
    }
    // Later groups lie below earlier ones.
    for (auto it = g.groups.crbegin(); it != g.groups.crend(); ++it)
        paintGroup(painter, *it, frame);
    // All shapes of the group share one path, so under QPainterPath's default odd-even fill a
    // shape inside another cuts a hole. Being filled after the nested groups, they lie above them.
    QPainterPath path;
    for (const Scene::Shape& s : g.shapes) {
        switch (s.kind) {
            case Scene::Shape::Kind::Path:
                path.addPath(s.path);
                break;
            case Scene::Shape::Kind::Ellipse:
            case Scene::Shape::Kind::Rect: {
                const QList<double> p = s.position.at(frame);
                const QList<double> size = s.size.at(frame);
                // The position is the centre, not the corner: position (50,50) with size (20,10)
                // gives a box starting at (40,45).
                const QRectF box(p.value(0) - size.value(0) / 2, p.value(1) - size.value(1) / 2,
                                 size.value(0), size.value(1));
                if (s.kind == Scene::Shape::Kind::Ellipse) {
                    path.addEllipse(box);
                } else {
                    const double r = s.roundness.scalar(frame);
                    path.addRoundedRect(box, r, r);
                }
                break;
            }
        }
    }
    for (const Scene::Paint& p : g.paints) {
        const QColor color = colorOf(p.color.at(frame), p.opacity.scalar(frame, 100));
        if (!p.stroke) {
            painter.fillPath(path, color);
            continue;
        }
        const Qt::PenCapStyle cap =
            p.cap == 1 ? Qt::FlatCap : (p.cap == 3 ? Qt::SquareCap : Qt::RoundCap);
        const Qt::PenJoinStyle join =
            p.join == 1 ? Qt::MiterJoin : (p.join == 3 ? Qt::BevelJoin : Qt::RoundJoin);
        painter.strokePath(path, QPen(color, p.width.scalar(frame, 1), Qt::SolidLine, cap, join));
    }
    painter.restore();
}

}  // namespace

QList<double> EmojiLottieScene::Property::at(double frame) const {
    if (keys.isEmpty()) return {};
    if (keys.size() == 1 || frame <= keys.first().t) return keys.first().value;
    if (frame >= keys.last().t) return keys.last().value;
    for (qsizetype i = 0; i + 1 < keys.size(); ++i) {
        const Key& a = keys.at(i);
        const Key& b = keys.at(i + 1);
        // Skips spans that end at or before the frame, so a frame exactly on a key belongs to the
        // span that key starts.
        if (frame >= b.t) continue;
        // A hold key keeps its value until the next key takes over. The time check keeps the
        // divisor below positive.
        if (a.hold || b.t <= a.t) return a.value;
        const double x = (frame - a.t) / (b.t - a.t);
        const double y = ease(x, a.outX, a.outY, a.inX, a.inY);
        QList<double> out;
        // With linear easing, keys 0 at frame 10 and 100 at frame 20 give 50 at frame 15. A
        // component the next key lacks keeps its current value.
        for (qsizetype d = 0; d < a.value.size(); ++d)
            out << a.value.at(d) + (b.value.value(d, a.value.at(d)) - a.value.at(d)) * y;
        return out;
    }
    return keys.last().value;
}

double EmojiLottieScene::Property::scalar(double frame, double fallback) const {
    const QList<double> v = at(frame);
    return v.isEmpty() ? fallback : v.first();
}

QTransform EmojiLottieScene::Transform::at(double frame) const {
    const QList<double> a = anchor.at(frame);
    const QList<double> p = position.at(frame);
    const QList<double> s = scale.at(frame);
    QTransform t;
    // Qt applies the last call to a point first, so the anchor moves to the origin, then come
    // scale, rotation and position. With anchor (50,50), scale 200, no rotation and position
    // (100,100), the point (60,50) lands on (120,100).
    t.translate(p.value(0), p.value(1));
    t.rotate(rotation.scalar(frame));
    t.scale(s.value(0, 100) / 100.0, s.value(1, 100) / 100.0);
    t.translate(-a.value(0), -a.value(1));
    return t;
}

std::shared_ptr<const EmojiLottieScene> EmojiLottieScene::fromJson(const QByteArray& json) {
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject()) return nullptr;
    const QJsonObject o = doc.object();
    auto scene = std::make_shared<EmojiLottieScene>();
    scene->m_width = o.value(QStringLiteral("w")).toDouble();
    scene->m_height = o.value(QStringLiteral("h")).toDouble();
    // paint() divides by both sizes, so a scene without a positive width and height is refused.
    if (scene->m_width <= 0 || scene->m_height <= 0) return nullptr;
    scene->m_firstFrame = o.value(QStringLiteral("ip")).toDouble();
    // "op" is the first frame past the end, so 0 to 60 ends on 59. The max keeps the bounds in
    // order for the clamp in paint().
    scene->m_lastFrame =
        std::max(scene->m_firstFrame, o.value(QStringLiteral("op")).toDouble() - 1);
    for (const QJsonValue& v : o.value(QStringLiteral("layers")).toArray()) {
        const QJsonObject layer = v.toObject();
        if (layer.value(QStringLiteral("ty")).toInt(-1) != 4) continue;
        Layer l;
        l.inFrame = layer.value(QStringLiteral("ip")).toDouble();
        l.outFrame = layer.value(QStringLiteral("op")).toDouble(1e9);
        l.transform = transform(layer.value(QStringLiteral("ks")).toObject());
        const Group g = group(layer.value(QStringLiteral("shapes")).toArray());
        // Only the groups are taken over, so what a layer draws has to sit inside a "gr" item.
        l.groups = g.groups;
        scene->m_layers.append(l);
    }
    return scene;
}

std::shared_ptr<const EmojiLottieScene> EmojiLottieScene::forAsset(const QString& assetPath) {
    static QHash<QString, std::shared_ptr<const EmojiLottieScene>> scenes;
    if (auto it = scenes.constFind(assetPath); it != scenes.constEnd()) return *it;
    QFile f(EmojiCatalog::assetFilePath(assetPath));
    std::shared_ptr<const EmojiLottieScene> scene;
    if (f.open(QIODevice::ReadOnly)) scene = fromJson(f.readAll());
    // A null scene is stored as well, so a failed asset is not read again.
    scenes.insert(assetPath, scene);
    return scene;
}

void EmojiLottieScene::paint(QPainter& painter, double frame, const QRectF& target) const {
    frame = std::clamp(frame, m_firstFrame, m_lastFrame);
    // One factor for both axes keeps the proportions: a 200 by 100 scene in a 100 by 100 target is
    // scaled by 0.5 and centred with 25 free above and below.
    const double k = std::min(target.width() / m_width, target.height() / m_height);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(target.center().x() - m_width * k / 2,
                      target.center().y() - m_height * k / 2);
    painter.scale(k, k);
    // The first layer in the file is the topmost, so it has to be painted last.
    for (auto it = m_layers.crbegin(); it != m_layers.crend(); ++it) {
        // The out frame is exclusive, so where one layer ends on the frame another begins, only
        // the new one is drawn.
        if (frame < it->inFrame || frame >= it->outFrame) continue;
        painter.save();
        painter.setTransform(it->transform.at(frame), true);
        painter.setOpacity(painter.opacity() * it->transform.opacity.scalar(frame, 100) / 100.0);
        for (auto g = it->groups.crbegin(); g != it->groups.crend(); ++g)
            paintGroup(painter, *g, frame);
        painter.restore();
    }
    painter.restore();
}
