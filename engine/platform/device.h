#pragma once
// Per-run device state: what the game asks of the phone it runs on. Headless runs record every request
// (links opened, vibrations, quit) for tests to read; in play mode links also go to the desktop's opener.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Reachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// True for an http, https or market link (scheme in any case, something after "scheme:") that holds no
// blanks or control characters; only such links are handed to the desktop.
bool isOpenableUrl(std::string_view url);

class Device {
public:
    // Values of sleepTimeout besides a number of seconds.
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;

    Device();
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    Reachability internetReachability() const { return reachability_; }
    void setInternetReachability(Reachability r) { reachability_ = r; }

    // Records the link (every call, valid or not). In play mode a link that passes isOpenableUrl is also
    // handed to the opener program as its one argument — spawned directly, never through a shell — and
    // the call returns without waiting for it. Returns false when the link was refused or the opener
    // could not be started.
    bool openURL(std::string url);
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }

    bool playMode() const { return playMode_; }
    void setPlayMode(bool on) { playMode_ = on; }
    // The program links are handed to in play mode, looked up on PATH unless it holds a '/'.
    void setOpener(std::string program) { opener_ = std::move(program); }
    const std::string& opener() const { return opener_; }

    // Asks the app to close at the end of the frame; the host reads quitRequested().
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    void vibrate() { ++vibrations_; }
    int vibrations() const { return vibrations_; }

    // Plain settings the game writes and the host may honour.
    int sleepTimeout = SystemSetting;  // seconds before the screen sleeps, or NeverSleep / SystemSetting
    bool multiTouchEnabled = true;

private:
    void reapOpeners();

    Reachability reachability_ = Reachability::ReachableViaLocalAreaNetwork;
    std::vector<std::string> openedUrls_;
    std::vector<pid_t> openers_;  // started and not yet waited for
    std::string opener_ = "xdg-open";
    bool playMode_ = false;
    bool quitRequested_ = false;
    int vibrations_ = 0;
};

}  // namespace engine
