#pragma once
// Per-run device state: what the game asks of the phone it runs on. Every request is recorded (links
// opened, vibrations, quit) for tests to read; a host with a real device (a window on a desktop, a
// browser) also hands the requests on to it through a DeviceBackend.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Reachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// True for an http, https or market link (scheme in any case, something after "scheme:") that holds no
// blanks or control characters; only such links are handed to a backend.
bool isOpenableUrl(std::string_view url);

// What a device does to the world outside the game. Called on the main thread, during a frame.
class DeviceBackend {
public:
    virtual ~DeviceBackend() = default;
    // Hands a link that passed isOpenableUrl to the platform's browser (the call returns once it is
    // handed on, not when a page shows); false when the platform refused it.
    virtual bool openUrl(const std::string& url) = 0;
    // A short pulse of whatever can shake (a game controller's rumble); nothing when there is none.
    virtual void vibrate() = 0;
    // On: the screen never dims or sleeps while the game runs; off: the platform's own setting holds.
    virtual void keepScreenOn(bool on) = 0;
};

class Device {
public:
    // Values of sleepTimeout besides a number of seconds.
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;

    Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The device that requests are handed on to (not owned; it outlives this one). Null, the default:
    // requests are only recorded. Told the screen-sleep setting as it stands at once.
    void setBackend(DeviceBackend* backend);
    DeviceBackend* backend() const { return backend_; }

    Reachability internetReachability() const { return reachability_; }
    void setInternetReachability(Reachability r) { reachability_ = r; }

    // Records the link (every call, valid or not); a link that passes isOpenableUrl goes on to the
    // backend. False when the link was refused or the backend could not hand it on.
    bool openURL(std::string url);
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }

    // Asks the app to close at the end of the frame; the host reads quitRequested().
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Counted, and a pulse on the backend.
    void vibrate();
    int vibrations() const { return vibrations_; }

    // Seconds before the screen sleeps, or NeverSleep / SystemSetting; the backend keeps the screen on
    // for NeverSleep.
    void setSleepTimeout(int seconds);
    int sleepTimeout() const { return sleepTimeout_; }

    // A plain setting the game writes and the host may honour.
    bool multiTouchEnabled = true;

private:
    Reachability reachability_ = Reachability::ReachableViaLocalAreaNetwork;
    std::vector<std::string> openedUrls_;
    DeviceBackend* backend_ = nullptr;
    bool quitRequested_ = false;
    int vibrations_ = 0;
    int sleepTimeout_ = SystemSetting;
};

}  // namespace engine
