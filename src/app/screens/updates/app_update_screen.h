#pragma once
// "App updates": the installed build, the update state's cards (checking,
// up to date, the release with its download, cancel or restart button, the
// download's progress, the changelog, the error), the way back to the
// previous build and the check button. Every text is picked here; the page
// only lays the cards out.

#include "core/base/providers.h"
#include "l10n/text_pair.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariant>

class AppUpdateNotifier;
class LocalizationsNotifier;
struct AppUpdateSnapshot;

class AppUpdateScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QVariant texts READ texts NOTIFY textsChanged)
    // What the page shows now (see view()).
    Q_PROPERTY(QVariant view READ view NOTIFY viewChanged)

public:
    explicit AppUpdateScreenModel(ProviderContainer& container, QObject* parent = nullptr);

    QVariant texts() const;
    // {phase, installed{value, subtitle}, idle, checking, upToDate, installing,
    //  release{shown, title, value, subtitle, button, buttonText},
    //  error{shown, text}, changelog{shown, groups[{heading, lines}]},
    //  progress{shown, percent, received, total, eta, fraction},
    //  ready{shown, value, subtitle}, rollback{shown, value, buttonText},
    //  checkEnabled}
    QVariant view() const;

    // After the page's first frame.
    Q_INVOKABLE void opened();
    Q_INVOKABLE void download();
    Q_INVOKABLE void cancelDownload();
    Q_INVOKABLE void restartToUpdate();
    Q_INVOKABLE void revert();
    Q_INVOKABLE void check();

signals:
    void textsChanged();
    void viewChanged();

private:
    ProviderContainer& m_container;
    LocalizationsNotifier& m_l10n;
    AppUpdateNotifier& m_updates;
    bool m_opened = false;
};

// Shared with the home card.
namespace AppUpdateTexts {
extern const TextPair screenTitle;
extern const TextPair downloadingTitle;
extern const TextPair readyTitle;
extern const TextPair etaJoin;
extern const TextPair rowSubtitle;
}  // namespace AppUpdateTexts

// "45%": the download's share, no decimals.
QString appUpdatePercentText(double progress);
