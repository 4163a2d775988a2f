#include "widgets/message_text/message_text_items.h"

#include "core/emoji/emoji_catalog.h"
#include "core/emoji/emoji_stills.h"
#include "core/message_text/message_spans.h"

#include <QPainter>
#include <QPointer>

#include <QCoroTask>

MessageEmojiStill::MessageEmojiStill(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void MessageEmojiStill::setAsset(const QString& asset) {
    if (asset == m_asset) return;
    m_asset = asset;
    m_image = QImage();
    emit assetChanged();
    emit stillChanged();
    resolve();
    update();
}

void MessageEmojiStill::resolve() {
    const int generation = ++m_generation;
    const auto still = EmojiCatalog::stillAssetFromLottieAsset(m_asset);
    if (!still) return;
    QCoro::connect(EmojiStillCache::resolve(*still), this,
                   [this, generation](const std::optional<QByteArray>& bytes) {
                       if (generation != m_generation || !bytes) return;
                       m_image = QImage::fromData(*bytes);
                       emit stillChanged();
                       update();
                   });
}

void MessageEmojiStill::paint(QPainter* painter) {
    const QRectF box(0, 0, width(), height());
    if (m_image.isNull()) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 0, 0, 28));
        painter->drawEllipse(box.adjusted(1, 1, -1, -1));
        return;
    }
    QSizeF size = m_image.size();
    size.scale(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                        size.width(), size.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_image);
}

QString ConversationPreviewSource::shownText() const {
    return conversationPreviewLine(m_override, m_previewText, m_type, m_emojiId, m_empty);
}
