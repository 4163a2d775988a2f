/*
 * Adapts the DPAPI file store to the application's CredentialStore interface, so callers deal only
 * in Qt types. Strings cross into the store as UTF-8 and come back the same way, and a
 * DpapiStoreError leaves as a CredentialStoreError. The factory at the end builds the adapter on a
 * given path or on the per-user default. Sealing and opening single blobs bypasses the store's
 * file altogether.
 */
#ifdef _WIN32

#include "platform/credential_store.h"
#include "platform/win32/dpapi_file_store.h"

namespace {

// Carries the Qt-free store's errors over as the app's own error type.
class DpapiCredentialStore : public CredentialStore {
public:
    explicit DpapiCredentialStore(const QString& path) : m_store(path.toStdWString()) {}

    std::optional<QString> read(const QString& key) override {
        // The return type is spelled out because the two returns differ, std::nullopt and a
        // QString, and a lambda cannot deduce one type from both.
        return guarded([&]() -> std::optional<QString> {
            const std::optional<std::string> value = m_store.read(key.toStdString());
            if (!value) return std::nullopt;
            return QString::fromStdString(*value);
        });
    }
    void write(const QString& key, const QString& value) override {
        guarded([&] { m_store.write(key.toStdString(), value.toStdString()); });
    }
    void remove(const QString& key) override {
        guarded([&] { m_store.remove(key.toStdString()); });
    }
    QStringList keys() override {
        return guarded([&] {
            QStringList out;
            for (const std::string& key : m_store.keys()) out << QString::fromStdString(key);
            return out;
        });
    }
    void removeAll() override {
        guarded([&] { m_store.removeAll(); });
    }
    QString filePath() const override { return QString::fromStdWString(m_store.filePath()); }

    // The watcher's hand-off file is exactly a DPAPI blob of this user, which
    // the watcher opens with the system alone.
    QByteArray sealBlob(const QByteArray& plain) override {
        return guarded([&] {
            const std::string sealed = dpapiProtectBlob(plain.toStdString());
            // The size is passed along because sealed bytes may contain zeros, at which a plain C
            // string would end.
            return QByteArray(sealed.data(), qsizetype(sealed.size()));
        });
    }
    QByteArray openBlob(const QByteArray& sealed) override {
        // This needs no guarded(): failure comes back as an empty optional, not as a
        // DpapiStoreError. Empty input ends in the same throw.
        const std::optional<std::string> plain = dpapiUnprotectBlob(sealed.toStdString());
        if (!plain)
            throw CredentialStoreError(QStringLiteral("the file does not open for this user"));
        return QByteArray(plain->data(), qsizetype(plain->size()));
    }

private:
    template <typename F>
    auto guarded(F f) -> decltype(f()) {
        // Only DpapiStoreError is translated; any other exception, such as std::bad_alloc, passes
        // through unchanged. The decltype return lets the same wrapper serve lambdas that return
        // nothing.
        try {
            return f();
        } catch (const DpapiStoreError& e) {
            throw CredentialStoreError(QString::fromStdString(e.what()));
        }
    }

    DpapiFileStore m_store;
};

}  // namespace

QString defaultCredentialStorePath() {
    return QString::fromStdWString(
        dpapiDefaultStorePath(QString::fromLatin1(kCredentialStoreFileName).toStdWString()));
}

std::shared_ptr<CredentialStore> createPlatformCredentialStore(const QString& filePath) {
    return std::make_shared<DpapiCredentialStore>(filePath.isEmpty() ? defaultCredentialStorePath()
                                                                     : filePath);
}

#endif  // _WIN32
