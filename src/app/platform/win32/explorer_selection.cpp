/*
 * Turns a list of paths into shell item lists and asks Explorer to open one folder with those
 * items selected. The folder comes from the first path, and paths that lie elsewhere are left out.
 * COM is held only for the length of the call. A path that does not resolve, or a refusal by the
 * shell, leaves as an exception.
 */
#ifdef _WIN32

#include "platform/win32/explorer_selection.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <memory>

namespace {

struct IdListFree {
    void operator()(ITEMIDLIST* list) const { ILFree(list); }
};
using IdList = std::unique_ptr<ITEMIDLIST, IdListFree>;

std::wstring withBackslashes(std::wstring path) {
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

// Exception text is made of plain chars, so a character outside ASCII becomes '?': "C:\é.pdf"
// reads "C:\?.pdf".
std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

IdList resolve(const std::wstring& path) {
    IdList list(ILCreateFromPathW(path.c_str()));
    if (!list) throw ExplorerSelectionError("the shell cannot resolve " + narrow(path));
    return list;
}

}  // namespace

std::wstring explorerFolderOf(const std::wstring& path) {
    const std::wstring native = withBackslashes(path);
    const std::size_t slash = native.find_last_of(L'\\');
    // A bare file name has no folder part and comes back whole.
    if (slash == std::wstring::npos) return native;
    // "C:\file" keeps the drive's root.
    if (slash == 2 && native.size() > 1 && native[1] == L':') return native.substr(0, 3);
    return native.substr(0, slash);
}

void showFilesSelectedInExplorer(const std::vector<std::wstring>& paths) {
    if (paths.empty()) throw ExplorerSelectionError("nothing to show");
    // The shell's item lists need COM on this thread; a thread that already
    // runs another apartment model keeps it.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE (COM was already set up here) counts as success and must be balanced too; a failed
    // call must not be. comEnd stands before the item lists, so they are freed while COM is still
    // up.
    const bool ownCom = SUCCEEDED(com);
    struct ComEnd {
        bool own;
        ~ComEnd() {
            if (own) CoUninitialize();
        }
    } comEnd{ownCom};

    const std::wstring folderPath = explorerFolderOf(paths.front());
    IdList folder = resolve(folderPath);
    // The entries of children point into the lists that items owns, so items must live until the
    // shell call returns. Growing the vector moves only the owning pointers, not the lists. The
    // first path lies in its own folder, so children is not empty.
    std::vector<IdList> items;
    std::vector<LPCITEMIDLIST> children;
    for (const std::wstring& path : paths) {
        const std::wstring native = withBackslashes(path);
        if (explorerFolderOf(native) != folderPath) continue;  // one folder per window
        items.push_back(resolve(native));
        children.push_back(ILFindLastID(items.back().get()));
    }
    const HRESULT shown = SHOpenFolderAndSelectItems(
        folder.get(), static_cast<UINT>(children.size()), children.data(), 0);
    if (FAILED(shown))
        throw ExplorerSelectionError("the shell did not open the folder (error " +
                                     std::to_string(static_cast<unsigned long>(shown)) + ")");
}

#endif  // _WIN32
