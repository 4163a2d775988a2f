#pragma once
// Qt-free: built into the client on Windows and cross-compiled with mingw-w64
// in the test run.

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The entries of the application in one file, each protected on its own with
// the Windows data protection API for the current user, so that damage costs
// only the entries it hits. Each call reads (and, to change it, rewrites) the
// whole file.
//
// File layout: "QDS2", then one record per entry: "QDR1", a big-endian u32
// length and the protected blob of that one encoded entry. Files of the older
// layout (one protected blob of every entry) are read and rewritten in the new
// one at the next change.
//
// Damage never throws: the records that open are salvaged into a new file that
// replaces the damaged one whole, and the damaged bytes are not kept. A record
// the system will not open for this Windows account counts as damaged (the
// system does not tell the two apart). Other failures throw DpapiStoreError.
class DpapiStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DpapiFileStore {
public:
    // Keys and values are UTF-8.
    using Entries = std::map<std::string, std::string>;

    explicit DpapiFileStore(std::wstring filePath);

    std::optional<std::string> read(const std::string& key);
    void write(const std::string& key, const std::string& value);
    void remove(const std::string& key);
    std::vector<std::string> keys();
    // Deletes the file without reading it, so any store can be reset.
    void removeAll();

    const std::wstring& filePath() const { return m_filePath; }

private:
    Entries load();
    void save(const Entries& entries);

    std::wstring m_filePath;
};

// One blob protected whole for the current Windows user (no description, no
// extra entropy, never a prompt): the form another program of this user opens
// with CryptUnprotectData alone. Protecting throws DpapiStoreError; opening
// answers nothing for bytes the system will not open for this user.
std::string dpapiProtectBlob(const std::string& plain);
std::optional<std::string> dpapiUnprotectBlob(const std::string& sealed);

// %APPDATA%\brontel\quillo\<fileName>; the roaming application-data folder
// when APPDATA is not set.
std::wstring dpapiDefaultStorePath(const std::wstring& fileName);
