/*
 * Loads, shows and replaces the game's banner, interstitial and rewarded ad, and reacts to what
 * the ads network reports about them. Control starts at InitializeAds, which tries again while the
 * device is offline; the completion event then requests the first ads. The subscribed handlers do
 * nothing but post to the inbox, and update() drains it, so the ad state in Statics changes on the
 * main thread. Every ad request keeps one order: detach the old ad's handlers, create the new ad,
 * swap the sender, subscribe, and load last.
 */
#include "game/services/mob_ads_network.h"

#include <memory>

#include "engine/kits/ads/mobile_ads.h"
#include "engine/platform/app_settings.h"
#include "engine/platform/device.h"
#include "engine/platform/prefs.h"
#include "engine/platform/store_links.h"
#include "engine/runtime/inbox.h"
#include "engine/runtime/service.h"
#include "engine/runtime/world.h"

namespace game {

namespace ads = engine::ads;

namespace {

using Inbox = engine::Inbox<MobAdsNetwork>;

// The ad objects live with the run, not with a scene: they survive scene loads with the service. Each
// current ad posts its events through its own sender, retired when the ad is replaced, so that what a
// replaced ad still raises is dropped.
struct Statics {
    Inbox inbox;
    // Unlike the three ad senders below, this one is never passed to replaceSender, so a
    // completion that arrives late is still delivered.
    Inbox::Sender networkEvents = inbox.sender();  // initialisation
    std::shared_ptr<ads::BannerView> bannerView;
    std::shared_ptr<ads::InterstitialAd> interstitial;
    std::shared_ptr<ads::RewardedAd> rewardedAd;
    Inbox::Sender bannerEvents, interstitialEvents, rewardedEvents;
    std::vector<std::function<void()>> bannerHandlers, interstitialHandlers, rewardedHandlers;  // removers
};

Statics& statics() {
    return engine::World::current().runLocal<Statics>();
}

void removeAll(std::vector<std::function<void()>>& removers) {
    // The list is emptied before the first remover runs, so a second call finds nothing to do.
    // HandleInterstitialClosed relies on this: it clears the handlers, and RequestInterstitial
    // clears them again before it destroys the ad.
    for (auto& r : std::exchange(removers, {})) r();
}

// A new sender for the ad that replaces the one `events` posted for.
Inbox::Sender replaceSender(Inbox::Sender& events) {
    Inbox& inbox = statics().inbox;
    // Retiring the old sender also drops events that were posted but not yet drained, which
    // removing the ad's handlers alone would not do.
    inbox.retire(events);
    return events = inbox.sender();
}

// Subscribes the service's handlers to one ad. A handler runs on the network's thread and only posts the
// event; the service acts on it on the main thread.
template <class Ad>
struct Relay {
    // Held for subscribing and for making removers. The handlers copy the sender and not the
    // Relay, so a Relay can be a local that ends with the request method.
    std::shared_ptr<Ad> ad;
    Inbox::Sender events;

    std::function<void()> on(ads::AdEvent<> Ad::*event, void (MobAdsNetwork::*handler)()) {
        // `events = events` puts a copy of the sender in the handler; capturing `this` would leave
        // a dangling pointer once the local Relay is gone.
        auto token = ((*ad).*event).add([events = events, handler] {
            events.post([handler](MobAdsNetwork& m) { (m.*handler)(); });
        });
        return remover(event, token);
    }
    std::function<void()> on(ads::AdEvent<std::string> Ad::*event,
                             void (MobAdsNetwork::*handler)(const std::string&)) {
        // The posted closure takes its own copy of the message, because it runs later, in
        // update(), when the string behind the reference may be gone.
        auto token = ((*ad).*event).add([events = events, handler](const std::string& message) {
            events.post([handler, message](MobAdsNetwork& m) { (m.*handler)(message); });
        });
        return remover(event, token);
    }

private:
    template <class E>
    std::function<void()> remover(E Ad::*event, uint64_t token) {
        // A weak pointer, so that a remover waiting in Statics does not keep a replaced ad alive;
        // if the ad has already gone there is nothing to unsubscribe from and the call does
        // nothing.
        return [weak = std::weak_ptr<Ad>(ad), event, token] {
            if (auto a = weak.lock()) ((*a).*event).remove(token);
        };
    }
};

}  // namespace

MobAdsNetwork* MobAdsNetwork::instance() {
    return engine::Service<MobAdsNetwork>::instance();
}

void MobAdsNetwork::describe(engine::Describe<MobAdsNetwork>& d) {
    // The operations registered here all take no arguments; ShowRewardedAd, which needs two
    // functions and two objects, is reached from code alone.
    d.field("statusOfBanner", &MobAdsNetwork::statusOfBanner)
        .field("BannerID", &MobAdsNetwork::BannerID)
        .field("RewardedVideoId", &MobAdsNetwork::RewardedVideoId)
        .field("PackageName", &MobAdsNetwork::PackageName)
        .field("InterstitialIds", &MobAdsNetwork::InterstitialIds)
        .field("interstitialCounter", &MobAdsNetwork::interstitialCounter)
        .field("initialized", &MobAdsNetwork::initialized)
        .field("initializedCalled", &MobAdsNetwork::initializedCalled)
        .field("bannerUsed", &MobAdsNetwork::bannerUsed)
        .field("intersitialUsed", &MobAdsNetwork::intersitialUsed)
        .field("rewardedAdUsed", &MobAdsNetwork::rewardedAdUsed)
        .op("InitializeAds", &MobAdsNetwork::InitializeAds)
        .op("showBanner", &MobAdsNetwork::showBanner)
        .op("HideBanner", &MobAdsNetwork::HideBanner)
        .op("ShowInterstitial", &MobAdsNetwork::ShowInterstitial)
        .op("ShowRewardedVideo", &MobAdsNetwork::ShowRewardedVideo)
        .op("ShowRewardedVideoSelection", &MobAdsNetwork::ShowRewardedVideoSelection)
        .op("RateUs", &MobAdsNetwork::RateUs);
}

void MobAdsNetwork::awake() {
    // A copy whose claim fails stops here, with its empty fields left unfilled.
    if (!engine::Service<MobAdsNetwork>::claim(*this)) return;

    // Units and the package the scene leaves empty come from the installation's settings.
    const engine::AppSettings& settings = world().settings();
    if (BannerID.empty()) BannerID = settings.get("ads.bannerId", "sim-test-banner");
    if (RewardedVideoId.empty()) RewardedVideoId = settings.get("ads.rewardedId", "sim-test-rewarded");
    if (PackageName.empty()) PackageName = settings.get("app.packageName");
    // Three sources in order: the scene, the settings, then the built-in trio. After awake() the
    // list is therefore not empty, which the rotation in RequestNextInterstitial depends on.
    if (InterstitialIds.empty()) InterstitialIds = settings.getList("ads.interstitialIds");
    if (InterstitialIds.empty())
        InterstitialIds = {"sim-test-interstitial-1", "sim-test-interstitial-2", "sim-test-interstitial-3"};
}

void MobAdsNetwork::start() {
    // Nothing is initialised here; the network stays idle until InitializeAds is called.
    if (initialized) return;
    if (PackageName.empty())
        world().log().error("Enter a valid package name in inspector view!");
    else
        log("Package Name IS :" + PackageName);
}

void MobAdsNetwork::update() {
    // A copy on its way out leaves the network to the service.
    if (!engine::Service<MobAdsNetwork>::is(*this)) return;
    // Pumping comes before draining, so that whatever the network has posted by then is acted on
    // in this same frame.
    ads::network(world()).pump(world().clock().realtimeSinceStartup());
    // Each event in its own error boundary: one that fails does not hold up the rest.
    statics().inbox.drain(*this, [this](auto&& run) { world().objects().guarded(*this, "ads event", run); });
}

bool MobAdsNetwork::online() {
    // Any kind of connection counts. It says that the device has a network, not that an ad can be
    // fetched.
    return world().device().internetReachability() != engine::Reachability::NotReachable;
}

// ---- initialisation -----------------------------------------------------------------------------

void MobAdsNetwork::InitializeAds() {
    // 1.
    if (initialized) return;

    // 2.
    if (!online()) {
        // The routine calls this method again after its wait, so the two take turns until the
        // device is online.
        if (!initialized) startRoutine(RetryInitialization(), "RetryInitialization");
        return;
    }

    ads::Network& net = ads::network(world());
    // Consent goes to the network before initialize(). A missing key leaves the network's
    // mediation setting alone here, whereas CreateAdRequest treats a missing key like a refusal.
    engine::Prefs& prefs = world().prefs();

    // 3.
    if (prefs.hasKey("ConsentSet")) net.setMediationConsent(prefs.getInt("ConsentSet") == 1);

    // 4.
    net.initialize([events = statics().networkEvents](const ads::InitializationStatus&) {
        // The callback holds a sender and no pointer to the service; the inbox supplies the
        // service when the event is drained.
        events.post([](MobAdsNetwork& m) { m.HandleInitCompleted(); });
    });

    // 5.
    net.setAppPauseOnBackground(true);
}

engine::Routine MobAdsNetwork::RetryInitialization() {
    // 1.
    if (!initializedCalled) {
        initializedCalled = true;
        co_await engine::realSeconds(5.f);
        // The flag must fall before InitializeAds runs: if the device is still offline, that call
        // starts a new routine, which would see the flag set and end at once, breaking the chain.
        // Offline at 0 s and at 5 s, online at 10 s: two routines run one after the other, and the
        // second gets through.
        initializedCalled = false;
        InitializeAds();
    }
    // 2. A retry already waits: this one ends at once.
}

void MobAdsNetwork::HandleInitCompleted() {
    // A repeated request completes again; the first completion already set everything loading.
    if (initialized) return;
    // Set before the requests, so that a second completion event finds it and does not replace ads
    // that are already loading.
    initialized = true;
    if (intersitialUsed) RequestInterstitial(0);
    if (bannerUsed) RequestBanner();
    if (rewardedAdUsed) CreateAndLoadRewardedAd();
    // Matches the unit just requested, index 0, so that the next rotation moves on to index 1.
    interstitialCounter = 0;
}

ads::AdRequest MobAdsNetwork::CreateAdRequest() {
    // Read anew for each request, so a changed choice takes effect with the next ad that is
    // loaded.
    int consent = world().prefs().getInt("ConsentSet");
    ads::AdRequestBuilder builder;
    builder.addKeyword("game");
    // Anything but a stored 1, a missing key included, asks for non-personalised ads.
    if (consent != 1) builder.addExtra("npa", "1");
    return builder.build();
}

// ---- banner -------------------------------------------------------------------------------------

void MobAdsNetwork::RequestBanner() {
    Statics& st = statics();
    if (st.bannerView) {
        // Handlers go before destroy(), so that nothing the old view raises while being torn down
        // reaches the service.
        removeAll(st.bannerHandlers);
        st.bannerView->destroy();
    }
    st.bannerView =
        ads::network(world()).createBanner(BannerID, ads::AdSize::SmartBanner, ads::AdPosition::Top);
    // The sender is swapped before subscribing, because each handler copies the sender it is given
    // at that moment.
    Relay<ads::BannerView> relay{st.bannerView, replaceSender(st.bannerEvents)};
    using B = ads::BannerView;
    st.bannerHandlers = {relay.on(&B::onAdLoaded, &MobAdsNetwork::HandleAdLoaded),
                         relay.on(&B::onAdFailedToLoad, &MobAdsNetwork::HandleAdFailedToLoad),
                         relay.on(&B::onAdOpening, &MobAdsNetwork::HandleAdOpened),
                         relay.on(&B::onAdClosed, &MobAdsNetwork::HandleAdClosed),
                         relay.on(&B::onAdLeavingApplication, &MobAdsNetwork::HandleAdLeftApplication)};
    // Loading starts after the subscriptions, so that a quick result is not missed.
    st.bannerView->loadAd(CreateAdRequest());
}

void MobAdsNetwork::showBanner() {
    // The wish is recorded even when there is no banner to act on; HandleAdLoaded applies it once
    // one has loaded.
    statusOfBanner = BannerStatus::Show;
    Statics& st = statics();
    if (!st.bannerView)
        RequestBanner();
    else if (initialized)
        st.bannerView->show();
}

void MobAdsNetwork::HideBanner() {
    statusOfBanner = BannerStatus::Hide;
    Statics& st = statics();
    if (initialized && st.bannerView) st.bannerView->hide();
}

void MobAdsNetwork::HandleAdLoaded() {
    log("HandleAdLoaded event received");
    // Uses the wish as it stands now, not as it was at the request, so a HideBanner() made during
    // loading still wins.
    if (statusOfBanner == BannerStatus::Hide)
        statics().bannerView->hide();
    else
        statics().bannerView->show();
}

void MobAdsNetwork::HandleAdFailedToLoad(const std::string& message) {
    log("HandleFailedToReceiveAd event received with message: " + message);
}

void MobAdsNetwork::HandleAdOpened() {
    log("HandleAdOpened event received");
}
void MobAdsNetwork::HandleAdClosed() {
    log("HandleAdClosed event received");
}
void MobAdsNetwork::HandleAdLeftApplication() {
    log("HandleAdLeftApplication event received");
}

// ---- interstitial -------------------------------------------------------------------------------

void MobAdsNetwork::RequestInterstitial(int k) {
    if (InterstitialIds.empty()) {
        // Rotating through no units would never end.
        world().log().error("MobAdsNetwork: no interstitial ad unit is set; no interstitial is loaded");
        return;
    }
    // An index outside the list is exchanged for the rotation's next one. The mutual calls end,
    // because a negative counter climbs to 0 and one past the end wraps to 0.
    if (k >= static_cast<int>(InterstitialIds.size()) || k < 0) {
        RequestNextInterstitial();
        return;
    }
    Statics& st = statics();
    if (st.interstitial) {
        removeAll(st.interstitialHandlers);
        st.interstitial->destroy();
    }
    st.interstitial = ads::network(world()).createInterstitial(InterstitialIds[static_cast<size_t>(k)]);
    Relay<ads::InterstitialAd> relay{st.interstitial, replaceSender(st.interstitialEvents)};
    using I = ads::InterstitialAd;
    st.interstitialHandlers = {
        relay.on(&I::onAdLoaded, &MobAdsNetwork::HandleInterstitialLoaded),
        relay.on(&I::onAdFailedToLoad, &MobAdsNetwork::HandleInterstitialFailedToLoad),
        relay.on(&I::onAdOpening, &MobAdsNetwork::HandleInterstitialOpened),
        relay.on(&I::onAdClosed, &MobAdsNetwork::HandleInterstitialClosed),
        relay.on(&I::onAdLeavingApplication, &MobAdsNetwork::HandleInterstitialLeftApplication)};
    st.interstitial->loadAd(CreateAdRequest());
}

void MobAdsNetwork::RequestNextInterstitial() {
    if (InterstitialIds.empty()) {
        RequestInterstitial(0);  // reports the missing units
        return;
    }
    interstitialCounter++;
    // With three units the counter runs 0, 1, 2, 0.
    if (interstitialCounter >= static_cast<int>(InterstitialIds.size())) interstitialCounter = 0;
    RequestInterstitial(interstitialCounter);
}

void MobAdsNetwork::ShowInterstitial() {
    Statics& st = statics();
    // Without a ready ad this call shows nothing; it loads the next unit for a later call to show.
    if (st.interstitial && st.interstitial->isLoaded())
        st.interstitial->show();
    else if (online() && initialized)
        RequestNextInterstitial();
}

void MobAdsNetwork::HandleInterstitialLoaded() {
    log("HandleInterstitialLoaded event received");
}

void MobAdsNetwork::HandleInterstitialFailedToLoad(const std::string& message) {
    log("HandleInterstitialFailedToLoad event received with message: " + message);
    // No new request follows a failure. The next ShowInterstitial finds the ad not loaded and
    // moves on to the next unit.
    removeAll(statics().interstitialHandlers);
}

void MobAdsNetwork::HandleInterstitialOpened() {
    log("HandleInterstitialOpened event received");
}

void MobAdsNetwork::HandleInterstitialClosed() {
    log("HandleInterstitialClosed event received");
    removeAll(statics().interstitialHandlers);
    // A shown interstitial is used up, so the next unit is fetched at once to have one ready for
    // the following call.
    RequestNextInterstitial();
}

void MobAdsNetwork::HandleInterstitialLeftApplication() {
    log("HandleInterstitialLeftApplication event received");
}

// ---- rewarded -----------------------------------------------------------------------------------

void MobAdsNetwork::CreateAndLoadRewardedAd() {
    Statics& st = statics();
    // The ad this one replaces is no longer listened to.
    removeAll(st.rewardedHandlers);
    // The assignment gives up the service's hold on the previous ad; unlike the banner and the
    // interstitial, it gets no destroy() call.
    st.rewardedAd = ads::network(world()).createRewarded(RewardedVideoId);
    Relay<ads::RewardedAd> relay{st.rewardedAd, replaceSender(st.rewardedEvents)};
    using R = ads::RewardedAd;
    st.rewardedHandlers = {relay.on(&R::onAdLoaded, &MobAdsNetwork::HandleRewardedAdLoaded),
                           relay.on(&R::onAdFailedToLoad, &MobAdsNetwork::HandleRewardedAdFailedToLoad),
                           relay.on(&R::onAdOpening, &MobAdsNetwork::HandleRewardedAdOpening),
                           relay.on(&R::onAdFailedToShow, &MobAdsNetwork::HandleRewardedAdFailedToShow),
                           relay.on(&R::onUserEarnedReward, &MobAdsNetwork::HandleUserEarnedReward),
                           relay.on(&R::onAdClosed, &MobAdsNetwork::HandleRewardedAdClosed)};
    st.rewardedAd->loadAd(CreateAdRequest());
}

void MobAdsNetwork::ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail,
                                   engine::GameObject CheckInternet, engine::GameObject permissionPopup) {
    Statics& st = statics();

    // 1.
    successAction = std::move(Success);
    failAction = std::move(Fail);

    // 2.
    if (st.rewardedAd && st.rewardedAd->isLoaded()) {
        // The ad itself does not start here; that takes a separate ShowRewardedVideo call.
        permissionPopup.setActive(true);
        return;
    }
    // Noted before step 3, which may create an ad and would make the pointer non-null in any case.
    bool existed = st.rewardedAd != nullptr;

    // 3.
    if (online() && initialized && rewardedAdUsed) CreateAndLoadRewardedAd();

    // 4.
    CheckInternet.setActive(true);

    // 5.
    if (failAction) failAction();

    // 6.
    if (existed) log("Rewarded ad is not ready yet");
}

void MobAdsNetwork::ShowRewardedVideo() {
    Statics& st = statics();
    // With no loaded ad the call has no effect and runs neither stored action.
    if (st.rewardedAd && st.rewardedAd->isLoaded()) st.rewardedAd->show();
}

void MobAdsNetwork::ShowRewardedVideoSelection() {
    ShowRewardedVideo();
}

void MobAdsNetwork::HandleUserEarnedReward() {
    // The reward has an event of its own, so closing the ad does not by itself run the success
    // action.
    if (successAction) successAction();
}

void MobAdsNetwork::HandleRewardedAdLoaded() {
    log("RewardedAdLoaded event received");
}

void MobAdsNetwork::HandleRewardedAdFailedToLoad(const std::string& message) {
    removeAll(statics().rewardedHandlers);
    CreateAndLoadRewardedAd();
    log("RewardedAdFailedToLoad event received with message: " + message);
}

void MobAdsNetwork::HandleRewardedAdFailedToShow(const std::string& message) {
    removeAll(statics().rewardedHandlers);
    // The caller hears of the failure before the replacement is requested; the stored actions stay
    // in place.
    if (failAction) failAction();
    CreateAndLoadRewardedAd();
    log("RewardedAdFailedToShow event received with message: " + message);
}

void MobAdsNetwork::HandleRewardedAdClosed() {
    removeAll(statics().rewardedHandlers);
    // Replacing the ad retires its sender, so a reward event has to be handled before the closed
    // event to count.
    CreateAndLoadRewardedAd();
    log("RewardedAdClosed event received");
}

void MobAdsNetwork::HandleRewardedAdOpening() {
    log("RewardedAdOpening event received");
}

// ---- store --------------------------------------------------------------------------------------

void MobAdsNetwork::RateUs() {
    engine::openStoreLink(engine::StoreLinks(world().settings()).appDetails(PackageName), world().device(),
                          world().log(), "RateUs");
}

}  // namespace game
