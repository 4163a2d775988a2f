#pragma once
// Draws any frame of an emoji's Lottie animation with QPainter. It reads the
// part of the format the emoji assets use: one or more shape layers (ty 4)
// whose transform (anchor, position, rotation, scale, opacity) may be
// keyframed with cubic easing, holding groups of ellipses, rectangles and
// bezier paths with fills, strokes and a group transform. Anything else in a
// file is skipped, never guessed at.
//
// The platform's Lottie item renders frames on a thread of its own and
// cannot be relied on to show a frame it is told to stop on; drawing here
// gives the views the exact frame, on the UI thread, only when asked.

#include <QByteArray>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;

class EmojiLottieScene {
public:
    // None when the JSON is not a composition of that kind.
    static std::shared_ptr<const EmojiLottieScene> fromJson(const QByteArray& json);
    // Parsed once per "assets/..." path and shared by every view of it.
    static std::shared_ptr<const EmojiLottieScene> forAsset(const QString& assetPath);

    double width() const { return m_width; }
    double height() const { return m_height; }
    // Draws `frame` (fractions allowed) scaled to fit `target`, aspect kept.
    void paint(QPainter& painter, double frame, const QRectF& target) const;

    struct Key {
        double t = 0;
        QList<double> value;
        // Easing of the segment that starts at this key ("o" then "i").
        double outX = 0, outY = 0, inX = 1, inY = 1;
        bool hold = false;
    };
    struct Property {
        QList<Key> keys;  // one key for a fixed value
        QList<double> at(double frame) const;
        double scalar(double frame, double fallback = 0) const;
    };
    struct Transform {
        Property anchor, position, rotation, scale, opacity;
        bool present = false;
        QTransform at(double frame) const;
    };
    struct Paint {
        bool stroke = false;
        Property color, opacity, width;
        int cap = 2, join = 2;
    };
    struct Shape {
        enum class Kind { Ellipse, Rect, Path } kind = Kind::Path;
        Property position, size, roundness;
        QPainterPath path;  // fixed paths only
    };
    struct Group {
        QList<Shape> shapes;
        QList<Paint> paints;
        QList<Group> groups;
        Transform transform;
    };
    struct Layer {
        double inFrame = 0, outFrame = 0;
        Transform transform;
        QList<Group> groups;  // top first, as in the file
    };

private:
    double m_width = 0;
    double m_height = 0;
    double m_firstFrame = 0;
    double m_lastFrame = 0;  // "op" - 1: progress 1.0 shows the last frame drawn
    QList<Layer> m_layers;   // top first, as in the file
};
