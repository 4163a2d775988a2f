#pragma once
// Qt-free: built into the client on Windows and cross-compiled with mingw-w64
// in the test run.

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Every entry of the application in one file protected with the Windows data
// protection API for the current user. Each call reads (and, to change it,
// rewrites) the whole file. Failures throw DpapiStoreError; a file that can no
// longer be unprotected fails with a text naming CryptUnprotectData.
class DpapiStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DpapiFileStore {
public:
    // Keys and values are UTF-8.
    using Entries = std::map<std::string, std::string>;

    explicit DpapiFileStore(std::wstring filePath);

    std::optional<std::string> read(const std::string& key) const;
    void write(const std::string& key, const std::string& value);
    void remove(const std::string& key);
    std::vector<std::string> keys() const;
    // Deletes the file without reading it, so a damaged store can be reset.
    void removeAll();

    const std::wstring& filePath() const { return m_filePath; }

private:
    Entries load() const;
    void save(const Entries& entries);

    std::wstring m_filePath;
};

// %APPDATA%\brontel\quillo\<fileName>; the roaming application-data folder
// when APPDATA is not set.
std::wstring dpapiDefaultStorePath(const std::wstring& fileName);
