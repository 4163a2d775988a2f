#pragma once
// Process helpers of the Win32 runner.

#include <string>
#include <vector>

// Creates a console for the process and points stdout and stderr at it.
void openDebugConsole();

// The process's command-line arguments without the program's path, in UTF-8.
// An argument that is not valid UTF-16 becomes an empty string in its place.
std::vector<std::string> commandLineArgumentsUtf8();

// Strict UTF-16 to UTF-8; invalid input (an unpaired surrogate) or a null
// pointer gives an empty string.
std::string toUtf8(const wchar_t* utf16);
