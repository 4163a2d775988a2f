/*
 * Computes the paddings and margins that keep content clear of the home's bottom bar and add
 * buttons, and holds two helpers for running code after a frame and opening an address. The
 * arithmetic sits in LayoutInsetsValues; the LayoutInsets methods only forward to it, turning
 * margins into maps. Most sums build on homeBottomNavOverlayInset, so a change there moves the
 * media bank and journal values too.
 */
#include "core/shell/layout_insets.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QQuickWindow>

#include <algorithm>
#include <exception>
#include <memory>

Q_LOGGING_CATEGORY(lcLayout, "quillo.layout")

namespace LayoutInsetsValues {

// The scale counts only between 1.0 and 1.35: 1.0 gives 42 + 24 = 66, 1.35 gives 56.7 + 24 = 80.7,
// and 2.0 gives 80.7 as well.
double homeBottomNavOverlayInset(double textScale) {
    return std::clamp(textScale, 1.0, 1.35) * 42.0 + 16.0 + 8.0;
}
bool usesCompactLayoutInsets() {
    return false;
}
double mobileBottomChromeInset(double base) {
    return base;
}
double homeBottomNavScrollPadding() {
    return 8.0 + 34.0;
}
// 42 + 25 = 67, whatever the text scale.
double homeTabBottomScrollPadding() {
    return homeBottomNavScrollPadding() + 25.0;
}
double mediaBankBottomScrollPadding(double textScale) {
    return homeBottomNavOverlayInset(textScale) + 52.0 + 12.0;
}
QMarginsF mediaBankAddFabMargin(double textScale) {
    return {0, 0, 14, homeBottomNavOverlayInset(textScale) + 10.0};
}
namespace {
// Outside the home tab there is no bar to clear, so a fixed 12 replaces the scaled inset.
double journalBase(double textScale, bool shownAsHomeTab) {
    return shownAsHomeTab ? homeBottomNavOverlayInset(textScale) : 12.0;
}
}  // namespace
// At scale 1.0 the bottom margin is 66 + 84 = 150 as a home tab and 12 + 84 = 96 otherwise.
QMarginsF journalAddFabMargin(double textScale, bool shownAsHomeTab) {
    return {0, 0, 14, journalBase(textScale, shownAsHomeTab) + 12.0 + 56.0 + 16.0};
}
double journalBottomScrollPadding(double textScale, bool shownAsHomeTab) {
    return journalBase(textScale, shownAsHomeTab) + 12.0 + 56.0 + 56.0 + 14.0;
}
double journalSectionNavBottomPadding(double textScale, bool shownAsHomeTab) {
    return shownAsHomeTab ? homeBottomNavOverlayInset(textScale) + 20.0 : 4.0;
}

}  // namespace LayoutInsetsValues

namespace {
QVariantMap marginsMap(const QMarginsF& m) {
    return {{QStringLiteral("left"), m.left()},
            {QStringLiteral("top"), m.top()},
            {QStringLiteral("right"), m.right()},
            {QStringLiteral("bottom"), m.bottom()}};
}

// Empty until setUrlLauncher fills it; launchExternalUrl then falls back to desktopLaunch.
UrlLauncher& launcherSlot() {
    static UrlLauncher launcher;
    return launcher;
}

bool desktopLaunch(const QUrl& url, UrlLaunchMode) {
    // The desktop opens every address the same way; both modes map to it.
    return QDesktopServices::openUrl(url);
}
}  // namespace

double LayoutInsets::homeBottomNavOverlayInset(double textScale) const {
    return LayoutInsetsValues::homeBottomNavOverlayInset(textScale);
}
double LayoutInsets::homeBottomNavScrollPadding() const {
    return LayoutInsetsValues::homeBottomNavScrollPadding();
}
double LayoutInsets::homeTabBottomScrollPadding() const {
    return LayoutInsetsValues::homeTabBottomScrollPadding();
}
double LayoutInsets::mediaBankBottomScrollPadding(double textScale) const {
    return LayoutInsetsValues::mediaBankBottomScrollPadding(textScale);
}
QVariantMap LayoutInsets::mediaBankAddFabMargin(double textScale) const {
    return marginsMap(LayoutInsetsValues::mediaBankAddFabMargin(textScale));
}
// The flag comes first here and second in LayoutInsetsValues. bool and double convert into each
// other silently, so swapped arguments would still compile.
QVariantMap LayoutInsets::journalAddFabMargin(bool shownAsHomeTab, double textScale) const {
    return marginsMap(LayoutInsetsValues::journalAddFabMargin(textScale, shownAsHomeTab));
}
double LayoutInsets::journalBottomScrollPadding(bool shownAsHomeTab, double textScale) const {
    return LayoutInsetsValues::journalBottomScrollPadding(textScale, shownAsHomeTab);
}
double LayoutInsets::journalSectionNavBottomPadding(bool shownAsHomeTab, double textScale) const {
    return LayoutInsetsValues::journalSectionNavBottomPadding(textScale, shownAsHomeTab);
}

// Runs the callback once, after the window's next frame swap. It requests no frame itself, so on
// an idle window the callback waits. If the context is destroyed first, the callback is dropped.
void deferAfterFrame(QQuickWindow* window, QObject* context, std::function<void()> callback) {
    if (!window || !callback) return;
    // The signal may come from the render thread; the call is queued to the
    // context's thread, so a second frame may queue a second call first.
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto fired = std::make_shared<bool>(false);
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, context,
                                   [connection, fired, callback = std::move(callback)] {
                                       // Disconnecting stops later frames, but not a call already
                                       // queued; the flag turns that one away, as exchange returns
                                       // true from the second call on.
                                       QObject::disconnect(*connection);
                                       if (std::exchange(*fired, true)) return;
                                       callback();
                                   });
}

void setUrlLauncher(UrlLauncher launcher) {
    launcherSlot() = std::move(launcher);
}

// Tries the external application first, then the platform default, and stops at the first success.
// A launcher that throws counts as a refusal, so the next mode still gets its turn and no
// exception of the launcher reaches the caller.
QCoro::Task<bool> launchExternalUrl(QUrl url) {
    const UrlLauncher launcher = launcherSlot() ? launcherSlot() : UrlLauncher(desktopLaunch);
    for (const UrlLaunchMode mode :
         {UrlLaunchMode::externalApplication, UrlLaunchMode::platformDefault}) {
        try {
            if (launcher(url, mode)) co_return true;
        } catch (const std::exception& e) {
            qCDebug(lcLayout) << "opening the address failed:" << e.what();
        } catch (...) {
            qCDebug(lcLayout) << "opening the address failed";
        }
    }
    co_return false;
}

// Completes at once without doing anything, so callers can await it on the desktop too.
QCoro::Task<void> applyAndroidLauncherIcon() {
    co_return;
}
