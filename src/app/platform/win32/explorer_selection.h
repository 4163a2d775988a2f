#pragma once
// Qt-free: built into the client on Windows and cross-compiled with mingw-w64
// in the test run.

#include <stdexcept>
#include <string>
#include <vector>

class ExplorerSelectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Opens an Explorer window on the folder of the first file with the files
// that lie in that folder selected (SHOpenFolderAndSelectItems), the way
// Windows applications hand a file they made to the user. Paths are absolute,
// with either slash. Throws ExplorerSelectionError for an empty list, a path
// the shell cannot resolve (a missing file) or the shell's refusal.
void showFilesSelectedInExplorer(const std::vector<std::wstring>& paths);

// The folder part of a path ("C:\a\b.pdf" -> "C:\a"), backslashes throughout.
std::wstring explorerFolderOf(const std::wstring& path);
