#pragma once
// The picture of a journal attachment tile: a photo decoded at tile width, or
// a PDF's first page rendered at 240 × 320, both off the UI thread, drawn
// cropped to cover the item. The tile shows a loader, a PDF icon or the
// broken-image icon from `status`.

#include <QtQml/qqmlregistration.h>
#include <QFutureWatcher>
#include <QImage>
#include <QQuickPaintedItem>

class JournalThumbnailItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY sourceChanged)
    Q_PROPERTY(bool pdf READ pdf WRITE setPdf NOTIFY sourceChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
public:
    enum class Status { Null, Loading, Ready, Failed };
    Q_ENUM(Status)

    static constexpr int kImageWidth = 240;
    static constexpr int kPdfWidth = 240;
    static constexpr int kPdfHeight = 320;

    explicit JournalThumbnailItem(QQuickItem* parent = nullptr);
    ~JournalThumbnailItem() override;

    QString path() const { return m_path; }
    void setPath(const QString& path);
    bool pdf() const { return m_pdf; }
    void setPdf(bool pdf);
    Status status() const { return m_status; }

    void paint(QPainter* painter) override;

signals:
    void sourceChanged();
    void statusChanged();

protected:
    void componentComplete() override;

private:
    void load();
    void setStatus(Status status);

    QString m_path;
    bool m_pdf = false;
    bool m_started = false;
    Status m_status = Status::Null;
    QImage m_image;
    QFutureWatcher<QImage> m_watcher;
};
