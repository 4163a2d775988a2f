// A console check of the DPAPI store, cross-compiled with mingw-w64 in the
// test run (it links against the real Win32 API) and runnable on Windows.
#ifdef _WIN32

#include "check.h"
#include "platform/credential_codec.h"
#include "platform/win32/dpapi_file_store.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <wincrypt.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes contents(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void overwrite(const std::wstring& path, const Bytes& bytes) {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Where each record of a store file starts, by its marker and length.
std::vector<std::size_t> recordStarts(const Bytes& bytes) {
    std::vector<std::size_t> starts;
    std::size_t pos = 4;
    while (pos + 8 <= bytes.size() && std::memcmp(bytes.data() + pos, "QDR1", 4) == 0) {
        starts.push_back(pos);
        const std::size_t length = (std::size_t(bytes[pos + 4]) << 24) |
                                   (std::size_t(bytes[pos + 5]) << 16) |
                                   (std::size_t(bytes[pos + 6]) << 8) | bytes[pos + 7];
        pos += 8 + length;
    }
    return starts;
}

// Every file in the store's folder: no copy, no temporary file is left.
std::vector<std::wstring> filesBeside(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// The entries every case starts from: tokens and the keys that share the file.
const DpapiFileStore::Entries kEntries = {
    {"accessToken", "token"},
    {"e2e_identity_private", "private-key"},
    {"e2e_session_c1", "s\xc3\xa9ssion \xf0\x9f\x94\x91"},
    {"journal_vault_key_v1", ""},
};

DpapiFileStore::Entries readAll(DpapiFileStore& store) {
    DpapiFileStore::Entries out;
    for (const std::string& key : store.keys()) out[key] = store.read(key).value_or("<none>");
    return out;
}

void fill(const std::wstring& path) {
    DpapiFileStore store(path);
    store.removeAll();
    for (const auto& [key, value] : kEntries) store.write(key, value);
}

// A damaged record costs its own entry only; the rest is salvaged into a file
// that replaces the damaged one, and no copy of the damaged bytes is kept.
void damagedRecords(const std::wstring& folder, const std::wstring& path) {
    struct Case {
        const char* name;
        int damagedRecord;  // index into the file's records, in key order
        bool truncate;      // cut the file inside that record instead of flipping a byte
    };
    const Case cases[] = {
        {"a flipped byte in the first record", 0, false},
        {"a flipped byte in the third record", 2, false},
        {"the file cut inside its last record", 3, true},
    };
    for (const Case& c : cases) {
        fill(path);
        Bytes bytes = contents(path);
        const std::vector<std::size_t> starts = recordStarts(bytes);
        check(starts.size() == kEntries.size(), std::string(c.name) + ": one record per entry");
        if (starts.size() != kEntries.size()) continue;
        const std::size_t at = starts[std::size_t(c.damagedRecord)];
        const std::size_t end = std::size_t(c.damagedRecord) + 1 < starts.size()
                                    ? starts[std::size_t(c.damagedRecord) + 1]
                                    : bytes.size();
        if (c.truncate) {
            bytes.resize(at + 40);
        } else {
            // Inside the protected data near the blob's end, which its
            // signature covers.
            bytes[end - 30] ^= 0x01;
        }
        overwrite(path, bytes);

        DpapiFileStore reopened(path);
        DpapiFileStore::Entries expected = kEntries;
        expected.erase(std::next(expected.begin(), c.damagedRecord));
        check(readAll(reopened) == expected, std::string(c.name) + ": the other entries stay");
        check(recordStarts(contents(path)).size() == expected.size(),
              std::string(c.name) + ": the file is rewritten without the damaged record");
        check(filesBeside(folder) == std::vector<std::wstring>{L"secure_storage.dat"},
              std::string(c.name) + ": no copy of the damaged file is kept");
        reopened.write("accessToken", "fresh");
        check(DpapiFileStore(path).read("accessToken") == std::string("fresh"),
              std::string(c.name) + ": writes work afterwards");
    }
}

// Nothing in the file can be told apart as a record: the store starts empty.
void unreadableFile(const std::wstring& folder, const std::wstring& path) {
    fill(path);
    overwrite(path, Bytes(300, 0x07));
    DpapiFileStore store(path);
    check(store.keys().empty(), "a file of noise reads as an empty store");
    check(filesBeside(folder).empty(), "a file of noise is removed, and no copy kept");
    store.write("x", "y");
    check(DpapiFileStore(path).read("x") == std::string("y"), "a removed store takes new entries");
}

// Files of the older layout (every entry in one protected blob) are read, and
// rewritten one record per entry at the next change.
void olderLayout(const std::wstring& folder, const std::wstring& path) {
    Bytes plain = credential_codec::encode(kEntries);
    DATA_BLOB in{DWORD(plain.size()), plain.data()};
    DATA_BLOB out{0, nullptr};
    check(CryptProtectData(&in, L"old", nullptr, nullptr, nullptr, 0, &out) != FALSE,
          "protecting the older file");
    Bytes sealed(out.pbData, out.pbData + out.cbData);
    LocalFree(out.pbData);

    overwrite(path, sealed);
    DpapiFileStore store(path);
    check(readAll(store) == kEntries, "an older file is read whole");
    store.write("me", "{}");
    const Bytes rewritten = contents(path);
    check(rewritten.size() > 4 && std::memcmp(rewritten.data(), "QDS2", 4) == 0,
          "an older file is rewritten in the new layout at a change");
    check(recordStarts(rewritten).size() == kEntries.size() + 1, "one record per entry");

    // In the older layout damage anywhere loses every entry: nothing to salvage.
    sealed[sealed.size() / 2] ^= 0x01;
    overwrite(path, sealed);
    check(DpapiFileStore(path).keys().empty(), "a damaged older file reads as an empty store");
    check(filesBeside(folder).empty(), "a damaged older file is removed");
}

}  // namespace

int main() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"quillo-dpapi-check";
    const std::wstring path = folder + L"\\secure_storage.dat";

    DpapiFileStore store(path);
    store.removeAll();
    check(!store.read("accessToken"), "fresh store is empty");
    store.write("accessToken", "a");
    store.write("e2e_session_c1", "s");
    check(DpapiFileStore(path).read("accessToken") == std::string("a"), "survives a restart");
    check(store.keys().size() == 2, "lists its keys");
    store.remove("accessToken");
    check(!store.read("accessToken"), "removes a key");
    const Bytes file = contents(path);
    check(std::search(file.begin(), file.end(), std::begin("e2e_session"),
                      std::end("e2e_session") - 1) == file.end(),
          "keys never appear in the clear");

    damagedRecords(folder, path);
    unreadableFile(folder, path);
    olderLayout(folder, path);
    store.removeAll();

    return checkVerdict("dpapi store");
}

#endif  // _WIN32
