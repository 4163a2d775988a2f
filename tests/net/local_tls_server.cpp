/*
 * Runs the openssl command line tool to make a throwaway key and certificate, then serves TLS with
 * them on loopback. In Handshake mode start() must succeed before a client connects, because
 * incomingConnection() gives each socket the key and certificate loaded there.
 */
#include "local_tls_server.h"

#include <QFile>
#include <QProcess>
#include <QSslSocket>

LocalTlsServer::LocalTlsServer(Mode mode) : m_mode(mode) {}

bool LocalTlsServer::start() {
    if (m_mode == Mode::Handshake) {
        const QString keyPath = m_dir.filePath("key.pem");
        const QString certPath = m_dir.filePath("cert.pem");
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                  keyPath, "-out", certPath, "-days", "1", "-subj", "/CN=127.0.0.1",
                                  "-addext", "subjectAltName=IP:127.0.0.1"});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) return false;
        QFile keyFile(keyPath);
        QFile certFile(certPath);
        if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly)) return false;
        m_key = QSslKey(keyFile.readAll(), QSsl::Rsa);
        m_certificate = QSslCertificate(certFile.readAll());
        if (m_key.isNull() || m_certificate.isNull()) return false;
    }
    // Port 0 lets the system pick a free port. url() reads it back through serverPort(), so call
    // url() after this succeeds.
    return listen(QHostAddress::LocalHost, 0);
}

QString LocalTlsServer::url() const {
    return QStringLiteral("https://127.0.0.1:%1").arg(serverPort());
}

void LocalTlsServer::incomingConnection(qintptr socketDescriptor) {
    ++m_accepted;
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    m_sockets.append(socket);
    // The socket stays open, owned by the server, but no TLS reply goes out and the client's
    // handshake keeps waiting.
    if (m_mode == Mode::Silent) return;
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    socket->startServerEncryption();
}
