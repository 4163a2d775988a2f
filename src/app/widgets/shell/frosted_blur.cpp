#include "widgets/shell/frosted_blur.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcFrosted, "quillo.frosted")

namespace {
const QByteArray kBlurQml = R"(
import QtQuick
import Qt5Compat.GraphicalEffects
Item {
    id: layer
    required property Item host
    width: layer.host.width
    height: layer.host.height
    readonly property rect area: {
        const b = layer.host.backdrop;
        const t = layer.host.target;
        if (!b || !t)
            return Qt.rect(0, 0, 0, 0);
        const dependencies = [t.x, t.y, layer.width, layer.height, b.x, b.y];
        const at = t.mapToItem(b, 0, 0);
        return Qt.rect(at.x, at.y, layer.width, layer.height);
    }
    ShaderEffectSource {
        id: behind
        anchors.fill: parent
        visible: false
        sourceItem: layer.host.backdrop
        sourceRect: layer.area
        live: true
    }
    GaussianBlur {
        id: blurred
        anchors.fill: parent
        visible: false
        source: behind
        deviation: layer.host.blur
        radius: Math.min(32, Math.ceil(2 * layer.host.blur))
        samples: 2 * Math.min(32, Math.ceil(2 * layer.host.blur)) + 1
    }
    Rectangle {
        id: mask
        anchors.fill: parent
        radius: layer.host.borderRadius
        visible: false
    }
    OpacityMask {
        anchors.fill: parent
        source: blurred
        maskSource: mask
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
        delete m_layer;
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
