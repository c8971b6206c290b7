/*
 * Simulates an ad network by turning calls on the network and its ads into timed events on one
 * queue. Public calls log a line, change state under a shared lock and, where something should
 * follow, queue a function with a due time. Nothing queued runs until pump() hands the worker a
 * time limit; the worker then runs the due functions one by one, with the lock released, while
 * pump() waits. Network, worker and ads share one Core, whose mutex guards the queue and the ads'
 * loaded, destroyed and hidden marks. Queued ad events hold their ad weakly and check again, when
 * they come due, that it is alive and not destroyed.
 */
#include "engine/kits/ads/mobile_ads.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <exception>

#include "engine/platform/app_settings.h"
#include "engine/platform/device.h"
#include "engine/runtime/world.h"

namespace engine::ads {

namespace detail {

// The state behind one network, held by shared pointer from the network and from each ad, so an ad
// that outlives its Network still has a valid lock to take. The mutex is not recursive: code that
// holds it must call only the functions that expect it held, and must release it before running
// handlers, which may call back in.
struct Core {
    mutable std::mutex m;
    std::condition_variable wake, done;

    // Keyed by (due time, order caused) so ties keep their order.
    std::map<std::pair<double, uint64_t>, std::function<void()>> queue;
    uint64_t nextSeq = 0;
    double target = 0;
    // Batch counters: pump() raises `requested`, the worker copies it into `completed` when the
    // batch is done. Equal means idle, so neither side can miss a wake-up that came before it
    // began to wait.
    uint64_t requested = 0, completed = 0;
    bool stop = false;
    std::exception_ptr error;  // the first handler that threw in a batch; pump rethrows it

    SimulationSettings settings;
    std::function<double()> clock;
    std::function<bool()> reachable = [] { return true; };

    std::vector<CallRecord> calls;
    std::function<void(const std::string&)> observer;

    bool initialized = false;
    bool pauseOnBackground = false;
    std::optional<bool> consent;
    // Weak, so the network never keeps an ad alive: when its last owner lets go, the ad stops
    // counting as showing. destroy() does not reset these pointers, which is why their readers
    // also test `destroyed_`.
    std::weak_ptr<InterstitialAd> showingInterstitial;
    std::weak_ptr<RewardedAd> showingRewarded;
    std::weak_ptr<BannerView> lastBanner;
    // These only ever go up. They let a reader tell two ads shown back to back from a single one
    // that stayed open.
    uint64_t interstitialShows = 0, rewardedShows = 0;

    // Call with the lock held.
    void scheduleLocked(double due, std::function<void()> raise) {
        queue.emplace(std::make_pair(due, nextSeq++), std::move(raise));
    }
    void schedule(double due, std::function<void()> raise) {
        std::lock_guard lock(m);
        scheduleLocked(due, std::move(raise));
    }
    // Several callers hold the lock here, so a clock given to setClock() must not call back into
    // the network or its ads.
    double now() const { return clock(); }

    void record(std::string line) {
        // The observer is copied under the lock and called after it is released, so it may itself
        // call the network, and replacing it meanwhile does not disturb this call.
        std::function<void(const std::string&)> obs;
        {
            std::lock_guard lock(m);
            calls.push_back(CallRecord{line, std::this_thread::get_id()});
            obs = observer;
        }
        if (obs) obs(line);
    }

    // What a load asked for now will come to, and when.
    struct Outcome {
        double due;
        bool fills;
        std::string message;
    };
    // Takes the lock itself, so call it without. The result is fixed at the time of asking: with
    // the clock at 10 and a latency of 0.2 the load is due at 10.2, and losing the connection at
    // 10.1 changes nothing. Being offline takes precedence over the fill setting in the choice of
    // message.
    Outcome loadOutcome() {
        bool online = reachable();
        std::lock_guard lock(m);
        Outcome o{clock() + settings.latency, online && settings.fill, {}};
        if (!online)
            o.message = "Network error";
        else if (!settings.fill)
            o.message = "No fill";
        return o;
    }

    // Schedules a load's result for an ad of type A: on success `loaded_` is set before the handlers run.
    template <class A>
    static void scheduleLoad(Core& core, const std::shared_ptr<A>& ad) {
        // Call without the lock, unlike scheduleEvent: both loadOutcome() and schedule() take it.
        auto outcome = core.loadOutcome();
        std::weak_ptr<A> weak = ad;
        // A raw pointer is enough, because the function sits in this Core's own queue; a shared
        // pointer there would make the Core own itself.
        Core* c = &core;
        core.schedule(outcome.due, [weak, c, outcome] {
            auto self = weak.lock();
            if (!self) return;
            {
                std::lock_guard lock(c->m);
                if (self->destroyed_) return;
                // Set before raising so that a loaded handler can call show() at once and find the
                // ad ready. A failed load leaves the mark alone, so an ad that was already loaded
                // stays loaded.
                if (outcome.fills) self->loaded_ = true;
            }
            if (outcome.fills)
                self->onAdLoaded.raise();
            else
                self->onAdFailedToLoad.raise(outcome.message);
        });
    }

    // Raises `event` of `ad` when it comes due, unless the ad was destroyed by then.
    template <class A, class E, class... Args>
    static void scheduleEvent(Core& core, const std::shared_ptr<A>& ad, double due, E A::*event,
                              Args... args) {
        // Call with the lock held. The arguments are copied into the queued function, since the
        // caller's are gone by the time it runs.
        std::weak_ptr<A> weak = ad;
        Core* c = &core;
        core.scheduleLocked(due, [weak, c, event, args...] {
            auto self = weak.lock();
            if (!self) return;
            {
                // The lock covers only the check. It must be free before raise(), or a handler
                // that calls the ad or the network would deadlock; `self` keeps the ad alive until
                // the handlers return.
                std::lock_guard lock(c->m);
                if (self->destroyed_) return;
            }
            ((*self).*event).raise(args...);
        });
    }
};

}  // namespace detail

namespace {

// Only the exact value "1" counts; a missing extra or one such as "true" is recorded as npa=0.
std::string npaOf(const AdRequest& r) {
    auto it = r.extras.find("npa");
    return it != r.extras.end() && it->second == "1" ? "npa=1" : "npa=0";
}

// Matching is exact and in lower case: "on" gives true, while "On" or any other unlisted word
// gives the fallback without a warning.
bool settingBool(const AppSettings& s, std::string_view key, bool fallback) {
    if (!s.has(key)) return fallback;
    std::string v = s.get(key);
    if (v == "true" || v == "on" || v == "1" || v == "yes") return true;
    if (v == "false" || v == "off" || v == "0" || v == "no") return false;
    return fallback;
}

}  // namespace

// ---- requests -----------------------------------------------------------------------------------

AdRequestBuilder& AdRequestBuilder::addKeyword(std::string keyword) {
    request_.keywords.push_back(std::move(keyword));
    return *this;
}

AdRequestBuilder& AdRequestBuilder::addExtra(std::string key, std::string value) {
    // A key added twice keeps the later value.
    request_.extras[std::move(key)] = std::move(value);
    return *this;
}

// ---- network ------------------------------------------------------------------------------------

Network::Network() : core_(std::make_shared<detail::Core>()) {
    auto start = std::chrono::steady_clock::now();
    core_->clock = [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Started last, once the Core has its clock. The thread uses `this`, so the Network must stay
    // at one address until the destructor has joined it.
    worker_ = std::thread([this] { run(); });
}

// Sets `stop` under the lock so that a worker about to wait cannot miss it, and wakes both sides.
// A batch already under way runs to its end before the worker sees the flag. The queue is cleared
// only after the join, because ads may keep the Core, and with it the undelivered functions, alive
// for longer.
Network::~Network() {
    {
        std::lock_guard lock(core_->m);
        core_->stop = true;
    }
    core_->wake.notify_all();
    core_->done.notify_all();
    worker_.join();
    std::lock_guard lock(core_->m);
    core_->queue.clear();
}

// The worker's loop: sleep until a batch is asked for, run everything due by `target`, then report
// the batch complete. The front of the queue is looked up afresh on each turn, so an event that a
// handler causes runs in the same batch if it is already due, and otherwise waits for a later
// pump().
void Network::run() {
    detail::Core& c = *core_;
    std::unique_lock lock(c.m);
    for (;;) {
        c.wake.wait(lock, [&] { return c.stop || c.completed != c.requested; });
        if (c.stop) return;
        while (!c.queue.empty() && c.queue.begin()->first.first <= c.target + 1e-9) {
            // Taken out of the queue before the lock is released, since handlers may add entries
            // while this one runs.
            auto raise = std::move(c.queue.begin()->second);
            c.queue.erase(c.queue.begin());
            lock.unlock();
            try {
                raise();
            } catch (...) {
                lock.lock();
                // Only the first exception of a batch is kept, and the remaining due events still
                // run. Within the event that threw, the handlers after the throwing one are
                // skipped.
                if (!c.error) c.error = std::current_exception();
                lock.unlock();
            }
            // Destroying captured objects can run code that calls the network, which would
            // deadlock if the lock were held.
            raise = nullptr;  // what the event held goes here, on this thread, without the lock
            lock.lock();
        }
        c.completed = c.requested;
        c.done.notify_all();
    }
}

// Must not be called from a handler: it would wait for the batch that this very handler is holding
// up.
void Network::pump(double now) {
    detail::Core& c = *core_;
    std::unique_lock lock(c.m);
    // With nothing due, the worker is not woken at all. The small tolerance, the same as in run(),
    // lets an event due at 1.2 go out in a frame whose summed time comes to a hair under 1.2.
    if (c.stop || c.queue.empty() || c.queue.begin()->first.first > now + 1e-9) return;
    c.target = now;
    ++c.requested;
    c.wake.notify_all();
    c.done.wait(lock, [&] { return c.stop || c.completed == c.requested; });
    // The exchange empties the slot, so a failure is reported by one pump() and not again by the
    // next.
    if (c.error) std::rethrow_exception(std::exchange(c.error, nullptr));
}

void Network::setClock(std::function<double()> clock) {
    std::lock_guard lock(core_->m);
    core_->clock = std::move(clock);
}

void Network::setReachable(std::function<bool()> reachable) {
    std::lock_guard lock(core_->m);
    core_->reachable = std::move(reachable);
}

void Network::configure(const SimulationSettings& settings) {
    std::lock_guard lock(core_->m);
    core_->settings = settings;
    // Written as a negated comparison so that NaN becomes 0 as well as negative values; NaN would
    // otherwise spoil the due times that order the queue.
    if (!(core_->settings.latency >= 0)) core_->settings.latency = 0;
}

SimulationSettings Network::settings() const {
    std::lock_guard lock(core_->m);
    return core_->settings;
}

size_t Network::pendingEvents() const {
    std::lock_guard lock(core_->m);
    return core_->queue.size();
}

// `initialized` is set when the queued function runs, not when this is called, so
// initializedOnce() stays false until a pump() reaches the due time. The latency is read now; a
// later configure() does not move the event.
void Network::initialize(std::function<void(const InitializationStatus&)> onComplete) {
    core_->record("initialize");
    detail::Core* c = core_.get();
    std::lock_guard lock(c->m);
    c->scheduleLocked(c->now() + c->settings.latency, [c, onComplete = std::move(onComplete)] {
        InitializationStatus status;
        {
            std::lock_guard inner(c->m);
            c->initialized = true;
            status.adapters["sim"] = true;
            // Tests whether a consent value was set at all, as of completion: a recorded false
            // adds the adapter just as true does.
            if (c->consent) status.adapters["sim-mediation"] = true;
        }
        // Runs after the inner lock is released, so the callback may create and load ads.
        if (onComplete) onComplete(status);
    });
}

void Network::setAppPauseOnBackground(bool pause) {
    core_->record(fmt::format("pause-on-background {}", pause));
    std::lock_guard lock(core_->m);
    core_->pauseOnBackground = pause;
}

void Network::setMediationConsent(bool consent) {
    core_->record(fmt::format("consent {}", consent));
    std::lock_guard lock(core_->m);
    core_->consent = consent;
}

bool Network::initializedOnce() const {
    std::lock_guard lock(core_->m);
    return core_->initialized;
}

bool Network::pauseOnBackground() const {
    std::lock_guard lock(core_->m);
    return core_->pauseOnBackground;
}

std::optional<bool> Network::mediationConsent() const {
    std::lock_guard lock(core_->m);
    return core_->consent;
}

std::shared_ptr<BannerView> Network::createBanner(std::string unitId, AdSize size, AdPosition position) {
    auto b = std::make_shared<BannerView>(core_, std::move(unitId), size, position);
    std::lock_guard lock(core_->m);
    // Only the banner created last is tracked: bannerShown(), clickBanner() and inFront() ignore
    // earlier ones, though those still raise their load events.
    core_->lastBanner = b;
    return b;
}

std::shared_ptr<InterstitialAd> Network::createInterstitial(std::string unitId) {
    return std::make_shared<InterstitialAd>(core_, std::move(unitId));
}

std::shared_ptr<RewardedAd> Network::createRewarded(std::string unitId) {
    return std::make_shared<RewardedAd>(core_, std::move(unitId));
}

bool Network::watchRewarded() {
    detail::Core& c = *core_;
    std::lock_guard lock(c.m);
    // Emptying the slot ends the showing at once, before the queued events run, so a second watch
    // or skip returns false and the reward cannot be earned twice for one show.
    auto ad = std::exchange(c.showingRewarded, {}).lock();
    if (!ad || ad->destroyed_) return false;
    double t = c.now();
    // Both events are due at the same time, so the order of these two lines is what puts the
    // reward before the close.
    detail::Core::scheduleEvent(c, ad, t, &RewardedAd::onUserEarnedReward);
    detail::Core::scheduleEvent(c, ad, t, &RewardedAd::onAdClosed);
    return true;
}

bool Network::skipRewarded() {
    detail::Core& c = *core_;
    std::lock_guard lock(c.m);
    auto ad = std::exchange(c.showingRewarded, {}).lock();
    if (!ad || ad->destroyed_) return false;
    detail::Core::scheduleEvent(c, ad, c.now(), &RewardedAd::onAdClosed);
    return true;
}

bool Network::closeInterstitial() {
    detail::Core& c = *core_;
    std::lock_guard lock(c.m);
    auto ad = std::exchange(c.showingInterstitial, {}).lock();
    if (!ad || ad->destroyed_) return false;
    detail::Core::scheduleEvent(c, ad, c.now(), &InterstitialAd::onAdClosed);
    return true;
}

bool Network::clickInterstitial() {
    detail::Core& c = *core_;
    std::lock_guard lock(c.m);
    // Read without emptying the slot: a click leaves the interstitial in front, and it still has
    // to be closed.
    auto ad = c.showingInterstitial.lock();
    if (!ad || ad->destroyed_) return false;
    detail::Core::scheduleEvent(c, ad, c.now(), &InterstitialAd::onAdLeavingApplication);
    return true;
}

bool Network::clickBanner() {
    detail::Core& c = *core_;
    std::lock_guard lock(c.m);
    auto ad = c.lastBanner.lock();
    // The same conditions as bannerShown(). A banner starts out not hidden, so it is in view as
    // soon as it loads, without a call to show().
    if (!ad || ad->destroyed_ || !ad->loaded_ || ad->hidden_) return false;
    double t = c.now();
    detail::Core::scheduleEvent(c, ad, t, &BannerView::onAdOpening);
    detail::Core::scheduleEvent(c, ad, t, &BannerView::onAdLeavingApplication);
    detail::Core::scheduleEvent(c, ad, t, &BannerView::onAdClosed);
    return true;
}

bool Network::rewardedShowing() const {
    std::lock_guard lock(core_->m);
    auto ad = core_->showingRewarded.lock();
    return ad && !ad->destroyed_;
}

bool Network::interstitialShowing() const {
    std::lock_guard lock(core_->m);
    auto ad = core_->showingInterstitial.lock();
    return ad && !ad->destroyed_;
}

bool Network::bannerShown() const {
    std::lock_guard lock(core_->m);
    auto ad = core_->lastBanner.lock();
    return ad && !ad->destroyed_ && ad->loaded_ && !ad->hidden_;
}

// Reads everything under one lock, so flags and counts belong together; separate calls could fall
// on either side of a show. The counts are filled in even when nothing is showing, and the
// banner's size and position are given while the banner object exists, even hidden.
InFront Network::inFront() const {
    std::lock_guard lock(core_->m);
    InFront f;
    auto interstitial = core_->showingInterstitial.lock();
    auto rewarded = core_->showingRewarded.lock();
    auto banner = core_->lastBanner.lock();
    f.interstitial = interstitial && !interstitial->destroyed_;
    f.rewarded = rewarded && !rewarded->destroyed_;
    f.interstitialShows = core_->interstitialShows;
    f.rewardedShows = core_->rewardedShows;
    f.banner = banner && !banner->destroyed_ && banner->loaded_ && !banner->hidden_;
    if (banner) {
        f.bannerSize = banner->size_;
        f.bannerPosition = banner->position_;
    }
    return f;
}

std::vector<CallRecord> Network::calls() const {
    std::lock_guard lock(core_->m);
    return core_->calls;
}

void Network::setCallObserver(std::function<void(const std::string&)> observer) {
    std::lock_guard lock(core_->m);
    core_->observer = std::move(observer);
}

namespace {
struct NetworkSlot {
    std::unique_ptr<Network> network;
};
}  // namespace

// Settings are read only when the network is first made; changing them later has no effect on it.
// The clock and reachability functions keep a plain pointer to the world, so the world must
// outlive their use.
Network& network(World& world) {
    auto& slot = world.runLocal<NetworkSlot>();
    if (!slot.network) {
        slot.network = std::make_unique<Network>();
        World* w = &world;
        slot.network->setClock([w] { return w->clock().realtimeSinceStartup(); });
        slot.network->setReachable(
            [w] { return w->device().internetReachability() != Reachability::NotReachable; });
        const AppSettings& s = world.settings();
        SimulationSettings sim;
        sim.fill = settingBool(s, "ads.sim.fill", sim.fill);
        sim.failShow = settingBool(s, "ads.sim.failShow", sim.failShow);
        if (s.has("ads.sim.latency")) {
            std::string v = s.get("ads.sim.latency");
            char* end = nullptr;
            double d = std::strtod(v.c_str(), &end);
            // The whole text must be a number from 0 up to, but not including, 1e6: "0.5" is
            // taken, while "0.5s" stops at the "s" and "nan" fails the comparison. Those keep the
            // default and log a warning.
            if (end != v.c_str() && *end == '\0' && d >= 0 && d < 1e6)
                sim.latency = d;
            else
                world.log().warning(
                    fmt::format("settings: ads.sim.latency \"{}\" is not a number of seconds; "
                                "using {}",
                                v, sim.latency));
        }
        slot.network->configure(sim);
    }
    return *slot.network;
}

// ---- what every ad shares ----------------------------------------------------------------------

namespace detail {

template <class Self>
bool AdObject<Self>::isDestroyed() const {
    std::lock_guard lock(core_->m);
    return destroyed_;
}

template <class Self>
void AdObject<Self>::load(std::string_view kind, const AdRequest& request) {
    // Recorded before the destroyed check, so a load on a destroyed ad still leaves a line
    // although nothing comes of it. The lock is free again by the time scheduleLoad() needs it.
    core_->record(fmt::format("{} load {} {}", kind, unit_, npaOf(request)));
    if (isDestroyed()) return;
    // Needs the ad to be owned by a shared pointer, as the network's create functions make it.
    Core::scheduleLoad(*core_, this->shared_from_this());
}

template <class Self>
void AdObject<Self>::markDestroyed(std::string_view kind) {
    core_->record(fmt::format("{} destroy", kind));
    std::lock_guard lock(core_->m);
    destroyed_ = true;
    loaded_ = false;
}

// The template's bodies are in this source file, so each ad type has to be instantiated here for
// other files to link; a new ad type needs its own line.
template class AdObject<BannerView>;
template class AdObject<InterstitialAd>;
template class AdObject<RewardedAd>;

}  // namespace detail

// ---- banner -------------------------------------------------------------------------------------

BannerView::BannerView(std::shared_ptr<detail::Core> core, std::string unit, AdSize size, AdPosition position)
    : AdObject(std::move(core), std::move(unit)), size_(size), position_(position) {}

void BannerView::loadAd(const AdRequest& request) {
    load("banner", request);
}

void BannerView::show() {
    core_->record("banner show");
    std::lock_guard lock(core_->m);
    hidden_ = false;
}

void BannerView::hide() {
    core_->record("banner hide");
    std::lock_guard lock(core_->m);
    hidden_ = true;
}

// Marks first, then clears: from the mark on, queued events drop themselves, and clearing the
// handlers releases whatever they captured, including a shared pointer back to this ad. The other
// ads' destroy() follows the same order.
void BannerView::destroy() {
    markDestroyed("banner");
    onAdLoaded.clear();
    onAdFailedToLoad.clear();
    onAdOpening.clear();
    onAdClosed.clear();
    onAdLeavingApplication.clear();
}

bool BannerView::isLoaded() const {
    std::lock_guard lock(core_->m);
    return loaded_;
}

// ---- interstitial -------------------------------------------------------------------------------

InterstitialAd::InterstitialAd(std::shared_ptr<detail::Core> core, std::string unit)
    : AdObject(std::move(core), std::move(unit)) {}

void InterstitialAd::loadAd(const AdRequest& request) {
    load("interstitial", request);
}

bool InterstitialAd::isLoaded() const {
    std::lock_guard lock(core_->m);
    return loaded_ && !destroyed_;
}

// A call on an ad that is not loaded is recorded but raises nothing, unlike a rewarded ad, which
// reports the failure.
void InterstitialAd::show() {
    core_->record("interstitial show");
    detail::Core& c = *core_;
    std::lock_guard lock(c.m);
    if (destroyed_ || !loaded_) return;
    // One load pays for one show; the ad must be loaded again before it can open again.
    loaded_ = false;
    c.showingInterstitial = weak_from_this();
    ++c.interstitialShows;
    detail::Core::scheduleEvent(c, shared_from_this(), c.now(), &InterstitialAd::onAdOpening);
}

void InterstitialAd::destroy() {
    markDestroyed("interstitial");
    onAdLoaded.clear();
    onAdFailedToLoad.clear();
    onAdOpening.clear();
    onAdClosed.clear();
    onAdLeavingApplication.clear();
}

// ---- rewarded -----------------------------------------------------------------------------------

RewardedAd::RewardedAd(std::shared_ptr<detail::Core> core, std::string unit)
    : AdObject(std::move(core), std::move(unit)) {}

void RewardedAd::loadAd(const AdRequest& request) {
    load("rewarded", request);
}

bool RewardedAd::isLoaded() const {
    std::lock_guard lock(core_->m);
    return loaded_ && !destroyed_;
}

// Leaves by one of four ways: destroyed raises nothing, not loaded and `failShow` each raise
// onAdFailedToShow with their own message, and otherwise the ad opens. The lock is held
// throughout, as scheduleEvent requires.
void RewardedAd::show() {
    core_->record("rewarded show");
    detail::Core& c = *core_;
    std::lock_guard lock(c.m);
    if (destroyed_) return;
    double t = c.now();
    if (!loaded_) {
        detail::Core::scheduleEvent(c, shared_from_this(), t, &RewardedAd::onAdFailedToShow,
                                    std::string("The ad is not ready"));
        return;
    }
    // Returns before `loaded_` is cleared, so the ad is not used up and can still open once
    // `failShow` is turned off.
    if (c.settings.failShow) {
        detail::Core::scheduleEvent(c, shared_from_this(), t, &RewardedAd::onAdFailedToShow,
                                    std::string("Internal error"));
        return;
    }
    loaded_ = false;
    c.showingRewarded = weak_from_this();
    ++c.rewardedShows;
    detail::Core::scheduleEvent(c, shared_from_this(), t, &RewardedAd::onAdOpening);
}

void RewardedAd::destroy() {
    markDestroyed("rewarded");
    onAdLoaded.clear();
    onAdFailedToLoad.clear();
    onAdOpening.clear();
    onAdFailedToShow.clear();
    onUserEarnedReward.clear();
    onAdClosed.clear();
}

}  // namespace engine::ads
