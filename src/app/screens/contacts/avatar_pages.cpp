/*
 * Runs the page that turns a picked picture into a round avatar file. openAvatarCrop pushes the
 * page and waits; the registration at the end builds the model from the path in the page's
 * arguments. Gestures reach the model as pans and zooms, each replacing the framing and making the
 * viewport repaint. done() renders the same framing to a file and pops the page with its path,
 * which the waiting coroutine returns.
 */
#include "screens/contacts/avatar_pages.h"

#include "core/net/api_client.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "l10n/text_pair.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>
#include <QUrl>

namespace {
const TextPair kAvatarCropTitle{"Edit photo", "Fotó szerkesztése"};
const TextPair kAvatarCropDone{"Done", "Kész"};
const TextPair kAvatarCropHint{"Pinch to zoom. Drag to reposition your photo.",
                               "Csippents a nagyításhoz. Húzással igazítsd a fotót."};
const TextPair kAvatarCropUnreadable{"This picture can't be opened.",
                                     "Ezt a képet nem sikerült megnyitni."};
const TextPair kAvatarCropSaveFailed{"Couldn't save the photo", "Nem sikerült menteni a fotót"};

// A fresh name in the temporary folder; the caller owns the file.
QString cropOutputPath() {
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
    // Starts at the clock and counts up past names already taken: if avatar_crop_1000.jpg exists,
    // 1001 is tried next.
    qint64 ms = QDateTime::currentMSecsSinceEpoch();
    QString path;
    do {
        path = folder.filePath(QStringLiteral("avatar_crop_%1.jpg").arg(ms++));
    } while (QFileInfo::exists(path));
    return path;
}
}  // namespace

// The picture is decoded here, once, and not replaced later, which is why `unreadable` can be a
// constant property.
AvatarCropScreenModel::AvatarCropScreenModel(ProviderContainer& container, QString path,
                                             QObject* parent)
    : QObject(parent), m_container(container), m_picture(avatar_crop::readPicture(path)) {}

QVariantMap AvatarCropScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{QStringLiteral("title"), l10n.text(kAvatarCropTitle)},
            {QStringLiteral("done"), l10n.text(kAvatarCropDone)},
            {QStringLiteral("hint"), l10n.text(kAvatarCropHint)},
            {QStringLiteral("unreadable"), l10n.text(kAvatarCropUnreadable)}};
}

void AvatarCropScreenModel::setFraming(AvatarFraming framing) {
    // A drag against an edge is clamped back to the framing already held; stopping here spares the
    // viewport a repaint.
    if (framing.scale == m_framing.scale && framing.offset == m_framing.offset) return;
    m_framing = framing;
    emit framingChanged();
}

void AvatarCropScreenModel::panBy(double dx, double dy) {
    setFraming(avatar_crop::pannedBy(m_framing, QPointF(dx, dy)));
}

void AvatarCropScreenModel::zoomAt(double factor, double x, double y) {
    setFraming(avatar_crop::zoomedAbout(m_framing, QPointF(x, y), factor));
}

// Returns an empty string whenever no file was written: while busy, for an unreadable picture, or
// after a failed save. In each of these cases the page stays open and the framing is kept.
QString AvatarCropScreenModel::done() {
    // An unreadable picture would only give an empty circle for an avatar.
    if (m_busy || unreadable()) return {};
    m_busy = true;
    emit busyChanged();
    const QString out = cropOutputPath();
    const QImage circle = avatar_crop::render(m_picture, m_framing);
    const bool written = circle.save(out, "JPG", 90);
    m_busy = false;
    emit busyChanged();
    if (!written) {
        // A failed save may leave a partial file behind, and no caller learns its path, so it is
        // removed here.
        QFile::remove(out);
        qWarning().noquote() << "Could not write the framed photo to" << out;
        m_container.read(appToastProvider)
            .error(m_container.read(appLocalizationsProvider).text(kAvatarCropSaveFailed));
        return {};
    }
    // The path becomes the page's result, which openAvatarCrop is waiting for; from then on the
    // file belongs to that caller.
    m_container.read(appNavigatorProvider).pop(out);
    return out;
}

AvatarCropViewport::AvatarCropViewport(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void AvatarCropViewport::setModel(AvatarCropScreenModel* model) {
    if (m_model == model) return;
    // The old model may live on, so its signal must be cut or it would keep repainting this item.
    if (m_model) disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model)
        connect(m_model, &AvatarCropScreenModel::framingChanged, this, [this] { update(); });
    emit modelChanged();
    update();
}

void AvatarCropViewport::paint(QPainter* painter) {
    if (!m_model) return;
    // The same drawing as the saved file, scaled to the size shown.
    painter->scale(width() / avatar_crop::kSide, height() / avatar_crop::kSide);
    avatar_crop::paint(*painter, m_model->picture(), m_model->framing());
}

// The path is taken by value because a coroutine's reference parameter could dangle once it
// suspends.
QCoro::Task<std::optional<QString>> openAvatarCrop(AppNavigator* navigator, QString path) {
    auto opening = navigator->pushAppPage(
        AppPage{QStringLiteral("AvatarCropScreen"), {{QStringLiteral("path"), path}}});
    const QVariant result = co_await std::move(opening);
    const QString cropped = result.toString();
    // A page closed without a result gives an empty string here, which is reported as no picture.
    if (cropped.isEmpty()) co_return std::nullopt;
    co_return cropped;
}

namespace {
// The page name and the "path" key must match what openAvatarCrop pushes, or the model gets no
// picture to read.
const PageRegistration cropPage{
    {QStringLiteral("AvatarCropScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/contacts/AvatarCropScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         return new AvatarCropScreenModel(c, page.args.value(QStringLiteral("path")).toString());
     }}};
}  // namespace
