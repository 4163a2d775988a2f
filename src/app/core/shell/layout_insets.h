#pragma once
// Shared bottom insets and margins that keep scrolling content and floating
// buttons clear of the home screen's bottom navigation, plus a few small
// helpers (after-frame callbacks, opening a web address outside the app).
// The desktop has no system bottom inset, so the compact-layout insets never
// apply here.

#include <QtQml/qqmlregistration.h>
#include <QMarginsF>
#include <QObject>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>

class QQuickWindow;

namespace LayoutInsetsValues {
// S × 42 + 16 + 8, with the text scale S clamped to 1.0..1.35.
double homeBottomNavOverlayInset(double textScale);
bool usesCompactLayoutInsets();
double mobileBottomChromeInset(double base);
double homeBottomNavScrollPadding();
double homeTabBottomScrollPadding();
double mediaBankBottomScrollPadding(double textScale);
QMarginsF mediaBankAddFabMargin(double textScale);
QMarginsF journalAddFabMargin(double textScale, bool shownAsHomeTab);
double journalBottomScrollPadding(double textScale, bool shownAsHomeTab);
double journalSectionNavBottomPadding(double textScale, bool shownAsHomeTab);
}  // namespace LayoutInsetsValues

// The same values for QML; margins come back as {left, top, right, bottom}.
class LayoutInsets : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE bool usesCompactLayoutInsets() const { return false; }
    Q_INVOKABLE double mobileBottomChromeInset(double base) const { return base; }
    Q_INVOKABLE double homeBottomNavOverlayInset(double textScale = 1.0) const;
    Q_INVOKABLE double homeBottomNavScrollPadding() const;
    Q_INVOKABLE double homeTabBottomScrollPadding() const;
    Q_INVOKABLE double mediaBankBottomScrollPadding(double textScale = 1.0) const;
    Q_INVOKABLE QVariantMap mediaBankAddFabMargin(double textScale = 1.0) const;
    Q_INVOKABLE QVariantMap journalAddFabMargin(bool shownAsHomeTab, double textScale = 1.0) const;
    Q_INVOKABLE double journalBottomScrollPadding(bool shownAsHomeTab,
                                                  double textScale = 1.0) const;
    Q_INVOKABLE double journalSectionNavBottomPadding(bool shownAsHomeTab,
                                                      double textScale = 1.0) const;
};

// Runs `callback` once right after the window's next frame; it does not ask
// for a frame by itself. Dropped when `context` goes away first.
void deferAfterFrame(QQuickWindow* window, QObject* context, std::function<void()> callback);

// How an address is opened: first in an outside application, then the
// platform's default way.
enum class UrlLaunchMode { externalApplication, platformDefault };
using UrlLauncher = std::function<bool(const QUrl&, UrlLaunchMode)>;
// Replaces the launcher (tests); an empty function restores the desktop one.
void setUrlLauncher(UrlLauncher launcher);
// True as soon as one mode succeeds; never throws.
QCoro::Task<bool> launchExternalUrl(QUrl url);

// Entry points that exist for mobile builds; on the desktop they do nothing.
QCoro::Task<void> applyAndroidLauncherIcon();
