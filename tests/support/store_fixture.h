/*
 * Gives credential store tests a temporary folder, raw access to the files in it and a catalogue
 * of ways to corrupt them. A test first writes through an opened store so that both files exist,
 * then applies one kind of damage and opens the store again to see how it copes. The list of kinds
 * at the end lets a test run through them in turn.
 */
#pragma once

#include "platform/linux/encrypted_file_credential_store.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A store in a folder of its own that never touches the Secret Service.
class StoreFolder : public ::testing::Test {
protected:
    // The app subfolder is not created here, so overwriting a file directly needs the folder to
    // exist already.
    QString storePath() const { return m_dir.filePath(QStringLiteral("app/secure_storage.dat")); }
    QString keyPath() const { return m_dir.filePath(QStringLiteral("app/secure_storage.key")); }

    std::shared_ptr<EncryptedFileCredentialStore> openStore() const {
        return std::make_shared<EncryptedFileCredentialStore>(
            storePath(), EncryptedFileCredentialStore::KeyPlacement::KeyFileOnly);
    }

    static QByteArray contents(const QString& path) {
        QFile f(path);
        // A file that cannot be opened and an empty one both give an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void overwrite(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    QTemporaryDir m_dir;
};

// The ways a store file is found damaged on disk.
enum class Damage {
    Truncated,
    FlippedCiphertext,
    FlippedTag,
    FlippedHeader,
    WrongKey,
    MissingKey,
    ShortKeyFile,
    Garbage,
    Empty
};

// The switch has no default, so a compiler can warn when a new kind lacks a name; the fallback
// serves values outside the enum.
inline const char* damageName(Damage d) {
    switch (d) {
        case Damage::Truncated:
            return "Truncated";
        case Damage::FlippedCiphertext:
            return "FlippedCiphertext";
        case Damage::FlippedTag:
            return "FlippedTag";
        case Damage::FlippedHeader:
            return "FlippedHeader";
        case Damage::WrongKey:
            return "WrongKey";
        case Damage::MissingKey:
            return "MissingKey";
        case Damage::ShortKeyFile:
            return "ShortKeyFile";
        case Damage::Garbage:
            return "Garbage";
        case Damage::Empty:
            return "Empty";
    }
    return "?";
}

// Rewrites the store file for each kind, with unchanged bytes when only the key is affected. A
// failed assertion returns from this function alone, and the calling test carries on unless it
// checks for fatal failures.
inline void damage(Damage d, const QString& storePath, const QString& keyPath) {
    QFile store(storePath);
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    QByteArray bytes = store.readAll();
    store.close();
    // Keeps the fixed offsets 1 and 20 below in range and distinct from the last byte.
    ASSERT_GT(bytes.size(), 40);
    QByteArray key;
    switch (d) {
        case Damage::Truncated:
            // Integer division keeps the larger half: 101 bytes lose 50 and keep 51.
            bytes.chop(bytes.size() / 2);
            break;
        case Damage::FlippedCiphertext:
            // XOR with a single-bit mask always changes the byte, whatever it held, and leaves the
            // length alone.
            bytes[20] = char(bytes[20] ^ 0x01);
            break;
        case Damage::FlippedTag:
            bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x80);
            break;
        case Damage::FlippedHeader:
            bytes[1] = char(bytes[1] ^ 0x20);
            break;
        case Damage::WrongKey:
            key = QByteArray(32, '\x5a');
            break;
        case Damage::MissingKey:
            ASSERT_TRUE(QFile::remove(keyPath));
            break;
        case Damage::ShortKeyFile:
            // One byte shorter than the 32-byte key written for WrongKey.
            key = QByteArray(31, '\x11');
            break;
        case Damage::Garbage:
            // Keeps the original length, so only the content is wrong.
            bytes = QByteArray(bytes.size(), '\x07');
            break;
        case Damage::Empty:
            bytes.clear();
            break;
    }
    QFile out(storePath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    out.close();
    // Only WrongKey and ShortKeyFile fill the key; otherwise the key file stays as it is, or stays
    // removed for MissingKey.
    if (!key.isEmpty()) {
        QFile k(keyPath);
        ASSERT_TRUE(k.open(QIODevice::WriteOnly | QIODevice::Truncate));
        k.write(key);
    }
}

// Extended by hand: a kind missing here is skipped by tests that loop over the list.
inline const Damage kAllDamage[] = {
    Damage::Truncated,     Damage::FlippedCiphertext, Damage::FlippedTag,
    Damage::FlippedHeader, Damage::WrongKey,          Damage::MissingKey,
    Damage::ShortKeyFile,  Damage::Garbage,           Damage::Empty};
