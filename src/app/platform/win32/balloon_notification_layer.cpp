/*
 * Turns notification requests into balloons for a BalloonNotifier, converting texts to wide
 * strings and the PNG logo to raw pixels. initialize() must succeed before show(), which throws
 * otherwise, while cancel() then does nothing. Each BalloonError is rethrown as a
 * NotificationLayerError, so callers deal with one error type.
 */
#ifdef _WIN32
// The notification layer of Windows: balloons of our icon in the shell's
// notification area (platform/win32/balloon_notifier.h does the Win32 part).

#include "platform/notification_layer.h"
#include "platform/win32/balloon_notifier.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// The balloon's logo: the picture cropped to a circle.
constexpr int kLogoSide = 64;

// Returns a null image when the data is not a readable PNG; show() then sends the balloon without
// a logo. The source is scaled to the full square, so a 128 x 64 picture is squeezed to half its
// width.
QImage circleLogo(const QByteArray& png) {
    const QImage source = QImage::fromData(png, "PNG");
    if (source.isNull()) return {};
    QImage round(kLogoSide, kLogoSide, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and the corners outside the circle are never
    // painted.
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, kLogoSide, kLogoSide));
    painter.setClipPath(circle);
    painter.drawImage(QRectF(0, 0, kLogoSide, kLogoSide), source);
    painter.end();
    // Painting used premultiplied colours; the result has straight alpha. A half-covered white
    // edge pixel goes from 0x80808080 to 0x80FFFFFF.
    return round.convertToFormat(QImage::Format_ARGB32);
}

class BalloonNotificationLayer final : public NotificationLayer {
public:
    void initialize(const NotificationIdentity& identity,
                    std::function<void(const QString&)> tapped) override {
        auto notifier = std::make_unique<BalloonNotifier>(
            identity.appName.toStdWString(), [tapped](const std::wstring& payload) {
                if (tapped) tapped(QString::fromStdWString(payload));
            });
        try {
            notifier->initialize();
        } catch (const BalloonError& e) {
            throw NotificationLayerError(QString::fromUtf8(e.what()));
        }
        // Kept only once it has initialised, so a failure leaves the layer as it was.
        m_notifier = std::move(notifier);
    }

    // A balloon never starts the program: always none.
    std::optional<QString> launchPayload() override { return std::nullopt; }

    QCoro::Task<void> show(NotificationRequest request) override {
        if (!m_notifier) throw NotificationLayerError(QStringLiteral("not initialised"));
        BalloonNotifier::Balloon balloon;
        balloon.id = request.id;
        balloon.title = request.title.toStdWString();
        balloon.body = request.body.toStdWString();
        balloon.payload = request.payload.toStdWString();
        balloon.silent = request.silent;
        if (!request.logoPng.isEmpty()) {
            const QImage logo = circleLogo(request.logoPng);
            if (!logo.isNull()) {
                balloon.logoWidth = logo.width();
                balloon.logoHeight = logo.height();
                // One 32-bit value per pixel, 64 * 64 = 4096 in all, appended row by row from the
                // top.
                balloon.logoPixels.reserve(std::size_t(logo.width() * logo.height()));
                for (int y = 0; y < logo.height(); ++y) {
                    const auto* row = reinterpret_cast<const quint32*>(logo.constScanLine(y));
                    balloon.logoPixels.insert(balloon.logoPixels.end(), row, row + logo.width());
                }
            }
        }
        try {
            m_notifier->show(balloon);
        } catch (const BalloonError& e) {
            throw NotificationLayerError(QString::fromUtf8(e.what()));
        }
        co_return;
    }

    QCoro::Task<void> cancel(int id) override {
        // Without a notifier no balloon was ever shown, so there is nothing to take back.
        if (!m_notifier) co_return;
        try {
            m_notifier->cancel(id);
        } catch (const BalloonError& e) {
            throw NotificationLayerError(QString::fromUtf8(e.what()));
        }
    }

private:
    std::unique_ptr<BalloonNotifier> m_notifier;
};

}  // namespace

std::unique_ptr<NotificationLayer> createPlatformNotificationLayer() {
    return std::make_unique<BalloonNotificationLayer>();
}

#endif  // _WIN32
