// A console check of the DPAPI store, cross-compiled with mingw-w64 in the
// test run (it links against the real Win32 API) and runnable on Windows.
#ifdef _WIN32

#include "platform/win32/dpapi_file_store.h"

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

int failures = 0;

void check(bool ok, const char* what) {
    if (!ok) {
        std::printf("FAIL: %s\n", what);
        ++failures;
    }
}

}  // namespace

int main() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"quillo-dpapi-check\\secure_storage.dat";

    DpapiFileStore store(path);
    store.removeAll();
    check(!store.read("accessToken"), "fresh store is empty");
    store.write("accessToken", "a");
    store.write("e2e_session_c1", "s");
    check(DpapiFileStore(path).read("accessToken") == std::string("a"), "survives a restart");
    check(store.keys().size() == 2, "lists its keys");
    store.remove("accessToken");
    check(!store.read("accessToken"), "removes a key");

    std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc) << "not a protected blob";
    try {
        store.read("e2e_session_c1");
        check(false, "damaged file is refused");
    } catch (const DpapiStoreError& e) {
        check(std::string(e.what()).find("CryptUnprotectData") != std::string::npos,
              "damage names CryptUnprotectData");
    }
    store.removeAll();
    store.write("x", "y");
    check(store.keys().size() == 1, "a reset store takes new entries");
    store.removeAll();

    std::printf("%s\n", failures == 0 ? "dpapi store: ok" : "dpapi store: FAILED");
    return failures == 0 ? 0 : 1;
}

#endif  // _WIN32
