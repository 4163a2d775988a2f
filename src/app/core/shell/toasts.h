#pragma once
// One short toast at a time. The controller owns the timeline; the QML host
// (AppToastHost) only draws the current toast and its slide animation.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QTimer>

class AppToast : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through App.toast")
    Q_PROPERTY(bool visible READ isVisible NOTIFY currentChanged)
    Q_PROPERTY(bool leaving READ isLeaving NOTIFY leavingChanged)
    Q_PROPERTY(QString text READ text NOTIFY currentChanged)
    Q_PROPERTY(Kind kind READ kind NOTIFY currentChanged)
    Q_PROPERTY(bool preferTop READ preferTop NOTIFY currentChanged)
    Q_PROPERTY(int serial READ serial NOTIFY currentChanged)

public:
    enum Kind { Message, Success, Error, Info };
    Q_ENUM(Kind)

    static constexpr int kVisibleMs = 2800;
    static constexpr int kSlideMs = 450;

    explicit AppToast(QObject* parent = nullptr);

    Q_INVOKABLE void show(const QString& text, AppToast::Kind kind = Message,
                          bool preferTop = false);
    Q_INVOKABLE void error(const QString& text, bool preferTop = false) {
        show(text, Error, preferTop);
    }
    Q_INVOKABLE void success(const QString& text) { show(text, Success); }
    Q_INVOKABLE void info(const QString& text) { show(text, Info); }
    // Closes the current toast at once, without the slide-out.
    Q_INVOKABLE void hide();

    bool isVisible() const { return m_visible; }
    bool isLeaving() const { return m_leaving; }
    QString text() const { return m_text; }
    Kind kind() const { return m_kind; }
    bool preferTop() const { return m_preferTop; }
    // Changes with every toast, so the view restarts its entrance.
    int serial() const { return m_serial; }

    // The display timer and the slide-out timer, exposed for tests.
    QTimer& displayTimer() { return m_displayTimer; }
    QTimer& exitTimer() { return m_exitTimer; }

signals:
    void currentChanged();
    void leavingChanged();

private:
    void setLeaving(bool leaving);

    QTimer m_displayTimer;
    QTimer m_exitTimer;
    bool m_visible = false;
    bool m_leaving = false;
    QString m_text;
    Kind m_kind = Message;
    bool m_preferTop = false;
    int m_serial = 0;
};

// The app's one toast controller.
extern const Provider<AppToast> appToastProvider;
