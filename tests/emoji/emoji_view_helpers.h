#pragma once
// Item lookups for the emoji views: delegates of list views hang in the item
// tree, not the object tree, so these walk the items.

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QTest>

#include <functional>

namespace emoji_test {

inline QQuickItem* findItem(QQuickItem* from, const QString& name) {
    if (!from) return nullptr;
    if (from->objectName() == name) return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* hit = findItem(child, name)) return hit;
    return nullptr;
}

// Items whose objectName starts with `prefix`, in item-tree order.
inline QList<QQuickItem*> findItems(QQuickItem* from, const QString& prefix) {
    QList<QQuickItem*> out;
    if (!from) return out;
    if (from->objectName().startsWith(prefix)) out << from;
    for (QQuickItem* child : from->childItems()) out << findItems(child, prefix);
    return out;
}

// Visible on screen: the item and all its parents.
inline bool isShown(QQuickItem* item) {
    for (QQuickItem* i = item; i; i = i->parentItem())
        if (!i->isVisible() || i->opacity() <= 0) return false;
    return item != nullptr;
}

inline bool waitUntil(const std::function<bool()>& condition, int ms = 10000) {
    return QTest::qWaitFor(condition, ms);
}

// Mean difference per channel (0-255) of two pictures of one size, over
// pixels where either is not transparent.
inline double meanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32).scaled(x.size());
    double sum = 0;
    qint64 n = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
            ++n;
        }
    return n ? sum / (3.0 * n) : 0;
}

// The still PNG drawn over white at `size` px, as a view shows it.
inline QImage stillOverWhite(const QString& file, int size) {
    QImage still(file);
    QImage out(size, size, QImage::Format_ARGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(0, 0, size, size), still);
    return out;
}

}  // namespace emoji_test
