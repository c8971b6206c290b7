// The ad manager on the real content: network events acted on only on the main thread, the rewarded
// offer with and without a loaded ad, a rewarded ad watched, skipped or failing to show, one service
// across scene loads, and the store link.
#include "game/services/mob_ads_network.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/kits/ads/mobile_ads.h"
#include "engine/kits/builtin.h"
#include "engine/platform/app_settings.h"
#include "engine/platform/device.h"
#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"
#include "engine/scene/scene_manager.h"
#include "game/registry.h"
#include "game_world.h"

using game::MobAdsNetwork;

namespace {

using gametest::contentDir;

// Every log line with the thread that wrote it.
struct ThreadSink final : engine::LogSink {
    std::mutex m;
    std::vector<std::pair<std::string, std::thread::id>> lines;
    void write(const engine::LogLine& line) override {
        std::lock_guard lock(m);
        lines.emplace_back(line.text, std::this_thread::get_id());
    }
    int count(const std::string& text) {
        std::lock_guard lock(m);
        int n = 0;
        for (auto& [t, id] : lines) n += t == text;
        return n;
    }
};

struct AdsRun : ::testing::Test, gametest::GameWorld {
    ThreadSink sink;

    void SetUp() override {
        log.addSink(&sink);
        settings = engine::AppSettings::load(contentDir, "", log);
    }
    void start(int scene) {
        world.reset();
        makeWorld();
        std::string why;
        ASSERT_TRUE(world->scenes().loadNow(scene, why)) << why;
        world->frame();
    }
    void run(double seconds) {
        for (int n = static_cast<int>(seconds * 60 + 0.5); n > 0; --n) world->frame();
    }
    MobAdsNetwork& ads() { return *MobAdsNetwork::instance(); }
    engine::ads::Network& network() { return engine::ads::network(*world); }
    int calls(const std::string& line) {
        int n = 0;
        for (auto& c : network().calls()) n += c.line == line;
        return n;
    }
    int roots(const std::string& name) {
        int n = 0;
        for (auto o : world->objects().roots()) n += o.name() == name;
        return n;
    }
    void initialise() {
        ads().InitializeAds();
        run(0.5);
        ASSERT_TRUE(ads().initialized);
    }
};

// A caller of the rewarded offer: its two actions and two popups.
struct Offer {
    int successes = 0, failures = 0;
    engine::GameObject checkInternet, permission;
    explicit Offer(engine::World& w) {
        checkInternet = w.objects().createObject("CheckInternet");
        permission = w.objects().createObject("PermissionForAd");
        checkInternet.setActive(false);
        permission.setActive(false);
    }
    void ask(MobAdsNetwork& ads) {
        ads.ShowRewardedAd([this] { ++successes; }, [this] { ++failures; }, checkInternet, permission);
    }
};

}  // namespace

TEST_F(AdsRun, NetworkEventsAreActedOnOnTheMainThread) {
    start(0);
    const auto main = std::this_thread::get_id();
    ASSERT_NE(network().workerThread(), main);
    initialise();
    ads().ShowInterstitial();
    run(0.1);
    ASSERT_TRUE(network().closeInterstitial());
    run(0.5);
    ads().ShowRewardedVideo();
    run(0.1);
    ASSERT_TRUE(network().watchRewarded());
    run(0.5);

    int handled = 0;
    for (auto& [text, thread] : sink.lines) {
        EXPECT_EQ(thread, main) << text;
        handled += text.find("event received") != std::string::npos;
    }
    EXPECT_GE(handled, 8);
    EXPECT_EQ(sink.count("HandleInterstitialClosed event received"), 1);
    EXPECT_EQ(sink.count("RewardedAdClosed event received"), 1);
    // The SDK calls the handlers make (show the banner, load the next ads) come from the main thread too.
    for (auto& c : network().calls()) EXPECT_EQ(c.thread, main) << c.line;
    EXPECT_EQ(calls("banner show"), 1);
    EXPECT_EQ(calls("interstitial load sim-test-interstitial-2 npa=1"), 1);
    EXPECT_EQ(calls("rewarded load sim-test-rewarded npa=1"), 2);
}

TEST_F(AdsRun, TheRewardedOfferWithAndWithoutALoadedAd) {
    start(0);
    Offer offer(*world);

    // Not initialised: nothing to show, no new request, and no ad object to be "not ready".
    offer.ask(ads());
    EXPECT_TRUE(offer.checkInternet.activeSelf());
    EXPECT_FALSE(offer.permission.activeSelf());
    EXPECT_EQ(offer.failures, 1);
    EXPECT_EQ(calls("rewarded load sim-test-rewarded npa=1"), 0);
    EXPECT_EQ(sink.count("Rewarded ad is not ready yet"), 0);

    // Loaded: only the permission popup; neither action runs.
    initialise();
    offer.checkInternet.setActive(false);
    offer.ask(ads());
    EXPECT_TRUE(offer.permission.activeSelf());
    EXPECT_FALSE(offer.checkInternet.activeSelf());
    EXPECT_EQ(offer.failures, 1);
    EXPECT_EQ(offer.successes, 0);
    EXPECT_EQ(calls("rewarded load sim-test-rewarded npa=1"), 1);

    // Still loading: the failure action once, and a new ad requested.
    network().configure({.fill = true, .latency = 2.0});
    offer.permission.setActive(false);
    ads().ShowRewardedVideo();
    run(0.1);
    ASSERT_TRUE(network().skipRewarded());
    run(0.1);  // closed: a new one loads for 2 s
    ASSERT_EQ(calls("rewarded load sim-test-rewarded npa=1"), 2);
    offer.ask(ads());
    EXPECT_TRUE(offer.checkInternet.activeSelf());
    EXPECT_FALSE(offer.permission.activeSelf());
    EXPECT_EQ(offer.failures, 2);
    EXPECT_EQ(offer.successes, 0);
    EXPECT_EQ(calls("rewarded load sim-test-rewarded npa=1"), 3);
    EXPECT_EQ(sink.count("Rewarded ad is not ready yet"), 1);

    // Offline: the failure action, but no request.
    world->device().setInternetReachability(engine::Reachability::NotReachable);
    offer.ask(ads());
    EXPECT_EQ(offer.failures, 3);
    EXPECT_EQ(calls("rewarded load sim-test-rewarded npa=1"), 3);
}

TEST_F(AdsRun, ARewardedAdWatchedSkippedOrFailingToShow) {
    struct Case {
        const char* name;
        bool failShow;
        int player;  // 0 watches, 1 skips, -1 nothing (the show fails)
        int successes, failures;
        const char* logged;
    };
    const Case cases[] = {
        {"watched", false, 0, 1, 0, "RewardedAdClosed event received"},
        {"skipped", false, 1, 0, 0, "RewardedAdClosed event received"},
        {"fails to show", true, -1, 0, 1,
         "RewardedAdFailedToShow event received with message: Internal error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(0);
        Offer offer(*world);
        initialise();
        offer.ask(ads());
        ASSERT_TRUE(offer.permission.activeSelf());
        network().configure({.failShow = c.failShow});
        ads().ShowRewardedVideo();
        run(0.1);
        if (c.player >= 0) {
            EXPECT_TRUE(c.player == 0 ? network().watchRewarded() : network().skipRewarded());
        }
        run(0.1);
        EXPECT_EQ(offer.successes, c.successes);
        EXPECT_EQ(offer.failures, c.failures);
        EXPECT_EQ(sink.count(c.logged), 1);
        // Either way a new rewarded ad is on its way.
        EXPECT_EQ(calls("rewarded load sim-test-rewarded npa=1"), 2);
        run(0.3);
        offer.permission.setActive(false);
        offer.ask(ads());
        EXPECT_TRUE(offer.permission.activeSelf());
        sink.lines.clear();
    }
}

TEST_F(AdsRun, WhatAReplacedAdStillRaisesIsDropped) {
    start(0);
    Offer offer(*world);
    initialise();
    offer.ask(ads());
    network().configure({.failShow = true});
    // A double tap on "yes": both shows fail in the same frame. The first failure replaces the ad; the
    // second comes from the replaced one and is dropped, so the caller hears of one failure.
    ads().ShowRewardedVideo();
    ads().ShowRewardedVideo();
    run(0.1);
    EXPECT_EQ(offer.failures, 1);
    EXPECT_EQ(sink.count("RewardedAdFailedToShow event received with message: Internal error"), 1);
    EXPECT_EQ(calls("rewarded load sim-test-rewarded npa=1"), 2);
}

TEST_F(AdsRun, RewardedLoadFailuresAskAgainAtOnce) {
    start(0);
    network().configure({.fill = false});
    initialise();
    int loads = calls("rewarded load sim-test-rewarded npa=1");
    run(0.2);
    EXPECT_EQ(calls("rewarded load sim-test-rewarded npa=1"), loads + 1);
    EXPECT_GE(sink.count("RewardedAdFailedToLoad event received with message: No fill"), 2);
}

TEST_F(AdsRun, AFrozenGameDoesNotHoldTheNetwork) {
    start(2);  // no menu here to start the ads on its own
    world->clock().setTimeScale(0);
    ads().InitializeAds();
    run(0.25);
    EXPECT_TRUE(ads().initialized);
    world->device().setInternetReachability(engine::Reachability::NotReachable);
    MobAdsNetwork& a = ads();
    a.initialized = false;  // as if it were never initialised: the retry waits in real time
    a.InitializeAds();
    EXPECT_TRUE(a.initializedCalled);
    run(4.9);
    world->device().setInternetReachability(engine::Reachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(calls("initialize"), 1);
    run(0.2);
    EXPECT_EQ(calls("initialize"), 2);
}

TEST_F(AdsRun, OneServiceAcrossSceneLoads) {
    start(0);
    run(0.5);  // the menu starts the ads
    ASSERT_TRUE(ads().initialized);
    ASSERT_EQ(roots("MobAdsNetwork"), 1);
    world->scenes().requestLoad(2);
    world->frame();
    world->frame();
    EXPECT_EQ(world->scenes().active().name, "Gameplay");
    EXPECT_EQ(roots("MobAdsNetwork"), 1);
    EXPECT_TRUE(ads().initialized);
    EXPECT_EQ(ads().statusOfBanner, game::BannerStatus::Hide);  // the level start hid it
    EXPECT_EQ(sink.count("Package Name IS :com.example.patrol"), 1);
    EXPECT_EQ(calls("initialize"), 1);
}

TEST_F(AdsRun, RateUsOpensTheStorePageOfAWellFormedPackage) {
    start(0);
    ads().RateUs();
    EXPECT_EQ(world->device().openedUrls(),
              std::vector<std::string>{"market://details?id=com.example.patrol"});
    for (const char* bad : {"", "com.example patrol", "com.example&id=other", "x"}) {
        ads().PackageName = bad;
        ads().RateUs();
    }
    EXPECT_EQ(world->device().openedUrls().size(), 1u);
    EXPECT_EQ(
        sink.count("RateUs: the package identifier \"com.example&id=other\" is not a well-formed package "
                   "identifier; the store page is not opened"),
        1);
}
