#pragma once
// A short shower of painted particles over the chat (gold star confetti,
// falling hearts), drawn with QPainter so it works without GL too. Each
// play() emits for three seconds; particles then fall out of view.
#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QRandomGenerator>
#include <QTimer>
#include <QVariantList>

class ParticleBurstItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Shape shape READ shape WRITE setShape NOTIFY shapeChanged)
    Q_PROPERTY(QVariantList colors READ colors WRITE setColors NOTIFY shapeChanged)
    Q_PROPERTY(double emissionFrequency MEMBER m_emissionFrequency NOTIFY shapeChanged)
    Q_PROPERTY(int particlesPerEmission MEMBER m_perEmission NOTIFY shapeChanged)
    Q_PROPERTY(double gravity MEMBER m_gravity NOTIFY shapeChanged)
    Q_PROPERTY(double minSize MEMBER m_minSize NOTIFY shapeChanged)
    Q_PROPERTY(double maxSize MEMBER m_maxSize NOTIFY shapeChanged)
    Q_PROPERTY(int particleCount READ particleCount NOTIFY particlesChanged)
    Q_PROPERTY(bool emitting READ emitting NOTIFY particlesChanged)
    // Steps come from the item's own timer; tests turn it off and step.
    Q_PROPERTY(bool running MEMBER m_running NOTIFY shapeChanged)

public:
    enum Shape { Star, Heart };
    Q_ENUM(Shape)

    static constexpr int kEmitMs = 3000;
    static constexpr int kStepMs = 16;

    explicit ParticleBurstItem(QQuickItem* parent = nullptr);

    Shape shape() const { return m_shape; }
    void setShape(Shape shape);
    QVariantList colors() const;
    // Colours or colour names ("#AARRGGBB").
    void setColors(const QVariantList& colors);
    int particleCount() const { return int(m_particles.size()); }
    bool emitting() const { return m_emitLeftMs > 0; }

    Q_INVOKABLE void play();
    // One simulation step of `ms` milliseconds.
    Q_INVOKABLE void step(int ms = kStepMs);

    void paint(QPainter* painter) override;

    // One particle's outline in a w × h box.
    static QPainterPath heartParticlePath(const QSizeF& size);
    static QPainterPath confettiStarPath(const QSizeF& size);

signals:
    void shapeChanged();
    void particlesChanged();

private:
    struct Particle {
        QPointF pos;
        QPointF velocity;
        QSizeF size;
        QColor color;
        double angle = 0;
        double spin = 0;
    };
    void emitBatch();

    Shape m_shape = Star;
    QList<QColor> m_colors;
    double m_emissionFrequency = 0.6;
    int m_perEmission = 30;
    double m_gravity = 0.03;
    double m_minSize = 4;
    double m_maxSize = 12;
    bool m_running = true;
    int m_emitLeftMs = 0;
    QList<Particle> m_particles;
    QTimer m_timer;
    QRandomGenerator m_random{20261214};
};
