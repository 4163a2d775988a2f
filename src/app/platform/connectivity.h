#pragma once
// The operating system's network link, as lists of link kinds: a one-shot
// check and a change signal. Any kind other than `none` counts as a link.

#include <QList>
#include <QObject>

#include <QCoro/QCoroTask>

enum class ConnectivityResult { wifi, ethernet, mobile, vpn, bluetooth, other, none };

class ConnectivitySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Throws std::runtime_error when the platform cannot tell.
    virtual QCoro::Task<QList<ConnectivityResult>> check() = 0;

signals:
    void changed(const QList<ConnectivityResult>& results);
};

// Over QNetworkInformation; without a usable backend `check` throws.
class QtConnectivitySource final : public ConnectivitySource {
    Q_OBJECT
public:
    explicit QtConnectivitySource(QObject* parent = nullptr);
    QCoro::Task<QList<ConnectivityResult>> check() override;

private:
    QList<ConnectivityResult> current() const;
    bool m_subscribed = false;
};
