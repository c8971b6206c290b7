#pragma once
// Stand-in for the mobile-ads SDK: a local simulation of an ad network with the SDK's shape.
//
//   auto& net = engine::ads::network(world());                 // the run's network
//   net.setMediationConsent(true);                             // before initialising
//   net.initialize([](const InitializationStatus&) { ... });   // completion on the network's thread
//   net.setAppPauseOnBackground(true);
//   auto banner = net.createBanner("unit", AdSize::SmartBanner, AdPosition::Top);
//   auto token = banner->onAdLoaded.add([] { ... });           // on the network's thread
//   banner->loadAd(AdRequestBuilder().addKeyword("game").addExtra("npa", "1").build());
//
// Threads. Calls come from the engine's main thread. Events — initialisation complete, loaded, failed
// to load, opening, closed, leaving the application, failed to show, user earned reward — are raised
// on the network's own worker thread, as a real SDK raises its callbacks off the main thread: a handler
// must not touch scene objects, the log or the stored settings; it posts the event to a main-thread
// inbox (engine/runtime/inbox.h) that its owner drains in a frame callback, and acts there. Handlers may
// call the network and its ads.
//
// Time. A call is stamped with the network's clock (for network(world): the world's real time since
// startup, whatever the time scale). An initialisation or a load completes `latency` seconds after it
// was asked for; an opening, a failure to show and the player's actions are due at once. Nothing is
// raised until the main thread calls pump(now): the worker then raises every event due by `now`, in
// due order (ties in the order they were caused), and pump returns once it has — so a run with a fixed
// frame step gives the same events in the same frames every time.
//
// Simulation. Loads fill, or fail with a message, as SimulationSettings say (a load while the device is
// offline fails with "Network error"); showing a rewarded ad fails when failShow is set; a full-screen
// ad stays open until the player acts (watchRewarded, skipRewarded, closeInterstitial). A destroyed ad
// raises nothing more, and events for an ad that nobody holds any longer are dropped.
//
// Record. Every call is recorded as one line in the forms the scenario language reads: "initialize",
// "consent true|false", "pause-on-background true|false", "banner load UNIT npa=0|1", "banner show",
// "banner hide", "banner destroy", "interstitial load UNIT npa=0|1", "interstitial show",
// "interstitial destroy", "rewarded load UNIT npa=0|1", "rewarded show", "rewarded destroy";
// npa=1 when the request carried the extra "npa" = "1".
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {
class World;
}

namespace engine::ads {

// ---- requests -----------------------------------------------------------------------------------

struct AdRequest {
    std::vector<std::string> keywords;
    std::map<std::string, std::string> extras;
};

class AdRequestBuilder {
public:
    AdRequestBuilder& addKeyword(std::string keyword);
    AdRequestBuilder& addExtra(std::string key, std::string value);
    AdRequest build() const { return request_; }

private:
    AdRequest request_;
};

enum class AdSize { Banner, SmartBanner };  // SmartBanner: the full width of the screen
enum class AdPosition { Top, Bottom };

// ---- events -------------------------------------------------------------------------------------

// A list of handlers. add and remove may be called from any thread; raise calls a copy of the list, so a
// handler may add or remove handlers (the change applies from the next raise).
template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Token = uint64_t;

    Token add(Handler h) {
        std::lock_guard lock(m_);
        handlers_.emplace_back(next_, std::move(h));
        return next_++;
    }
    void remove(Token t) {
        std::lock_guard lock(m_);
        std::erase_if(handlers_, [t](const auto& e) { return e.first == t; });
    }
    void clear() {
        std::lock_guard lock(m_);
        handlers_.clear();
    }
    size_t count() const {
        std::lock_guard lock(m_);
        return handlers_.size();
    }
    void raise(const Args&... args) const {
        std::vector<std::pair<Token, Handler>> copy;
        {
            std::lock_guard lock(m_);
            copy = handlers_;
        }
        for (auto& [token, h] : copy) h(args...);
    }

private:
    mutable std::mutex m_;
    std::vector<std::pair<Token, Handler>> handlers_;
    Token next_ = 1;
};

// ---- the simulated network ----------------------------------------------------------------------

struct SimulationSettings {
    bool fill = true;       // loads succeed; otherwise they fail with "No fill"
    double latency = 0.2;   // real seconds an initialisation or a load takes
    bool failShow = false;  // showing a rewarded ad fails
};

struct InitializationStatus {
    std::map<std::string, bool> adapters;  // adapter name → ready
};

struct CallRecord {
    std::string line;
    std::thread::id thread;
};

namespace detail {
struct Core;

// What every ad object shares: its unit, the network it belongs to, and its loaded and destroyed marks
// (guarded by the network's lock).
template <class Self>
class AdObject : public std::enable_shared_from_this<Self> {
public:
    const std::string& unitId() const { return unit_; }
    bool isDestroyed() const;

protected:
    AdObject(std::shared_ptr<Core> core, std::string unit) : core_(std::move(core)), unit_(std::move(unit)) {}
    // Records "<kind> load UNIT npa=0|1" and, unless the ad is destroyed, schedules the load's result.
    void load(std::string_view kind, const AdRequest& request);
    // Records "<kind> destroy" and marks the ad destroyed and unloaded.
    void markDestroyed(std::string_view kind);

    std::shared_ptr<Core> core_;
    std::string unit_;
    bool loaded_ = false, destroyed_ = false;  // guarded by the core's lock
};
}  // namespace detail

class BannerView;
class InterstitialAd;
class RewardedAd;

// What is in front of the player, read in one go (see Network::inFront).
struct InFront {
    bool interstitial = false, rewarded = false;  // as interstitialShowing(), rewardedShowing()
    // How many ads of each kind have come to the front since the network was made: a number that moved
    // while the flag stayed up means one ad closed and another opened in between.
    uint64_t interstitialShows = 0, rewardedShows = 0;
    bool banner = false;  // as bannerShown(); then the size and place the banner was created with
    AdSize bannerSize = AdSize::SmartBanner;
    AdPosition bannerPosition = AdPosition::Bottom;
};

class Network {
public:
    Network();
    ~Network();  // stops and joins the worker; events not yet raised are dropped
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // --- the SDK ---------------------------------------------------------------------------------
    // Completes after the latency; `onComplete` runs on the worker thread.
    void initialize(std::function<void(const InitializationStatus&)> onComplete);
    // Whether the app pauses while a full-screen ad is in front (honoured where the platform can).
    void setAppPauseOnBackground(bool pause);
    // The consent flag of the mediation adapter for the second network; set before initialising.
    void setMediationConsent(bool consent);

    std::shared_ptr<BannerView> createBanner(std::string unitId, AdSize size, AdPosition position);
    std::shared_ptr<InterstitialAd> createInterstitial(std::string unitId);
    std::shared_ptr<RewardedAd> createRewarded(std::string unitId);

    bool initializedOnce() const;  // an initialisation has completed
    bool pauseOnBackground() const;
    std::optional<bool> mediationConsent() const;

    // --- the host --------------------------------------------------------------------------------
    // Main thread: raises on the worker every event due by `now` and returns when they all ran.
    void pump(double now);
    // The time calls are stamped with (default: seconds since the network was made).
    void setClock(std::function<double()> clock);
    // Whether the device is online when a load is asked for (default: always).
    void setReachable(std::function<bool()> reachable);
    void configure(const SimulationSettings& settings);
    SimulationSettings settings() const;
    std::thread::id workerThread() const { return worker_.get_id(); }
    size_t pendingEvents() const;

    // --- the player ------------------------------------------------------------------------------
    // The showing rewarded ad is watched to the end (user earned reward, then closed) or closed early;
    // the showing interstitial is closed. False when no such ad is showing.
    bool watchRewarded();
    bool skipRewarded();
    bool closeInterstitial();
    // The player taps the showing interstitial, or the shown banner, and leaves the app for the ad's
    // page (banner: opening, leaving the application, then closed on return). False when none shows.
    bool clickInterstitial();
    bool clickBanner();
    // What is in front of the player: a full-screen ad until the player acts on it; a banner loaded and
    // not hidden.
    bool rewardedShowing() const;
    bool interstitialShowing() const;
    bool bannerShown() const;
    // All of the above at one instant, with what a face needs to draw them.
    InFront inFront() const;

    // --- the record ------------------------------------------------------------------------------
    std::vector<CallRecord> calls() const;
    // Called on the calling thread with every call line as it is recorded.
    void setCallObserver(std::function<void(const std::string&)> observer);

private:
    void run();

    std::shared_ptr<detail::Core> core_;
    std::thread worker_;
};

// The world's network, made on first use: its clock is the world's real time, its reachability the
// world's device, its settings the installation settings "ads.sim.fill" (true|false), "ads.sim.latency"
// (seconds) and "ads.sim.failShow" (true|false). It lives as long as the world's run.
Network& network(World& world);

// ---- ads ----------------------------------------------------------------------------------------
// Made by the network; every call comes from the main thread, every event is raised on the worker.

class BannerView : public detail::AdObject<BannerView> {
public:
    AdEvent<> onAdLoaded;
    AdEvent<std::string> onAdFailedToLoad;  // the network's message
    AdEvent<> onAdOpening;
    AdEvent<> onAdClosed;
    AdEvent<> onAdLeavingApplication;

    void loadAd(const AdRequest& request);
    void show();
    void hide();
    void destroy();

    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    bool isLoaded() const;

    BannerView(std::shared_ptr<detail::Core> core, std::string unit, AdSize size, AdPosition position);

private:
    friend class Network;
    friend struct detail::Core;
    AdSize size_;
    AdPosition position_;
    bool hidden_ = false;  // guarded by the core's lock
};

class InterstitialAd : public detail::AdObject<InterstitialAd> {
public:
    AdEvent<> onAdLoaded;
    AdEvent<std::string> onAdFailedToLoad;
    AdEvent<> onAdOpening;
    AdEvent<> onAdClosed;
    AdEvent<> onAdLeavingApplication;

    void loadAd(const AdRequest& request);
    bool isLoaded() const;
    // Opens the ad when it is loaded (a shown ad is used up); otherwise nothing opens.
    void show();
    void destroy();

    InterstitialAd(std::shared_ptr<detail::Core> core, std::string unit);

private:
    friend class Network;
    friend struct detail::Core;
};

class RewardedAd : public detail::AdObject<RewardedAd> {
public:
    AdEvent<> onAdLoaded;
    AdEvent<std::string> onAdFailedToLoad;
    AdEvent<> onAdOpening;
    AdEvent<std::string> onAdFailedToShow;
    AdEvent<> onUserEarnedReward;
    AdEvent<> onAdClosed;

    void loadAd(const AdRequest& request);
    bool isLoaded() const;
    // Opens the ad when it is loaded and showing does not fail; otherwise raises failed to show.
    void show();
    void destroy();

    RewardedAd(std::shared_ptr<detail::Core> core, std::string unit);

private:
    friend class Network;
    friend struct detail::Core;
};

}  // namespace engine::ads
