#include "screens/contacts/avatar_pages.h"

#include "core/base/async.h"
#include "core/net/api_client.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "l10n/text_pair.h"
#include "services/media/media_saver.h"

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
const TextPair kViewerBack{"Back", "Vissza"};
const TextPair kViewerCopy{"Copy to clipboard", "Másolás a vágólapra"};
const TextPair kViewerSave{"Save", "Mentés"};

// A fresh name in the temporary folder; the caller owns the file.
QString cropOutputPath() {
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
    qint64 ms = QDateTime::currentMSecsSinceEpoch();
    QString path;
    do {
        path = folder.filePath(QStringLiteral("avatar_crop_%1.jpg").arg(ms++));
    } while (QFileInfo::exists(path));
    return path;
}
}  // namespace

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
        QFile::remove(out);
        qWarning().noquote() << "Could not write the framed photo to" << out;
        m_container.read(appToastProvider)
            .error(m_container.read(appLocalizationsProvider).text(kAvatarCropSaveFailed));
        return {};
    }
    m_container.read(appNavigatorProvider).pop(out);
    return out;
}

AvatarCropViewport::AvatarCropViewport(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void AvatarCropViewport::setModel(AvatarCropScreenModel* model) {
    if (m_model == model) return;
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

AvatarViewerScreenModel::AvatarViewerScreenModel(ProviderContainer& container, QString localSource,
                                                 QString avatarUrl, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_localSource(std::move(localSource))
    , m_avatarUrl(std::move(avatarUrl)) {}

QVariantMap AvatarViewerScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{QStringLiteral("back"), l10n.text(kViewerBack)},
            {QStringLiteral("copy"), l10n.text(kViewerCopy)},
            {QStringLiteral("save"), l10n.text(kViewerSave)}};
}

MediaInfo AvatarViewerScreenModel::media() const {
    MediaInfo media;
    media.url = m_avatarUrl;
    media.mimeType = QStringLiteral("image/jpeg");
    media.name = QStringLiteral("avatar.jpg");
    return media;
}

namespace {
QCoro::Task<void> copyAvatar(ProviderContainer* container, QPointer<QObject> view,
                             MediaInfo media) {
    MediaSaver saver(*container);
    auto copying = saver.copyMediaToClipboard(view, std::move(media));
    co_await std::move(copying);
}

QCoro::Task<void> saveAvatar(ProviderContainer* container, QPointer<QObject> view,
                             MediaInfo media) {
    MediaSaver saver(*container);
    auto saving = saver.saveMediaToDevice(view, std::move(media), QStringLiteral("image"));
    co_await std::move(saving);
}
}  // namespace

void AvatarViewerScreenModel::copyToClipboard() {
    if (!canCopyAndSave()) return;
    fireAndForget(copyAvatar(&m_container, QPointer<QObject>(this), media()),
                  QStringLiteral("copy the picture"));
}

void AvatarViewerScreenModel::save() {
    if (!canCopyAndSave()) return;
    fireAndForget(saveAvatar(&m_container, QPointer<QObject>(this), media()),
                  QStringLiteral("save the picture"));
}

QCoro::Task<std::optional<QString>> openAvatarCrop(AppNavigator* navigator, QString path) {
    auto opening = navigator->pushAppPage(
        AppPage{QStringLiteral("AvatarCropScreen"), {{QStringLiteral("path"), path}}});
    const QVariant result = co_await std::move(opening);
    const QString cropped = result.toString();
    if (cropped.isEmpty()) co_return std::nullopt;
    co_return cropped;
}

bool openAvatarViewer(ProviderContainer& container, const QString& avatarUrl,
                      const QString& localPath) {
    QVariantMap args;
    if (!localPath.isEmpty() && QFileInfo::exists(localPath))
        args.insert(QStringLiteral("localSource"), QUrl::fromLocalFile(localPath).toString());
    else if (!avatarUrl.isEmpty())
        args.insert(QStringLiteral("avatarUrl"), avatarUrl);
    else
        return false;
    container.read(appNavigatorProvider).push(AppPage{QStringLiteral("AvatarViewerScreen"), args});
    return true;
}

namespace {
const PageRegistration cropPage{
    {QStringLiteral("AvatarCropScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/contacts/AvatarCropScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         return new AvatarCropScreenModel(c, page.args.value(QStringLiteral("path")).toString());
     }}};
const PageRegistration viewerPage{
    {QStringLiteral("AvatarViewerScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/contacts/AvatarViewerScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         return new AvatarViewerScreenModel(
             c, page.args.value(QStringLiteral("localSource")).toString(),
             page.args.value(QStringLiteral("avatarUrl")).toString());
     }}};
}  // namespace
