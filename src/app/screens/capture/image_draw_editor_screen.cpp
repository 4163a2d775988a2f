/*
 * Lets the user draw freehand strokes over one picture and hands them back to the caller as points
 * relative to the picture, never as pixels. The model decodes the picture on a worker thread, and
 * touches have no effect until that succeeds, because a point cannot be normalised without the
 * picture's size. A drag gathers points in the stroke in progress, which joins the committed list
 * when it ends. The opening coroutine pushes the page and waits for its result, telling "done"
 * from "close" by the type of the returned value.
 */
#include "screens/capture/image_draw_editor_screen.h"

#include "core/capture/media_image_layout.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "l10n/text_pair.h"

#include <QFutureWatcher>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace {
const TextPair kDrawUndo{"Undo", "Visszavonás"};
const TextPair kDrawClose{"Close", "Bezárás"};
const TextPair kDrawDone{"Done", "Kész"};
const TextPair kDrawUnreadable{"This file is not a picture that can be opened.",
                               "Ez a fájl nem megnyitható kép."};
constexpr int kDrawDisplayMaxSide = 2560;
}  // namespace

// Each initial stroke is rebuilt from its points and colour with the fixed pen width and tool that
// endStroke() also uses, so old and new strokes look alike.
ImageDrawEditorScreenModel::ImageDrawEditorScreenModel(ProviderContainer& container, QString path,
                                                       QList<DrawingStroke> initialStrokes,
                                                       QObject* parent)
    : QObject(parent), m_container(container) {
    // A copy of the caller's strokes: its list is never changed from here.
    for (const DrawingStroke& s : initialStrokes)
        m_strokes.append(DrawingStroke{s.points, s.color, kDrawingStrokeWidth, DrawingTool::pen});
    // Reopening a drawing goes on in the colour of its last stroke; without strokes the default
    // colour stays.
    if (!m_strokes.isEmpty()) m_color = m_strokes.last().color;

    auto* watcher = new QFutureWatcher<Decoded>(this);
    // Connected before setFuture() so that a quick decode cannot finish unnoticed. The watcher is
    // a child of the model and dies with it, and the worker captures only the path, so leaving the
    // page during the decode is harmless to the worker.
    connect(watcher, &QFutureWatcher<Decoded>::finished, this, [this, watcher] {
        const Decoded decoded = watcher->result();
        watcher->deleteLater();
        // Both the size and the pixels are needed. On failure m_imageSize stays invalid, so
        // ready() remains false and strokes cannot be started.
        if (decoded.size.isEmpty() || decoded.picture.isNull())
            m_unreadable = true;
        else {
            m_imageSize = decoded.size;
            m_picture = decoded.picture;
        }
        emit pictureChanged();
        // imageRect depends on the picture's size as well as on the area, so it changes here even
        // when the area does not.
        emit layoutChanged();
    });
    // The size the strokes refer to is the picture's upright size, the one
    // it is shown and exported at, whatever turn its EXIF data records.
    watcher->setFuture(QtConcurrent::run([path] {
        const std::optional<MediaImageLayout> layout = MediaImageLayout::fromFileNow(path);
        if (!layout) return Decoded{};
        return Decoded{layout->imageSize.toSize(), readUprightPicture(path, kDrawDisplayMaxSide)};
    }));
}

QVariantList ImageDrawEditorScreenModel::palette() const {
    QVariantList colors;
    for (QRgb c : drawingPalette()) colors.append(QColor::fromRgba(c));
    return colors;
}

QVariantMap ImageDrawEditorScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{QStringLiteral("undo"), l10n.text(kDrawUndo)},
            {QStringLiteral("close"), l10n.text(kDrawClose)},
            {QStringLiteral("done"), l10n.text(kDrawDone)},
            {QStringLiteral("unreadable"), l10n.text(kDrawUnreadable)}};
}

void ImageDrawEditorScreenModel::setAreaSize(const QSizeF& size) {
    if (m_area == size) return;
    m_area = size;
    emit layoutChanged();
}

QRectF ImageDrawEditorScreenModel::imageRect() const {
    if (!ready()) return {};
    return MediaImageLayout::fit(QSizeF(m_imageSize), m_area).imageRect;
}

// Uses the same fit as imageRect(), so a touch maps to the spot of the picture shown under it.
// Yields nothing before the picture is decoded or when the point has no place on it.
std::optional<QPointF> ImageDrawEditorScreenModel::normalized(double x, double y) const {
    if (!ready()) return std::nullopt;
    return MediaImageLayout::fit(QSizeF(m_imageSize), m_area).normalizeTouch(QPointF(x, y));
}

void ImageDrawEditorScreenModel::startStroke(double x, double y) {
    const std::optional<QPointF> p = normalized(x, y);
    // With no point in progress, extendStroke() ignores the rest of a drag that began off the
    // picture.
    if (!p) return;
    m_inProgress = {*p};
    emit inProgressChanged();
}

void ImageDrawEditorScreenModel::extendStroke(double x, double y) {
    if (m_inProgress.isEmpty()) return;
    const std::optional<QPointF> p = normalized(x, y);
    // A point off the picture is skipped without ending the stroke: when the drag returns, the
    // last point inside is followed directly by the first one back inside.
    if (!p) return;
    m_inProgress.append(*p);
    emit inProgressChanged();
}

void ImageDrawEditorScreenModel::endStroke() {
    // A stroke needs two points, so a plain tap is dropped. The stroke is committed before the
    // points in progress are cleared, so there is no moment at which it is in neither list.
    if (m_inProgress.size() > 1) {
        m_strokes.append(
            DrawingStroke{m_inProgress, m_color, kDrawingStrokeWidth, DrawingTool::pen});
        emit strokesChanged();
    }
    if (m_inProgress.isEmpty()) return;
    m_inProgress.clear();
    emit inProgressChanged();
}

// Strokes passed in by the caller sit in the same list, so undo reaches back into them too.
void ImageDrawEditorScreenModel::undo() {
    if (m_strokes.isEmpty()) return;
    m_strokes.removeLast();
    emit strokesChanged();
}

void ImageDrawEditorScreenModel::chooseColor(const QColor& color) {
    if (!color.isValid() || color.rgba() == m_color) return;
    m_color = color.rgba();
    emit colorChanged();
}

void ImageDrawEditorScreenModel::close() {
    m_container.read(appNavigatorProvider).pop();
}

void ImageDrawEditorScreenModel::done() {
    m_container.read(appNavigatorProvider).pop(strokesToVariant(m_strokes));
}

QCoro::Task<std::optional<QList<DrawingStroke>>> openImageDrawEditor(AppNavigator* navigator,
                                                                     QString path,
                                                                     QList<DrawingStroke> strokes) {
    auto opening =
        navigator->pushAppPage(AppPage{QStringLiteral("ImageDrawEditorScreen"),
                                       {{QStringLiteral("path"), path},
                                        {QStringLiteral("strokes"), strokesToVariant(strokes)}}},
                               std::nullopt, true);
    const QVariant result = co_await std::move(opening);
    // Closing pops no value, so the type differs and the caller gets nothing. A list emptied by
    // undo still has the right type and comes back as an empty list, which means "remove the
    // drawing".
    if (result.metaType() != QMetaType::fromType<QList<DrawingStroke>>()) co_return std::nullopt;
    const QList<DrawingStroke> drawn = result.value<QList<DrawingStroke>>();
    co_return drawn;
}

namespace {
const PageRegistration imageDrawEditorPage{
    {QStringLiteral("ImageDrawEditorScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/capture/ImageDrawEditorScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         return new ImageDrawEditorScreenModel(
             c, page.args.value(QStringLiteral("path")).toString(),
             strokesFromVariant(page.args.value(QStringLiteral("strokes"))));
     }}};
}  // namespace
