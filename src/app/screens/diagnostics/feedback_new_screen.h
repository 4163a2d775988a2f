#pragma once
// Writing a new feedback ticket: bug or feature request, the details, and
// one optional picture or video, uploaded before the ticket is created.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QUrl>

class LocalizationsNotifier;

class FeedbackNewScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(QString details READ details WRITE setDetails NOTIFY changed)
    Q_PROPERTY(QString pickedName READ pickedName NOTIFY changed)
    Q_PROPERTY(bool hasFile READ hasFile NOTIFY changed)
    Q_PROPERTY(QUrl previewUrl READ previewUrl NOTIFY changed)  // empty unless a picture
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    Q_PROPERTY(bool uploading READ uploading NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)

public:
    explicit FeedbackNewScreenModel(ProviderContainer& container, QObject* parent = nullptr);
    ~FeedbackNewScreenModel() override;

    QString kind() const { return m_kind; }
    void setKind(const QString& kind);
    QString details() const { return m_details; }
    void setDetails(const QString& details);
    QString pickedName() const { return m_pickedName; }
    bool hasFile() const { return !m_pickedPath.isEmpty(); }
    QUrl previewUrl() const;
    bool canSubmit() const { return !m_details.trimmed().isEmpty() && !m_submitting; }
    bool submitting() const { return m_submitting; }
    bool uploading() const { return m_uploading; }
    QVariantMap texts() const;

    // The file types a ticket may carry.
    static QStringList attachmentExtensions();
    static bool isImagePath(const QString& path);

    Q_INVOKABLE void pickFile();
    Q_INVOKABLE void removeFile();
    Q_INVOKABLE void submit();
    // A picked file, as the dialog would give it.
    void setPickedFile(const QString& path);
    // The submit's steps report back.
    void uploadFinished();
    void submitFinished(bool ok);

signals:
    void changed();
    void textsChanged();

private:
    ProviderContainer& m_container;
    LocalizationsNotifier& m_l10n;
    QString m_kind = QStringLiteral("bug");
    QString m_details;
    QString m_pickedPath;
    QString m_pickedName;
    bool m_submitting = false;
    bool m_uploading = false;
};
