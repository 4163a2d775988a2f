/*
 * Keeps a map of credentials in one file, sealing each entry separately with DPAPI. Reads and
 * changes alike start in load(), which parses the file into a map and, if it met damage, puts a
 * salvaged file in its place; a change then edits the map and hands it to save(), which writes the
 * whole file anew. No entries are cached between calls, so each call sees what is on disk at that
 * moment. Nothing here locks across a load and the save after it, so callers must keep changes to
 * one path from overlapping. The free functions at the end expose the same sealing for single
 * blobs, without the file layout.
 */
#ifdef _WIN32

#include "platform/win32/dpapi_file_store.h"

#include "platform/credential_codec.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <wincrypt.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr wchar_t kDescription[] = L"Quillo secure storage";
constexpr char kFileMagic[4] = {'Q', 'D', 'S', '2'};
constexpr char kRecordMagic[4] = {'Q', 'D', 'R', '1'};
// Four bytes of marker plus four of length; the sealed blob starts right after.
constexpr std::size_t kRecordHeaderSize = 8;
// 64 MiB, which also keeps the size within the DWORD that ReadFile takes.
constexpr LONGLONG kMaxFileBytes = 64LL * 1024 * 1024;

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
    // Both values are tested because Windows calls differ in how they report failure: CreateFileW
    // gives INVALID_HANDLE_VALUE, others give null.
    bool valid() const { return m_h != INVALID_HANDLE_VALUE && m_h != nullptr; }
    HANDLE get() const { return m_h; }
    void close() {
        if (valid()) CloseHandle(m_h);
        // Marks the handle as gone, so that the destructor does not close it a second time.
        m_h = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_h;
};

// Frees (and first clears) a buffer the data protection API allocated.
class LocalBlob {
public:
    // Starts out null, so the destructor has nothing to free when the call that would fill it is
    // never made, as for empty input in unprotectBytes().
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
    // Creates each level from the outermost in, since CreateDirectoryW makes only the last part of
    // a path. For "C:\a\b" the cuts fall at i = 2, 4 and 6: "C:" is skipped, then "C:\a" and
    // "C:\a\b" are created. Starting at 1 keeps a leading slash from yielding an empty part, and
    // testing i against the size first means the end of the string counts as a cut.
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
    // The first call returns the size with the terminator, the second the length without it, so
    // the resize drops the extra character: a value of 4 characters gives 5, then 4. An unset
    // variable gives an empty string.
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD written = GetEnvironmentVariableW(name, value.data(), size);
    value.resize(written);
    return value;
}

// The bytes of one protected blob; nothing when the system cannot open it for
// this account.
std::optional<std::string> unprotectBytes(const std::uint8_t* data, std::size_t size) {
    DATA_BLOB in{static_cast<DWORD>(size), const_cast<BYTE*>(data)};
    LocalBlob out;
    // Empty input is turned away before the system is asked. The flag makes the call fail where it
    // would otherwise prompt the user.
    if (size == 0 || !CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr,
                                         CRYPTPROTECT_UI_FORBIDDEN, &out.blob)) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(out.blob.pbData), out.blob.cbData);
}

std::string protectBytes(const std::uint8_t* data, std::size_t size, const wchar_t* description) {
    DATA_BLOB in{static_cast<DWORD>(size), const_cast<BYTE*>(data)};
    LocalBlob out;
    if (!CryptProtectData(&in, description, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out.blob)) {
        throw DpapiStoreError(errorText("CryptProtectData", GetLastError()));
    }
    return std::string(reinterpret_cast<const char*>(out.blob.pbData), out.blob.cbData);
}

// The entry or entries of one protected blob; nothing when the system cannot
// open it for this account (which it does not tell apart from damage) or when
// what it holds is not a whole encoding.
std::optional<credential_codec::Entries> unprotect(const std::uint8_t* data, std::size_t size) {
    std::optional<std::string> plain = unprotectBytes(data, size);
    if (!plain) return std::nullopt;
    std::optional<credential_codec::Entries> entries = credential_codec::decode(
        reinterpret_cast<const std::uint8_t*>(plain->data()), plain->size());
    // The decrypted bytes are cleared once decoded, whether or not decoding succeeded; the entries
    // returned are still plain text.
    SecureZeroMemory(plain->data(), plain->size());
    return entries;
}

std::vector<std::uint8_t> protect(const std::vector<std::uint8_t>& plain) {
    const std::string sealed = protectBytes(plain.data(), plain.size(), kDescription);
    return std::vector<std::uint8_t>(sealed.begin(), sealed.end());
}

bool startsWith(const std::vector<std::uint8_t>& bytes, std::size_t at, const char (&magic)[4]) {
    // The size is checked first, so memcmp never reads past the end of a short file.
    return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, magic, 4) == 0;
}

std::uint32_t bigEndianU32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// The entries of the records that open; `damaged` counts the stretches that
// do not. After a damaged stretch the next record is found by its marker.
DpapiFileStore::Entries openRecords(const std::vector<std::uint8_t>& bytes, int& damaged) {
    DpapiFileStore::Entries entries;
    std::size_t pos = sizeof kFileMagic;
    const auto skipDamage = [&] {
        ++damaged;
        // The search starts one byte past pos, because the marker at pos may itself be intact with
        // a bad length or blob behind it; starting at pos would find it again forever. With no
        // marker left, the search returns the end and the loop stops, so one unreadable tail
        // counts as one stretch.
        const auto found = std::search(bytes.begin() + std::ptrdiff_t(pos) + 1, bytes.end(),
                                       std::begin(kRecordMagic), std::end(kRecordMagic));
        pos = std::size_t(found - bytes.begin());
    };
    while (pos < bytes.size()) {
        // pos is below the size here, so the subtraction cannot wrap around.
        if (bytes.size() - pos < kRecordHeaderSize || !startsWith(bytes, pos, kRecordMagic)) {
            skipDamage();
            continue;
        }
        const std::uint32_t length = bigEndianU32(bytes.data() + pos + 4);
        // Compares with what is left rather than adding to pos, so a huge damaged length cannot
        // overflow. In a file of 112 bytes with pos at 4, a length of 100 just fits (112 - 4 - 8),
        // and pos then moves to 112, the end.
        if (length == 0 || length > bytes.size() - pos - kRecordHeaderSize) {
            skipDamage();
            continue;
        }
        const std::optional<credential_codec::Entries> entry =
            unprotect(bytes.data() + pos + kRecordHeaderSize, length);
        // save() seals exactly one entry per record, so any other count is damage. The check also
        // guarantees that begin() below points at an entry.
        if (!entry || entry->size() != 1) {
            skipDamage();
            continue;
        }
        // If a key occurs in two records, the later one wins.
        entries[entry->begin()->first] = entry->begin()->second;
        pos += kRecordHeaderSize + length;
    }
    return entries;
}

// An empty result can mean a missing file, an empty one or one over the size limit; `exists` tells
// the first from the others. load() takes a missing file as an empty store but the other two as
// damage. Failures to open or read an existing file throw.
std::vector<std::uint8_t> readWholeFile(const std::wstring& path, bool& exists) {
    exists = false;
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
        throw DpapiStoreError(errorText("secure store: CreateFile", code));
    }
    exists = true;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) {
        throw DpapiStoreError(errorText("secure store: GetFileSizeEx", GetLastError()));
    }
    // Far beyond any store of ours: read as damage rather than into memory.
    if (size.QuadPart > kMaxFileBytes) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD got = 0;
    if (!bytes.empty() &&
        (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) ||
         got != bytes.size())) {
        throw DpapiStoreError(errorText("secure store: ReadFile", GetLastError()));
    }
    return bytes;
}

}  // namespace

DpapiFileStore::DpapiFileStore(std::wstring filePath) : m_filePath(std::move(filePath)) {}

DpapiFileStore::Entries DpapiFileStore::load() {
    bool exists = false;
    const std::vector<std::uint8_t> bytes = readWholeFile(m_filePath, exists);
    if (!exists) return {};
    int damaged = 0;
    Entries entries;
    // A file holding only the marker is a valid empty store: openRecords() finds nothing after it
    // and reports no damage.
    if (startsWith(bytes, 0, kFileMagic)) {
        entries = openRecords(bytes, damaged);
    } else {
        // The older layout: every entry in one blob, all or nothing.
        std::optional<credential_codec::Entries> all = unprotect(bytes.data(), bytes.size());
        if (all) {
            entries = std::move(*all);
        } else {
            damaged = 1;
        }
    }
    // Even read() and keys() can therefore change the file on disk. An undamaged file in the older
    // layout is left as it is until the next save().
    if (damaged > 0) {
        // What opened is salvaged into a file that replaces the damaged one;
        // should that fail, the entries still serve this call and the next
        // call tries again.
        try {
            // With nothing salvaged the file is deleted, and later calls find an empty store.
            if (entries.empty()) {
                removeAll();
            } else {
                save(entries);
            }
        } catch (const DpapiStoreError&) {
        }
    }
    return entries;
}

void DpapiFileStore::save(const Entries& entries) {
    std::vector<std::uint8_t> out(std::begin(kFileMagic), std::end(kFileMagic));
    for (const auto& entry : entries) {
        // The plain encoding exists only for this one entry and is wiped on both paths, also when
        // sealing throws.
        std::vector<std::uint8_t> plain = credential_codec::encode({entry});
        std::vector<std::uint8_t> blob;
        try {
            blob = protect(plain);
        } catch (...) {
            credential_codec::wipe(plain);
            throw;
        }
        credential_codec::wipe(plain);
        out.insert(out.end(), std::begin(kRecordMagic), std::end(kRecordMagic));
        const auto length = static_cast<std::uint32_t>(blob.size());
        // Most significant byte first, as bigEndianU32() reads it: a length of 300 is written as
        // 0, 0, 1, 44.
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(length >> shift));
        out.insert(out.end(), blob.begin(), blob.end());
    }

    makeFolders(folderOf(m_filePath));
    // A crash mid-write leaves the old file whole: write beside it, then swap.
    const std::wstring temp = m_filePath + L".tmp";
    // The temporary file sits in the same folder, so the move below stays on one volume.
    // CREATE_ALWAYS overwrites one left behind by an interrupted save.
    Handle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) throw DpapiStoreError(errorText("secure store: CreateFile", GetLastError()));
    DWORD written = 0;
    // A short write counts as failure. The flush gets the bytes to disk before the swap, so the
    // new name does not come to stand for contents still waiting in the cache.
    const bool ok =
        WriteFile(file.get(), out.data(), static_cast<DWORD>(out.size()), &written, nullptr) &&
        written == out.size() && FlushFileBuffers(file.get());
    // Taken before close() and DeleteFileW, which can change the last error. It means something
    // only when ok is false.
    const DWORD writeError = GetLastError();
    // The file was opened without sharing, so it has to be closed before it can be deleted or
    // moved.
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

std::optional<std::string> DpapiFileStore::read(const std::string& key) {
    const Entries entries = load();
    const auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    return it->second;
}

void DpapiFileStore::write(const std::string& key, const std::string& value) {
    // If the file exists but cannot be read, load() throws here, before save() could replace it
    // with a store holding just this key.
    Entries entries = load();
    entries[key] = value;
    save(entries);
}

void DpapiFileStore::remove(const std::string& key) {
    Entries entries = load();
    // An unknown key causes no rewrite.
    if (entries.erase(key) > 0) save(entries);
}

std::vector<std::string> DpapiFileStore::keys() {
    std::vector<std::string> out;
    for (const auto& entry : load()) out.push_back(entry.first);
    return out;
}

void DpapiFileStore::removeAll() {
    if (!DeleteFileW(m_filePath.c_str())) {
        const DWORD code = GetLastError();
        // A store that is already gone counts as removed.
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
            throw DpapiStoreError(errorText("secure store: DeleteFile", code));
        }
    }
}

std::string dpapiProtectBlob(const std::string& plain) {
    return protectBytes(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(), nullptr);
}

std::optional<std::string> dpapiUnprotectBlob(const std::string& sealed) {
    return unprotectBytes(reinterpret_cast<const std::uint8_t*>(sealed.data()), sealed.size());
}

std::wstring dpapiDefaultStorePath(const std::wstring& fileName) {
    std::wstring base = environment(L"APPDATA");
    // Falls back from APPDATA to the profile's usual roaming folder, and from there to the current
    // directory. The folders need not exist yet: save() creates them.
    if (base.empty()) {
        const std::wstring profile = environment(L"USERPROFILE");
        base = profile.empty() ? std::wstring(L".") : profile + L"\\AppData\\Roaming";
    }
    return base + L"\\brontel\\quillo\\" + fileName;
}

#endif  // _WIN32
