// The simulated ads network: loads that fill or fail after their latency, shows that open and close,
// the player's actions, the call record, and events raised on the network's own thread only when the
// main thread pumps it.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "engine/kits/ads/mobile_ads.h"
#include "engine/platform/device.h"
#include "test_world.h"

using namespace engine::ads;

namespace {

// A network on a clock the test moves by hand; every event it raises is written down with its thread.
struct Sim {
    Network net;
    double now = 0;
    // Read through the lambda each time the network asks, so a test can change it between two
    // calls.
    bool online = true;
    std::vector<std::string> events;
    // Filled together with events: the thread at an index is the one that raised the event at that
    // index.
    std::vector<std::thread::id> threads;

    // Both lambdas hold this object's address, so a Sim must not be copied or moved. The network
    // is not initialised here; the loads below work without it.
    Sim() {
        net.setClock([this] { return now; });
        net.setReachable([this] { return online; });
    }
    // Called on the network's thread; the main thread waits in pump meanwhile.
    std::function<void()> note(std::string what) {
        // The text is copied into the handler, which outlives this call. The lists need no lock,
        // because the thread that reads them is blocked in pump while the handler writes.
        return [this, what] {
            events.push_back(what);
            threads.push_back(std::this_thread::get_id());
        };
    }
    std::function<void(std::string)> noteMessage(std::string what) {
        return [this, what](const std::string& m) {
            events.push_back(what + ": " + m);
            threads.push_back(std::this_thread::get_id());
        };
    }
    // Events are raised before this returns, so a test can check the lists on the very next line.
    void advance(double seconds) {
        now += seconds;
        net.pump(now);
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (auto& c : net.calls()) out.push_back(c.line);
        return out;
    }
};

AdRequest request(bool npa) {
    // The extra is added only when asked for and shows up in the call record as "npa=1" after the
    // unit.
    AdRequestBuilder b;
    b.addKeyword("game");
    if (npa) b.addExtra("npa", "1");
    return b.build();
}

}  // namespace

TEST(AdsSdk, LoadsCompleteAfterTheLatencyOnTheWorkerThread) {
    Sim sim;
    auto banner = sim.net.createBanner("unit-b", AdSize::SmartBanner, AdPosition::Top);
    banner->onAdLoaded.add(sim.note("loaded"));
    banner->loadAd(request(true));

    // Just short of the default latency of 0.2 s. A pump that comes too early must leave the load
    // pending and not lose it.
    sim.advance(0.19);
    EXPECT_TRUE(sim.events.empty());
    EXPECT_FALSE(banner->isLoaded());
    sim.advance(0.01);  // exactly the latency
    ASSERT_EQ(sim.events, std::vector<std::string>{"loaded"});
    EXPECT_TRUE(banner->isLoaded());
    EXPECT_NE(sim.threads[0], std::this_thread::get_id());
    // The handler ran on the network's own thread, although the main thread's pump set it off.
    EXPECT_EQ(sim.threads[0], sim.net.workerThread());
    EXPECT_EQ(sim.lines(), std::vector<std::string>{"banner load unit-b npa=1"});
}

TEST(AdsSdk, LoadsFailWithoutFillOrOffline) {
    struct Case {
        bool fill, online;
        std::string expected;
    };
    // Being offline wins over having no fill: with both, the message is the network error.
    for (const Case& c :
         {Case{true, true, "loaded"}, Case{false, true, "failed: No fill"},
          Case{true, false, "failed: Network error"}, Case{false, false, "failed: Network error"}}) {
        Sim sim;
        sim.net.configure({.fill = c.fill, .latency = 1.0});
        sim.online = c.online;
        auto ad = sim.net.createInterstitial("unit-i");
        ad->onAdLoaded.add(sim.note("loaded"));
        ad->onAdFailedToLoad.add(sim.noteMessage("failed"));
        ad->loadAd(request(false));
        sim.online = true;  // what counts is the device when the load was asked for
        sim.advance(0.999);
        EXPECT_TRUE(sim.events.empty());
        // Completes the configured latency of 1 s, which replaces the default for this network.
        sim.advance(0.001);
        EXPECT_EQ(sim.events, std::vector<std::string>{c.expected}) << c.fill << c.online;
        EXPECT_EQ(ad->isLoaded(), c.expected == "loaded");
    }
}

TEST(AdsSdk, InitialisationCompletesAfterTheLatencyAndCallsAreRecorded) {
    Sim sim;
    bool done = false;
    // Allowed before initialisation, and recorded in the order called.
    sim.net.setMediationConsent(false);
    sim.net.initialize([&](const InitializationStatus& s) { done = !s.adapters.empty(); });
    sim.net.setAppPauseOnBackground(true);
    // Half the latency. Initialisation waits as a load does, and until then initializedOnce stays
    // false.
    sim.advance(0.1);
    EXPECT_FALSE(done);
    EXPECT_FALSE(sim.net.initializedOnce());
    sim.advance(0.1);
    EXPECT_TRUE(done);
    EXPECT_TRUE(sim.net.initializedOnce());
    // The record holds the calls the game made; the completion of initialisation adds no line.
    EXPECT_EQ(sim.lines(),
              (std::vector<std::string>{"consent false", "initialize", "pause-on-background true"}));
    EXPECT_EQ(sim.net.mediationConsent(), false);
}

TEST(AdsSdk, InterstitialShowsOnceAndClosesWhenThePlayerDoes) {
    Sim sim;
    auto ad = sim.net.createInterstitial("unit-i");
    ad->onAdOpening.add(sim.note("opening"));
    ad->onAdClosed.add(sim.note("closed"));
    ad->onAdLeavingApplication.add(sim.note("left"));

    // The call is still recorded, which is why the list at the end has two show lines for one
    // opening.
    ad->show();  // not loaded: nothing opens
    sim.advance(0);
    EXPECT_TRUE(sim.events.empty());
    EXPECT_FALSE(sim.net.closeInterstitial());

    ad->loadAd(request(true));
    sim.advance(0.2);
    ASSERT_TRUE(ad->isLoaded());
    ad->show();
    // The load is spent by the call itself, before any event is raised, so a second show would
    // need a new load.
    EXPECT_FALSE(ad->isLoaded());  // used up
    sim.advance(0);
    // The player's actions change the network at once and return whether there was something to
    // act on. Their events queue up for the next pump, the click's before the close's, and neither
    // action appears in the call record.
    EXPECT_TRUE(sim.net.clickInterstitial());
    EXPECT_TRUE(sim.net.closeInterstitial());
    EXPECT_FALSE(sim.net.closeInterstitial());
    sim.advance(0);
    EXPECT_EQ(sim.events, (std::vector<std::string>{"opening", "left", "closed"}));
    EXPECT_EQ(sim.lines(), (std::vector<std::string>{"interstitial show", "interstitial load unit-i npa=1",
                                                     "interstitial show"}));
}

TEST(AdsSdk, RewardedAdIsWatchedSkippedOrFailsToShow) {
    struct Case {
        const char* name;
        bool load, failShow;
        int action;  // 0 watch, 1 skip, -1 none
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"watched", true, false, 0, {"opening", "reward", "closed"}},
        {"skipped", true, false, 1, {"opening", "closed"}},
        {"fails to show", true, true, -1, {"failed to show: Internal error"}},
        {"not loaded", false, false, -1, {"failed to show: The ad is not ready"}},
    };
    for (const Case& c : cases) {
        Sim sim;
        // A new network for each case, so a show set to fail cannot leak into the next one.
        sim.net.configure({.failShow = c.failShow});
        auto ad = sim.net.createRewarded("unit-r");
        ad->onAdOpening.add(sim.note("opening"));
        ad->onUserEarnedReward.add(sim.note("reward"));
        ad->onAdClosed.add(sim.note("closed"));
        ad->onAdFailedToShow.add(sim.noteMessage("failed to show"));
        if (c.load) ad->loadAd(request(false));
        // Runs in the not loaded case too, so time alone is shown not to make an ad ready.
        sim.advance(0.2);
        ad->show();
        sim.advance(0);
        if (c.action >= 0) {
            EXPECT_TRUE(c.action == 0 ? sim.net.watchRewarded() : sim.net.skipRewarded());
        }
        // Also holds after a watch, so one ad cannot give its reward twice.
        EXPECT_FALSE(sim.net.watchRewarded()) << c.name;  // nothing shows any more
        sim.advance(0);
        EXPECT_EQ(sim.events, c.expected) << c.name;
    }
}

TEST(AdsSdk, EventsComeInDueOrderTiesInTheOrderCaused) {
    Sim sim;
    sim.net.configure({.latency = 0.5});
    auto a = sim.net.createInterstitial("a");
    auto b = sim.net.createInterstitial("b");
    a->onAdLoaded.add(sim.note("a"));
    b->onAdLoaded.add(sim.note("b"));
    // b asks first although a was created first. Both are due at 0.5, and the tie goes to the
    // order of the load calls.
    b->loadAd(request(true));
    a->loadAd(request(true));
    // Moves the clock without a pump, so the first two loads stay pending and this one is due at
    // 0.6.
    sim.now = 0.1;
    a->loadAd(request(true));  // due later than both
    sim.advance(10);           // one pump raises all three
    EXPECT_EQ(sim.events, (std::vector<std::string>{"b", "a", "a"}));
}

TEST(AdsSdk, DestroyedOrDroppedAdsRaiseNothing) {
    Sim sim;
    auto kept = sim.net.createBanner("kept", AdSize::SmartBanner, AdPosition::Top);
    auto destroyed = sim.net.createBanner("destroyed", AdSize::SmartBanner, AdPosition::Top);
    auto dropped = sim.net.createRewarded("dropped");
    kept->onAdLoaded.add(sim.note("kept"));
    destroyed->onAdLoaded.add(sim.note("destroyed"));
    dropped->onAdLoaded.add(sim.note("dropped"));
    // The loads are asked for first, so each ad has an event waiting when it is destroyed or
    // dropped.
    for (auto* b : {kept.get(), destroyed.get()}) b->loadAd(request(true));
    dropped->loadAd(request(true));
    destroyed->destroy();
    // Releases the only pointer. The waiting event must not keep the ad alive or reach its
    // handler.
    dropped.reset();
    sim.advance(1);
    EXPECT_EQ(sim.events, std::vector<std::string>{"kept"});
    EXPECT_TRUE(destroyed->isDestroyed());
    EXPECT_EQ(destroyed->onAdLoaded.count(), 0u);
    // Events of ads that are gone leave the queue when they come due; they are not kept for later.
    EXPECT_EQ(sim.net.pendingEvents(), 0u);
}

TEST(AdsSdk, HandlersMayCallTheNetworkAndTheirErrorsReachTheMainThread) {
    Sim sim;
    sim.net.configure({.fill = false});
    auto ad = sim.net.createRewarded("r");
    int failures = 0;
    // A handler that loads again from the network's thread, as an app retrying at once would.
    ad->onAdFailedToLoad.add([&](const std::string&) {
        // Loads again after the first and second failure and stops at the third. The lambda refers
        // to the local pointer and holds no copy of it; a copy stored inside the ad's own handler
        // list would keep the ad alive for ever.
        if (++failures < 3) ad->loadAd(request(true));
    });
    ad->loadAd(request(true));
    sim.advance(0.2);
    // A load made in a handler is timed from now, so it is due at 0.4 and one pump cannot loop
    // through the retries.
    EXPECT_EQ(failures, 1);  // the retry is due a latency later
    sim.advance(0.2);
    sim.advance(0.2);
    // More than enough time for a fourth failure, had the handler asked for one.
    sim.advance(1);
    EXPECT_EQ(failures, 3);

    ad->onAdLoaded.add([] { throw std::runtime_error("handler broke"); });
    sim.net.configure({.fill = true});
    ad->loadAd(request(true));
    // The handler throws on the network's thread; pump carries the exception over and throws it
    // here, on the thread that called it.
    EXPECT_THROW(sim.advance(0.2), std::runtime_error);
    sim.advance(0.2);  // the network goes on
}

TEST(AdsSdk, TheWorldsNetworkRunsOnRealTime) {
    enginetest::TestWorld t;
    engine::World& w = t.makeWorld();
    Network& net = network(w);
    // One network per world: asking again gives the same object.
    EXPECT_EQ(&net, &network(w));
    auto ad = net.createInterstitial("i");
    int loaded = 0;
    ad->onAdLoaded.add([&] { ++loaded; });
    w.clock().setTimeScale(0);  // a frozen game does not hold the network
    ad->loadAd(request(true));
    // Eleven frames at 1/60 s are about 0.183 s, just under the latency. The frame comes before
    // the pump so that the pump sees the time already moved.
    for (int i = 0; i < 11; ++i) {
        w.frame();
        net.pump(w.clock().realtimeSinceStartup());
    }
    EXPECT_EQ(loaded, 0);
    w.frame();  // the twelfth frame at 60 per second: 0.2 s
    net.pump(w.clock().realtimeSinceStartup());
    EXPECT_EQ(loaded, 1);

    // The world's network takes its reachability from the world's device, with nothing set on the
    // network itself.
    w.device().setInternetReachability(engine::Reachability::NotReachable);
    std::string message;
    ad->onAdFailedToLoad.add([&](const std::string& m) { message = m; });
    ad->loadAd(request(true));
    // A failure takes the same latency as a success, so twelve frames are needed again.
    for (int i = 0; i < 12; ++i) {
        w.frame();
        net.pump(w.clock().realtimeSinceStartup());
    }
    EXPECT_EQ(message, "Network error");
}
