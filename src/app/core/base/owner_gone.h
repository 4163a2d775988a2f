#pragma once
// A coroutine whose owner was destroyed while it awaited (sign-out, shutdown)
// must not touch the owner again when it resumes. It throws OwnerGone instead:
// not a std::exception, so a catch that skips one bad row lets it pass, and a
// detached task ends on it quietly.

#include <memory>

struct OwnerGone {};

// `alive` is the owner's flag, copied into the coroutine before its first
// await and cleared by the owner's destructor.
inline void throwIfOwnerGone(const std::shared_ptr<bool>& alive) {
    if (!*alive) throw OwnerGone{};
}
