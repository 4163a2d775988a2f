// A console check of the notification-area balloons, cross-compiled with
// mingw-w64 in the test run and run under Wine in a virtual display: the icon
// goes into the shell's notification area, balloons show, replace each other
// and go, and the shell's click on a balloon hands back that balloon's payload.
#ifdef _WIN32

#include "check.h"
#include "platform/win32/balloon_notifier.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// What the shell sends the icon's window when the user clicks its balloon.
void shellSends(BalloonNotifier& notifier, unsigned event) {
    SendMessageW(HWND(notifier.window()), notifier.callbackMessage(), 0, MAKELPARAM(event, 1));
}

}  // namespace

int main() {
    std::vector<std::wstring> clicks;
    BalloonNotifier notifier(L"Quillo",
                             [&clicks](const std::wstring& payload) { clicks.push_back(payload); });
    try {
        notifier.initialize();
    } catch (const BalloonError& e) {
        std::printf("FAIL: the icon is not in the notification area: %s\n", e.what());
        return 1;
    }

    BalloonNotifier::Balloon first;
    first.id = 7;
    first.title = L"Bence in Csal\u00e1d";
    first.body = L"Sz\u00eda! \U0001F44B";
    first.payload = L"c-family";
    first.silent = true;
    first.logoWidth = 16;
    first.logoHeight = 16;
    first.logoPixels.assign(16 * 16, 0xffd03030u);
    notifier.show(first);
    check(notifier.shownId() == 7, "a balloon shows");
    check(notifier.lastHadLogo(), "a balloon carries its logo");

    // Another conversation's balloon replaces it; its click opens that one.
    BalloonNotifier::Balloon second;
    second.id = 9;
    second.title = L"Csilla";
    second.body = std::wstring(400, L'x');  // longer than a balloon holds
    second.payload = L"c-direct";
    second.logoWidth = 16;  // pixels that do not fill the size: no logo
    second.logoHeight = 16;
    second.logoPixels.assign(10, 0xff000000u);
    notifier.show(second);
    check(notifier.shownId() == 9, "a later balloon replaces the one on show");
    check(!notifier.lastHadLogo(), "a logo that cannot be made is left out");
    shellSends(notifier, NIN_BALLOONUSERCLICK);
    check(clicks == std::vector<std::wstring>{L"c-direct"}, "a click hands back the payload");
    check(!notifier.shownId(), "a clicked balloon is gone");

    // Cancelling another number leaves the balloon; its own number takes it down.
    notifier.show(first);
    notifier.cancel(9);
    check(notifier.shownId() == 7, "cancelling another number changes nothing");
    notifier.cancel(7);
    check(!notifier.shownId(), "cancelling its number takes the balloon down");
    shellSends(notifier, NIN_BALLOONUSERCLICK);
    check(clicks.size() == 1, "a click after the balloon went opens nothing");

    // A balloon that timed out is not opened by a late click either.
    notifier.show(second);
    shellSends(notifier, NIN_BALLOONTIMEOUT);
    shellSends(notifier, NIN_BALLOONUSERCLICK);
    check(clicks.size() == 1 && !notifier.shownId(), "a timed-out balloon is forgotten");

    // A second notifier (a second window of the program) has an icon of its own.
    BalloonNotifier other(L"Quillo", {});
    other.initialize();
    other.show(first);
    check(other.shownId() == 7 && !notifier.shownId(), "each icon keeps its own balloon");

    return checkVerdict("balloon notifier");
}

#endif  // _WIN32
