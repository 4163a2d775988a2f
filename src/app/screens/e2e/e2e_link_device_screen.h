#pragma once
// Moves the end-to-end identity between two devices of one user. The show
// side displays the identity sealed under a fresh six-digit PIN as the dot
// code, renews both every 60 s and can put the code's PNG into the personal
// link vault. The link side takes a code from the vault or from an image
// file, decodes it on a worker, asks for the PIN and imports the identity.

#include "e2e/e2e_link_vault.h"

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class AppTimer;
class AppToast;
class Clock;
class E2eService;
class LocalizationsNotifier;

class E2eLinkDeviceScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(bool showSide READ showSide WRITE setShowSide NOTIFY sideChanged)
    Q_PROPERTY(QString pin READ pin NOTIFY codeChanged)
    Q_PROPERTY(QByteArray code READ code NOTIFY codeChanged)
    Q_PROPERTY(bool hasCode READ hasCode NOTIFY codeChanged)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY countdownChanged)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY countdownChanged)
    Q_PROPERTY(bool generating READ generating NOTIFY busyChanged)
    Q_PROPERTY(bool sendingToVault READ sendingToVault NOTIFY busyChanged)
    Q_PROPERTY(bool canSendToVault READ canSendToVault NOTIFY busyChanged)
    Q_PROPERTY(bool vaultActive READ vaultActive NOTIFY vaultChanged)
    Q_PROPERTY(bool vaultLoading READ vaultLoading NOTIFY busyChanged)
    Q_PROPERTY(bool imageLoading READ imageLoading NOTIFY busyChanged)
    Q_PROPERTY(bool pinDialogOpen READ pinDialogOpen NOTIFY pinDialogChanged)
    Q_PROPERTY(QString titleText READ titleText NOTIFY textsChanged)
    Q_PROPERTY(QString showSegmentText READ showSegmentText NOTIFY textsChanged)
    Q_PROPERTY(QString linkSegmentText READ linkSegmentText NOTIFY textsChanged)
    Q_PROPERTY(QString instructionText READ instructionText NOTIFY textsChanged)
    Q_PROPERTY(QString regenerateText READ regenerateText NOTIFY textsChanged)
    Q_PROPERTY(QString sendToVaultText READ sendToVaultText NOTIFY textsChanged)
    Q_PROPERTY(QString linkHintText READ linkHintText NOTIFY textsChanged)
    Q_PROPERTY(QString loadFromVaultText READ loadFromVaultText NOTIFY textsChanged)
    Q_PROPERTY(QString loadImageText READ loadImageText NOTIFY textsChanged)
    Q_PROPERTY(QString pinTitleText READ pinTitleText NOTIFY textsChanged)
    Q_PROPERTY(QString pinHintText READ pinHintText NOTIFY textsChanged)
    Q_PROPERTY(QString pinCancelText READ pinCancelText NOTIFY textsChanged)
    Q_PROPERTY(QString pinConfirmText READ pinConfirmText NOTIFY textsChanged)
    Q_PROPERTY(QString imageFilterText READ imageFilterText NOTIFY textsChanged)

public:
    struct Deps {
        E2eService* e2e = nullptr;
        E2eLinkVaultService* vault = nullptr;
        AppToast* toast = nullptr;
        LocalizationsNotifier* l10n = nullptr;
        Clock* clock = nullptr;
        // Closes the screen when something lies below it; false otherwise.
        std::function<bool()> close;
        // Run after an identity import: reads the journal again with it.
        std::function<void()> afterImport;
    };

    static constexpr int kCodeLifeSeconds = 60;

    explicit E2eLinkDeviceScreenModel(Deps deps, QObject* parent = nullptr);
    ~E2eLinkDeviceScreenModel() override;

    bool showSide() const { return m_showSide; }
    void setShowSide(bool show);
    QString pin() const { return m_pin; }
    QByteArray code() const { return m_code; }
    bool hasCode() const { return !m_code.isEmpty(); }
    int secondsLeft() const { return m_secondsLeft; }
    QString countdownText() const;
    bool generating() const { return m_generating; }
    bool sendingToVault() const { return m_sending; }
    bool canSendToVault() const { return !m_generating && hasCode() && !m_sending; }
    bool vaultActive() const { return m_vaultStatus.active; }
    bool vaultLoading() const { return m_vaultLoading; }
    bool imageLoading() const { return m_imageLoading; }
    bool pinDialogOpen() const { return m_pinDialogOpen; }
    QString titleText() const;
    QString showSegmentText() const;
    QString linkSegmentText() const;
    QString instructionText() const;
    QString regenerateText() const;
    QString sendToVaultText() const;
    QString linkHintText() const;
    QString loadFromVaultText() const;
    QString loadImageText() const;
    QString pinTitleText() const;
    QString pinHintText() const;
    QString pinCancelText() const;
    QString pinConfirmText() const;
    QString imageFilterText() const;

    Q_INVOKABLE void regenerate();
    Q_INVOKABLE void sendToVault();
    Q_INVOKABLE void loadFromVault();
    // The image picker: begin sets the busy flag and asks the view for a
    // file; the view answers with the chosen file or a cancel.
    Q_INVOKABLE void beginImagePick();
    Q_INVOKABLE void imagePicked(const QUrl& file);
    Q_INVOKABLE void imagePickCancelled();
    // The PIN dialog's answer: its text, or nothing when it was dismissed.
    Q_INVOKABLE void submitPin(const QString& text);
    Q_INVOKABLE void cancelPin();
    // The PIN boxes' size for a window width.
    Q_INVOKABLE static double pinBoxWidth(double windowWidth);

    // Completes when the flows started so far have finished (tests).
    bool isIdle() const;

signals:
    void sideChanged();
    void codeChanged();
    void countdownChanged();
    void busyChanged();
    void vaultChanged();
    void pinDialogChanged();
    void textsChanged();
    void pickImageRequested();
    // The PIN dialog closed, with the PIN or an empty text.
    void pinAnswered(const QString& pin);
    // A decoded code was imported (true) or not (false).
    void codeHandled(bool imported);

private:
    QCoro::Task<void> runRegenerate();
    QCoro::Task<void> runSendToVault();
    QCoro::Task<void> refreshVaultStatus();
    QCoro::Task<void> runLoadFromVault();
    QCoro::Task<void> runLoadFromImage(QString path);
    QCoro::Task<bool> onScannedBlob(QByteArray code);
    QCoro::Task<void> decodeAndImport(QByteArray png, bool E2eLinkDeviceScreenModel::*busy);
    QCoro::Task<QString> askPin();
    void tick();
    void setBusy(bool& flag, bool value);
    void watchVault(bool on);

    Deps m_deps;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_showSide = false;
    QString m_pin;
    QByteArray m_code;
    int m_secondsLeft = kCodeLifeSeconds;
    std::unique_ptr<AppTimer> m_countdown;
    bool m_generating = false;
    bool m_sending = false;
    bool m_vaultLoading = false;
    bool m_imageLoading = false;
    bool m_pinDialogOpen = false;
    E2eLinkVaultStatus m_vaultStatus;
    QMetaObject::Connection m_vaultWatch;
    int m_running = 0;
};
