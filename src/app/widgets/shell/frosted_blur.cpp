#include "widgets/shell/frosted_blur.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcFrosted, "quillo.frosted")

namespace {
// What lies behind is drawn into a texture several times smaller than the
// surface (`recursive` off, bounded to the surface's area) and shown scaled
// back up with smoothing, in four copies half a texel apart, averaged: a
// soft blur made of the scene graph's own texture drawing, with no shader
// of ours and no effect module. The texel is about as wide as the blur's
// sigma. Rounded corners are not cut: the surfaces that blur are square.
const QByteArray kBlurQml = R"(
import QtQuick
Item {
    id: frost
    required property Item host
    width: frost.host.width
    height: frost.host.height
    clip: true
    readonly property real texel: Math.max(2, 0.75 * frost.host.blur)
    readonly property rect area: {
        const b = frost.host.backdrop;
        const t = frost.host.target;
        if (!b || !t)
            return Qt.rect(0, 0, 0, 0);
        const dependencies = [t.x, t.y, frost.width, frost.height, b.x, b.y];
        const at = t.mapToItem(b, 0, 0);
        return Qt.rect(at.x - frost.texel, at.y - frost.texel,
                       frost.width + 2 * frost.texel, frost.height + 2 * frost.texel);
    }
    ShaderEffectSource {
        id: behind
        visible: false
        sourceItem: frost.host.backdrop
        sourceRect: frost.area
        recursive: false
        live: true
        smooth: true
        textureSize: Qt.size(Math.max(1, Math.ceil(frost.area.width / frost.texel)),
                             Math.max(1, Math.ceil(frost.area.height / frost.texel)))
    }
    Repeater {
        model: [[-0.5, -0.5], [0.5, 0.5], [0.5, -0.5], [-0.5, 0.5]]
        ShaderEffect {
            required property var modelData
            required property int index
            readonly property var source: behind
            x: (modelData[0] - 1) * frost.texel
            y: (modelData[1] - 1) * frost.texel
            width: frost.area.width
            height: frost.area.height
            opacity: 1 / (index + 1)
        }
    }
}
)";
}  // namespace

FrostedBlur::FrostedBlur(QQuickItem* parent) : QQuickItem(parent) {}

void FrostedBlur::setBackdrop(QQuickItem* item) {
    if (m_backdrop == item) return;
    m_backdrop = item;
    emit changed();
}

void FrostedBlur::setTarget(QQuickItem* item) {
    if (m_target == item) return;
    m_target = item;
    emit changed();
}

void FrostedBlur::setBlur(qreal blur) {
    if (qFuzzyCompare(m_blur, blur)) return;
    m_blur = blur;
    emit changed();
}

void FrostedBlur::setBorderRadius(qreal radius) {
    if (qFuzzyCompare(m_radius, radius)) return;
    m_radius = radius;
    emit changed();
}

void FrostedBlur::setActive(bool active) {
    if (m_active == active) return;
    m_active = active;
    if (isComponentComplete()) makeLayer();
    emit changed();
}

void FrostedBlur::componentComplete() {
    QQuickItem::componentComplete();
    makeLayer();
}

void FrostedBlur::makeLayer() {
    if (!m_active) {
        // Out of the scene now, freed once the event loop is back: the
        // render pass may still hold the layer's texture this frame.
        if (m_layer) {
            m_layer->setVisible(false);
            m_layer->setParentItem(nullptr);
            m_layer->deleteLater();
            m_layer = nullptr;
        }
        return;
    }
    if (m_layer) return;
    QQmlEngine* engine = qmlEngine(this);
    if (!engine) return;
    QQmlComponent component(engine);
    component.setData(kBlurQml,
                      QUrl(QStringLiteral("qrc:/qt/qml/Quillo/widgets/shell/FrostedBlur")));
    QObject* made = component.createWithInitialProperties(
        {{QStringLiteral("host"), QVariant::fromValue(static_cast<QQuickItem*>(this))}},
        qmlContext(this));
    auto* layer = qobject_cast<QQuickItem*>(made);
    if (!layer) {
        qCWarning(lcFrosted) << "frosted blur unavailable:" << component.errorString();
        delete made;
        return;
    }
    layer->setParent(this);
    layer->setParentItem(this);
    m_layer = layer;
}
