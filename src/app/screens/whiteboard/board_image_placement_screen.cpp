/*
 * Holds the scale and offset of a chosen image over a preview frame and turns them into a
 * placement on the board. The image is decoded in the constructor, and without a decoded image
 * there is neither a rectangle nor a placement. setRoom() has to supply the frame; gestures then
 * change scale or offset, and one signal makes the page read the results again.
 */
#include "screens/whiteboard/board_image_placement_screen.h"

#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "screens/whiteboard/board_texts.h"

#include <QImageReader>
#include <QTimer>

namespace {

const PageRegistration placementPage{
    {QStringLiteral("BoardImagePlacementScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/whiteboard/BoardImagePlacementScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         // Missing arguments fall back to a 390 by 844 reference, the same ratio the constructor
         // uses when the height is not positive.
         return new BoardImagePlacementScreenModel(
             c, page.args.value(QStringLiteral("imagePath")).toString(),
             page.args.value(QStringLiteral("referenceWidth"), 390).toDouble(),
             page.args.value(QStringLiteral("referenceHeight"), 844).toDouble());
     }}};

}  // namespace

BoardImagePlacementScreenModel::BoardImagePlacementScreenModel(ProviderContainer& container,
                                                               QString imagePath,
                                                               double referenceWidth,
                                                               double referenceHeight,
                                                               QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_path(std::move(imagePath))
    , m_aspect(referenceHeight > 0 ? referenceWidth / referenceHeight : 390.0 / 844.0) {
    // The size from the first frame, decoded once: a header alone can lie.
    QImageReader reader(m_path);
    // Set before reading so that m_imageSize is the upright size: a 4000 by 3000 photo stored with
    // a quarter turn counts as 3000 by 4000.
    reader.setAutoTransform(true);
    const QImage first = reader.read();
    if (!first.isNull()) {
        m_imageSize = first.size();
        m_decoded = true;
    }
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit textsChanged(); });
}

QVariantMap BoardImagePlacementScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{QStringLiteral("title"), l10n.text(BoardTexts::placeTitle)},
            {QStringLiteral("confirm"), l10n.text(BoardTexts::placeConfirm)},
            {QStringLiteral("help"), l10n.text(BoardTexts::placeHelp)},
            {QStringLiteral("back"), l10n.text(BoardTexts::back)}};
}

QRectF BoardImagePlacementScreenModel::imageRect() const {
    if (!m_decoded) return {};
    return BoardPlacement::displayRect(m_frame, m_imageSize, m_scale, m_offset);
}

std::optional<BoardImagePlacement> BoardImagePlacementScreenModel::placement() const {
    if (!m_decoded) return std::nullopt;
    // Takes the same four inputs as imageRect(), so what is confirmed matches what the preview
    // shows.
    return BoardPlacement::placementFor(m_frame, m_imageSize, m_scale, m_offset);
}

void BoardImagePlacementScreenModel::setRoom(qreal width, qreal height) {
    m_frame = BoardPlacement::previewFrame(QSizeF(width, height), m_aspect);
    emit placementChanged();
}

void BoardImagePlacementScreenModel::beginScale() {
    m_scaleAtStart = m_scale;
}

void BoardImagePlacementScreenModel::updateScale(qreal gestureScale) {
    // The gesture's scale counts from its start, so it multiplies the saved scale, not the current
    // one. From 2, updates of 1.1 and 1.5 give 2.2 and then 3.0 before clamping; multiplying the
    // current scale would give 3.3.
    m_scale = BoardPlacement::clampScale(m_scaleAtStart * gestureScale);
    emit placementChanged();
}

void BoardImagePlacementScreenModel::zoomBy(qreal factor) {
    // Here the factor is one step on the current scale, so two steps of 1.1 from 1 give 1.21.
    m_scale = BoardPlacement::clampScale(m_scale * factor);
    emit placementChanged();
}

void BoardImagePlacementScreenModel::moveBy(qreal dx, qreal dy) {
    m_offset += QPointF(dx, dy);
    emit placementChanged();
}

void BoardImagePlacementScreenModel::confirm() {
    const auto p = placement();
    // Without a placement the page stays open, so a caller never receives a half-filled map.
    if (!p) return;
    m_container.read(appNavigatorProvider)
        .pop(QVariantMap{{QStringLiteral("x"), p->x},
                         {QStringLiteral("y"), p->y},
                         {QStringLiteral("width"), p->width},
                         {QStringLiteral("height"), p->height}});
}

void BoardImagePlacementScreenModel::checkDecoded() {
    // Kept out of the constructor because the model is made before its route is pushed, when a pop
    // could not close this page.
    if (m_decoded) return;
    auto& l10n = m_container.read(appLocalizationsProvider);
    m_container.read(appToastProvider).error(l10n.text(BoardTexts::imageUnreadable));
    m_container.read(appNavigatorProvider).pop();
}
