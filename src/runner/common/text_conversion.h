#pragma once
// Turning the process's command line into the client's UTF-8 arguments. Both
// hosts use the same rule: an argument that is not valid text is passed on as
// an empty string in its place, so the others keep their positions.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillo::runner {

// Strict UTF-16 to UTF-8: an unpaired surrogate gives nothing.
std::optional<std::string> utf16ToUtf8(std::u16string_view text);

bool isValidUtf8(std::string_view text);

// Windows: the arguments as the system split them, the program's path first.
std::vector<std::string> argumentsFromUtf16(const std::vector<std::u16string>& argv);

// Linux: argv as the process received it (bytes, expected UTF-8).
std::vector<std::string> argumentsFromUtf8(int argc, const char* const* argv);

}  // namespace quillo::runner
