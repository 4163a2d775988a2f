#ifdef _WIN32

#include "platform/win32/dpapi_file_store.h"

#include "platform/credential_codec.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <wincrypt.h>

#include <string>

namespace {

constexpr wchar_t kDescription[] = L"Quillo secure storage";

std::string errorText(const char* what, DWORD code) {
    return std::string(what) + " failed (error " + std::to_string(code) + ")";
}

class Handle {
public:
    explicit Handle(HANDLE h) : m_h(h) {}
    ~Handle() {
        if (valid()) CloseHandle(m_h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return m_h != INVALID_HANDLE_VALUE && m_h != nullptr; }
    HANDLE get() const { return m_h; }
    void close() {
        if (valid()) CloseHandle(m_h);
        m_h = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_h;
};

// Frees (and first clears) a buffer the data protection API allocated.
class LocalBlob {
public:
    DATA_BLOB blob{0, nullptr};
    ~LocalBlob() {
        if (blob.pbData != nullptr) {
            SecureZeroMemory(blob.pbData, blob.cbData);
            LocalFree(blob.pbData);
        }
    }
};

std::wstring folderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

void makeFolders(const std::wstring& folder) {
    if (folder.empty()) return;
    for (std::size_t i = 1; i <= folder.size(); ++i) {
        if (i != folder.size() && folder[i] != L'\\' && folder[i] != L'/') continue;
        const std::wstring part = folder.substr(0, i);
        if (part.size() == 2 && part[1] == L':') continue;  // a drive letter
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            throw DpapiStoreError(errorText("secure store: CreateDirectory", GetLastError()));
        }
    }
}

std::wstring environment(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD written = GetEnvironmentVariableW(name, value.data(), size);
    value.resize(written);
    return value;
}

}  // namespace

DpapiFileStore::DpapiFileStore(std::wstring filePath) : m_filePath(std::move(filePath)) {}

DpapiFileStore::Entries DpapiFileStore::load() const {
    Handle file(CreateFileW(m_filePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
        throw DpapiStoreError(errorText("secure store: CreateFile", code));
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) {
        throw DpapiStoreError(errorText("secure store: GetFileSizeEx", GetLastError()));
    }
    if (size.QuadPart > 64 * 1024 * 1024) throw DpapiStoreError("secure store file is corrupt");
    std::vector<std::uint8_t> sealed(static_cast<std::size_t>(size.QuadPart));
    DWORD got = 0;
    if (!sealed.empty() &&
        (!ReadFile(file.get(), sealed.data(), static_cast<DWORD>(sealed.size()), &got, nullptr) ||
         got != sealed.size())) {
        throw DpapiStoreError(errorText("secure store: ReadFile", GetLastError()));
    }
    file.close();

    DATA_BLOB in{static_cast<DWORD>(sealed.size()), sealed.data()};
    LocalBlob out;
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out.blob)) {
        throw DpapiStoreError(errorText("CryptUnprotectData", GetLastError()));
    }
    std::optional<Entries> entries = credential_codec::decode(out.blob.pbData, out.blob.cbData);
    if (!entries) throw DpapiStoreError("secure store content is corrupt");
    return std::move(*entries);
}

void DpapiFileStore::save(const Entries& entries) {
    std::vector<std::uint8_t> plain = credential_codec::encode(entries);
    DATA_BLOB in{static_cast<DWORD>(plain.size()), plain.data()};
    LocalBlob out;
    const BOOL sealed = CryptProtectData(&in, kDescription, nullptr, nullptr, nullptr,
                                         CRYPTPROTECT_UI_FORBIDDEN, &out.blob);
    const DWORD sealError = GetLastError();
    credential_codec::wipe(plain);
    if (!sealed) throw DpapiStoreError(errorText("CryptProtectData", sealError));

    makeFolders(folderOf(m_filePath));
    // A crash mid-write leaves the old file whole: write beside it, then swap.
    const std::wstring temp = m_filePath + L".tmp";
    Handle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) throw DpapiStoreError(errorText("secure store: CreateFile", GetLastError()));
    DWORD written = 0;
    const bool ok = WriteFile(file.get(), out.blob.pbData, out.blob.cbData, &written, nullptr) &&
                    written == out.blob.cbData && FlushFileBuffers(file.get());
    const DWORD writeError = GetLastError();
    file.close();
    if (!ok) {
        DeleteFileW(temp.c_str());
        throw DpapiStoreError(errorText("secure store: WriteFile", writeError));
    }
    if (!MoveFileExW(temp.c_str(), m_filePath.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = GetLastError();
        DeleteFileW(temp.c_str());
        throw DpapiStoreError(errorText("secure store: MoveFileEx", code));
    }
}

std::optional<std::string> DpapiFileStore::read(const std::string& key) const {
    const Entries entries = load();
    const auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    return it->second;
}

void DpapiFileStore::write(const std::string& key, const std::string& value) {
    Entries entries = load();
    entries[key] = value;
    save(entries);
}

void DpapiFileStore::remove(const std::string& key) {
    Entries entries = load();
    if (entries.erase(key) > 0) save(entries);
}

std::vector<std::string> DpapiFileStore::keys() const {
    std::vector<std::string> out;
    for (const auto& entry : load()) out.push_back(entry.first);
    return out;
}

void DpapiFileStore::removeAll() {
    if (!DeleteFileW(m_filePath.c_str())) {
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
            throw DpapiStoreError(errorText("secure store: DeleteFile", code));
        }
    }
}

std::wstring dpapiDefaultStorePath(const std::wstring& fileName) {
    std::wstring base = environment(L"APPDATA");
    if (base.empty()) {
        const std::wstring profile = environment(L"USERPROFILE");
        base = profile.empty() ? std::wstring(L".") : profile + L"\\AppData\\Roaming";
    }
    return base + L"\\brontel\\quillo\\" + fileName;
}

#endif  // _WIN32
