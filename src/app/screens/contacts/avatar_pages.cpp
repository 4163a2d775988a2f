#include "screens/contacts/avatar_pages.h"

#include "core/net/api_client.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "l10n/text_pair.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QUrl>

namespace {
const TextPair kAvatarCropTitle{"Crop picture", "Kép kivágása"};
const TextPair kAvatarCropUse{"Use", "Használat"};
const TextPair kAvatarCropCancel{"Cancel", "Mégse"};
}  // namespace

AvatarCropScreenModel::AvatarCropScreenModel(ProviderContainer& container, QString path,
                                             QObject* parent)
    : QObject(parent), m_container(container), m_path(std::move(path)) {}

QString AvatarCropScreenModel::source() const {
    return QUrl::fromLocalFile(m_path).toString();
}

QVariantMap AvatarCropScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{QStringLiteral("title"), l10n.text(kAvatarCropTitle)},
            {QStringLiteral("use"), l10n.text(kAvatarCropUse)},
            {QStringLiteral("cancel"), l10n.text(kAvatarCropCancel)}};
}

void AvatarCropScreenModel::accept() {
    QImageReader reader(m_path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    AppNavigator& navigator = m_container.read(appNavigatorProvider);
    if (image.isNull()) {
        navigator.pop();
        return;
    }
    const int side = std::min(image.width(), image.height());
    QImage square = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    if (side > 1024)
        square = square.scaled(1024, 1024, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                           QStringLiteral("/avatar_crops");
    QDir().mkpath(folder);
    const QString out = QDir(folder).filePath(
        QStringLiteral("crop_%1.jpg").arg(QDateTime::currentMSecsSinceEpoch()));
    if (!square.save(out, "JPG", 90)) {
        navigator.pop();
        return;
    }
    navigator.pop(out);
}

void AvatarCropScreenModel::cancel() {
    m_container.read(appNavigatorProvider).pop();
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
     [](ProviderContainer&, const AppPage& page) -> QObject* {
         return new AvatarViewerScreenModel(
             page.args.value(QStringLiteral("localSource")).toString(),
             page.args.value(QStringLiteral("avatarUrl")).toString());
     }}};
}  // namespace
