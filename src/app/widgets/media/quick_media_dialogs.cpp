/*
 * Each public call becomes one run() with a mode string, and run() builds the QML dialog inside
 * the host item, waits for its answer and hands back local paths. The calls that return a single
 * value take the first path and turn an empty list into nullopt. An empty list can mean a
 * dismissed dialog, a missing host or a dialog that failed to load, so callers cannot tell these
 * apart; the last two also log a warning.
 */
#include "widgets/media/quick_media_dialogs.h"

#include <QDir>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QUrl>

#include <QCoro/QCoroSignal>

#include <memory>

Q_LOGGING_CATEGORY(lcMediaDialogs, "quillo.media.dialogs")

namespace {

// Holds the outcome of one dialog until the coroutine reads it.
class DialogOutcome : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Stays empty when the dialog is dismissed or when none of the picked URLs is a local file.
    QStringList paths;
public slots:
    // `chosen` is the list of picked URLs.
    void take(const QVariant& chosen, bool accepted) {
        if (accepted)
            for (const QVariant& item : chosen.toList()) {
                const QUrl url = item.toUrl();
                // Other URL schemes are skipped, so the list may be shorter than the pick, and
                // even empty after an accepted dialog.
                if (url.isLocalFile()) paths.append(url.toLocalFile());
            }
        // Sent for a dismissed dialog too, since the coroutine in run() resumes on this signal
        // alone.
        emit ended();
    }
signals:
    void ended();
};

}  // namespace

// The host is held through a QPointer, so once it is destroyed run() reads null and returns an
// empty list.
QuickMediaDialogs::QuickMediaDialogs(QQuickItem* host) : m_host(host) {}

QCoro::Task<std::optional<QString>> QuickMediaDialogs::saveFile(QString title,
                                                                QString proposedName) {
    auto running = run(QStringLiteral("save"), std::move(title), std::move(proposedName));
    const QStringList paths = co_await std::move(running);
    co_return paths.isEmpty() ? std::nullopt : std::optional<QString>(paths.first());
}

QCoro::Task<std::optional<QString>> QuickMediaDialogs::chooseFolder(QString title) {
    auto running = run(QStringLiteral("folder"), std::move(title), {});
    const QStringList paths = co_await std::move(running);
    co_return paths.isEmpty() ? std::nullopt : std::optional<QString>(paths.first());
}

QCoro::Task<std::optional<QString>> QuickMediaDialogs::openImage(QString title) {
    auto running = run(QStringLiteral("openImage"), std::move(title), {});
    const QStringList paths = co_await std::move(running);
    co_return paths.isEmpty() ? std::nullopt : std::optional<QString>(paths.first());
}

QCoro::Task<QStringList> QuickMediaDialogs::openFiles(QString title, QStringList extensions) {
    QStringList patterns;
    // The extensions "png" and "jpg" become "*.png" and "*.jpg", joined below into the single
    // filter "(*.png *.jpg)".
    for (const QString& extension : extensions) patterns.append(QStringLiteral("*.") + extension);
    auto running = run(QStringLiteral("openFiles"), std::move(title), {},
                       {QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' ')))});
    co_return co_await std::move(running);
}

QCoro::Task<std::optional<QString>> QuickMediaDialogs::openFile(QString title,
                                                                QStringList extensions) {
    QStringList patterns;
    for (const QString& extension : extensions) patterns.append(QStringLiteral("*.") + extension);
    auto running = run(QStringLiteral("openFile"), std::move(title), {},
                       {QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' ')))});
    const QStringList paths = co_await std::move(running);
    co_return paths.isEmpty() ? std::nullopt : std::optional<QString>(paths.first());
}

// The parameters are taken by value because the coroutine suspends while the dialog is open;
// references to a caller's temporaries would dangle by then.
QCoro::Task<QStringList> QuickMediaDialogs::run(QString mode, QString title, QString proposedName,
                                                QStringList nameFilters) {
    QQmlEngine* engine = m_host ? qmlEngine(m_host) : nullptr;
    if (!engine) {
        qCWarning(lcMediaDialogs) << "no view to show the file dialog in";
        co_return QStringList();
    }
    // The prefix matches "openImage", "openFiles" and "openFile", which start in Pictures; "save"
    // and "folder" start in Downloads.
    const bool opening = mode.startsWith(QLatin1String("open"));
    QString folder = QStandardPaths::writableLocation(opening ? QStandardPaths::PicturesLocation
                                                              : QStandardPaths::DownloadLocation);
    // Qt returns an empty string when it cannot determine the location.
    if (folder.isEmpty()) folder = QDir::homePath();
    QQmlComponent component(engine, QUrl(QString::fromLatin1(kDialogUrl)));
    // Placed in the view before it completes, so the dialogs find their window.
    std::unique_ptr<QObject> dialog(component.beginCreate(engine->rootContext()));
    auto* item = qobject_cast<QQuickItem*>(dialog.get());
    if (!item) {
        qCWarning(lcMediaDialogs) << "file dialog failed:" << component.errorString();
        co_return QStringList();
    }
    // These have to be set between beginCreate and completeCreate, so the dialog's bindings and
    // completion handlers already see them.
    component.setInitialProperties(item,
                                   {{QStringLiteral("mode"), mode},
                                    {QStringLiteral("title"), title},
                                    {QStringLiteral("nameFilters"), nameFilters},
                                    {QStringLiteral("initialFolder"), QUrl::fromLocalFile(folder)},
                                    {QStringLiteral("initialFile"),
                                     QUrl::fromLocalFile(QDir(folder).filePath(proposedName))}});
    item->setParent(m_host);
    item->setParentItem(m_host);
    component.completeCreate();
    DialogOutcome outcome;
    // The signal is declared in QML and has no C++ member pointer, hence the string form. Both
    // signatures are matched at run time: a changed parameter list on either side still compiles
    // but no longer connects.
    QObject::connect(item, SIGNAL(done(QVariant, bool)), &outcome, SLOT(take(QVariant, bool)));
    QMetaObject::invokeMethod(item, "open");
    co_await qCoro(&outcome, &DialogOutcome::ended);
    co_return outcome.paths;
}

#include "quick_media_dialogs.moc"
