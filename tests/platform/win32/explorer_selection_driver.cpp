// A console check of the Explorer hand-over of shared files, cross-compiled
// with mingw-w64 in the test run and run under Wine: folder parts of paths,
// and the refusals (nothing to show, a file the shell cannot resolve). Opening
// a real Explorer window is left to a person at a Windows desktop.
#ifdef _WIN32

#include "check.h"
#include "platform/win32/explorer_selection.h"

int main() {
    const struct {
        const wchar_t* path;
        const wchar_t* folder;
    } folders[] = {
        {L"C:\\Users\\anna\\AppData\\report.pdf", L"C:\\Users\\anna\\AppData"},
        {L"C:/Users/anna/report.pdf", L"C:\\Users\\anna"},
        {L"C:\\report.pdf", L"C:\\"},
        {L"report.pdf", L"report.pdf"},
    };
    for (const auto& c : folders) {
        const std::wstring folder = explorerFolderOf(c.path);
        check(folder == c.folder, "the folder of a path");
    }

    bool refusedEmpty = false;
    try {
        showFilesSelectedInExplorer({});
    } catch (const ExplorerSelectionError&) {
        refusedEmpty = true;
    }
    check(refusedEmpty, "an empty list is refused");

    bool refusedMissing = false;
    try {
        showFilesSelectedInExplorer({L"C:\\no-such-folder-quillo\\missing.pdf"});
    } catch (const ExplorerSelectionError&) {
        refusedMissing = true;
    }
    check(refusedMissing, "a file the shell cannot resolve is refused");
    return checkVerdict("explorer selection");
}

#endif  // _WIN32
