#pragma once
// Qt-free: built into the client on Windows and cross-compiled with mingw-w64
// in the test run.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Local notifications as balloons of an icon of ours in the shell's
// notification area (Shell_NotifyIconW), which every Windows shell and Wine
// host without a packaged identity. One balloon shows at a time: showing
// another replaces it, as showing again under the same number replaces a
// notification. A click on the balloon hands its payload back. The object
// lives on a thread that runs a message loop (the UI thread), which delivers
// the shell's messages to its hidden window. Failures throw BalloonError.
class BalloonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BalloonNotifier {
public:
    struct Balloon {
        int id = 0;
        std::wstring title;
        std::wstring body;
        std::wstring payload;
        bool silent = false;
        // A picture shown in the balloon in place of the application's icon:
        // `logoWidth` × `logoHeight` pixels, rows top to bottom, each pixel
        // 0xAARRGGBB with straight alpha. Shown without it when the system
        // cannot make an icon of it.
        int logoWidth = 0;
        int logoHeight = 0;
        std::vector<std::uint32_t> logoPixels;
    };

    // `tooltip` names the icon (the application's name); `clicked` gets the
    // payload of each balloon the user clicks.
    BalloonNotifier(std::wstring tooltip, std::function<void(const std::wstring&)> clicked);
    ~BalloonNotifier();
    BalloonNotifier(const BalloonNotifier&) = delete;
    BalloonNotifier& operator=(const BalloonNotifier&) = delete;

    // Puts the icon in the notification area; throws when the shell has none.
    void initialize();
    void show(const Balloon& balloon);
    // Takes the balloon down when it is the one of `id`; an unknown id is no error.
    void cancel(int id);

    // The balloon on show (none once it was clicked, closed or timed out).
    std::optional<int> shownId() const { return m_shown; }
    // Whether the last balloon carried the logo it was given.
    bool lastHadLogo() const { return m_lastHadLogo; }
    // The hidden window the shell sends the icon's messages to.
    void* window() const { return m_window; }
    // The message the shell sends the window about the icon and its balloons.
    static unsigned callbackMessage();

    // What the window does with the shell's messages: an event about the
    // icon or its balloon (NIN_BALLOONUSERCLICK ...), or the shell's own
    // restart, after which the icon is added again.
    void onShellEvent(unsigned event);
    void onShellRestarted();
    unsigned taskbarCreatedMessage() const { return m_taskbarCreated; }

private:
    void addIcon();
    void dropBalloonIcon();

    std::wstring m_tooltip;
    std::function<void(const std::wstring&)> m_clicked;
    void* m_window = nullptr;
    void* m_icon = nullptr;         // the application's icon in the notification area
    void* m_balloonIcon = nullptr;  // the logo of the balloon on show
    unsigned m_taskbarCreated = 0;
    bool m_added = false;
    std::optional<int> m_shown;
    std::wstring m_payload;
    bool m_lastHadLogo = false;
};
