#pragma once

#include <QByteArray>
#include <QException>
#include <QFuture>
#include <QString>

// A failure of sealing or opening a transfer code. It derives from QException
// so that it travels through QtConcurrent futures to whoever awaits them.
class KeyTransferError : public QException {
public:
    enum class Kind {
        Argument,        // the caller passed something unusable (a seed of the wrong size)
        Format,          // the code is not one this version reads
        Authentication,  // wrong PIN or a damaged code: the GCM tag did not match
        Crypto,          // OpenSSL itself failed
    };

    KeyTransferError(Kind kind, QString message);

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

    void raise() const override { throw *this; }
    KeyTransferError* clone() const override { return new KeyTransferError(*this); }

private:
    Kind m_kind;
    QString m_message;
    QByteArray m_utf8;
};

// Moves the 32-byte identity seed between two devices of one user: the seed is
// sealed under a six-digit PIN into a 77-byte code
//   version(1) | salt(16) | nonce(12) | ciphertext(32) | tag(16)
// with the key from PBKDF2-HMAC-SHA256 (200000 iterations) and AES-256-GCM.
//
// `seal` and `open` run the key derivation on a worker thread and return a
// future (awaitable with QCoro); the `...Blocking` forms do the same work on the
// calling thread.
class KeyTransfer {
public:
    static constexpr int kVersion = 1;
    static constexpr int kSaltLength = 16;
    static constexpr int kNonceLength = 12;
    static constexpr int kSeedLength = 32;
    static constexpr int kTagLength = 16;
    static constexpr int kCodeLength = 1 + kSaltLength + kNonceLength + kSeedLength + kTagLength;
    static constexpr int kIterations = 200000;

    static QFuture<QByteArray> seal(QByteArray seed, QString pin);
    static QFuture<QByteArray> open(QByteArray code, QString pin);

    static QByteArray sealBlocking(const QByteArray& seed, const QString& pin);
    static QByteArray openBlocking(const QByteArray& code, const QString& pin);

    // Six decimal digits, each uniform over 0..9 from the secure generator.
    static QString randomPin();

    static QByteArray deriveKey(const QString& pin, const QByteArray& salt);
    static QByteArray randomBytes(int n);

    // Seals with the given salt and nonce instead of fresh random ones; for
    // known-answer checks only.
    static QByteArray sealWith(const QByteArray& seed, const QString& pin, const QByteArray& salt,
                               const QByteArray& nonce);
};
