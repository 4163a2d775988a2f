/*
 * Exposes the chrome's texts to QML as read-only properties that share one change signal. The
 * strings themselves are not stored here: getters fetch them through the referenced localisations,
 * whose language switch sets off the signal.
 */
#pragma once
// The texts of the shared chrome (title bar, rail, offline banner), for QML as
// `App.texts`. Screens read theirs from their own models.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

class LocalizationsNotifier;

class ShellTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through App.texts")
    Q_PROPERTY(QString minimise READ minimise NOTIFY changed)
    Q_PROPERTY(QString maximise READ maximise NOTIFY changed)
    Q_PROPERTY(QString restore READ restore NOTIFY changed)
    Q_PROPERTY(QString close READ close NOTIFY changed)
    Q_PROPERTY(QString chats READ chats NOTIFY changed)
    Q_PROPERTY(QString people READ people NOTIFY changed)
    Q_PROPERTY(QString settings READ settings NOTIFY changed)
    Q_PROPERTY(QString signOut READ signOut NOTIFY changed)
    Q_PROPERTY(QString offline READ offline NOTIFY changed)
    Q_PROPERTY(QString sessionEnded READ sessionEnded NOTIFY changed)
    Q_PROPERTY(QString signInAgain READ signInAgain NOTIFY changed)

public:
    // The localisations are kept by reference, so they must outlive this object.
    explicit ShellTexts(LocalizationsNotifier& l10n, QObject* parent = nullptr);

    QString minimise() const;
    QString maximise() const;
    QString restore() const;
    QString close() const;
    QString chats() const;
    QString people() const;
    QString settings() const;
    QString signOut() const;
    QString offline() const;
    QString sessionEnded() const;
    QString signInAgain() const;

signals:
    // Covers all the properties at once, because a language switch changes every text; a new
    // property needs it as its NOTIFY signal or its bindings keep the old language.
    void changed();

private:
    LocalizationsNotifier& m_l10n;
};

extern const Provider<ShellTexts> shellTextsProvider;
