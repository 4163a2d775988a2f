#pragma once
// A loopback TLS listener with a self-signed certificate made at test time, so
// the client meets a certificate it must not trust. In silent mode it accepts
// connections and never answers, so the client's connect limit runs out.

#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTemporaryDir>

class LocalTlsServer : public QTcpServer {
public:
    enum class Mode { Handshake, Silent };
    explicit LocalTlsServer(Mode mode);

    // Makes the certificate and listens on a free loopback port.
    bool start();
    QString url() const;
    int acceptedConnections() const { return m_accepted; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    Mode m_mode;
    QTemporaryDir m_dir;
    QSslCertificate m_certificate;
    QSslKey m_key;
    int m_accepted = 0;
    QList<QPointer<QObject>> m_sockets;
};
