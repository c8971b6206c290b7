#pragma once
// The game's one ad service, on the object "MobAdsNetwork": initialises the ads network once the device
// is online (retrying every 5 s of real time), passes on the player's consent, keeps one banner, one
// interstitial and one rewarded ad loaded, and runs the rewarded-video offer with the caller's success
// and failure actions. It survives scene loads; a later copy that arrives with another scene destroys
// itself.
//
// The network reports on its own thread; every handler below runs on the main thread. The service's
// every-frame callback lets the network raise what is due, then drains the events from the service's
// inbox and acts on them. Events of an ad that has since been replaced are dropped.
#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/behaviour.h"

namespace engine::ads {
struct AdRequest;
}

namespace game {

enum class BannerStatus { Show, Hide };

class MobAdsNetwork final : public engine::Behaviour {
public:
    // The one live instance, or null when no scene has brought one.
    static MobAdsNetwork* instance();

    void InitializeAds();
    void showBanner();
    void HideBanner();
    void ShowInterstitial();
    // Remembers both actions (they replace those of an earlier offer and are kept until the next one).
    // With a rewarded ad loaded, shows `permissionPopup` and calls neither action; otherwise shows
    // `CheckInternet`, calls `Fail` before returning and, when online and initialised, loads a new ad.
    void ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail,
                        engine::GameObject CheckInternet, engine::GameObject permissionPopup);
    // Shows the loaded rewarded ad; `Success` runs once the player has earned the reward, `Fail` if the
    // ad fails to show.
    void ShowRewardedVideo();
    void ShowRewardedVideoSelection();
    // The store app's details page of PackageName; a malformed identifier is logged and nothing opens.
    void RateUs();

    BannerStatus statusOfBanner = BannerStatus::Show;
    std::string BannerID;                      // empty in the scene: the installation's "ads.bannerId"
    std::string RewardedVideoId;               // empty in the scene: "ads.rewardedId"
    std::string PackageName;                   // empty in the scene: "app.packageName"
    std::vector<std::string> InterstitialIds;  // empty in the scene: "ads.interstitialIds"
    int interstitialCounter = -1;
    bool initialized = false;
    bool initializedCalled = false;
    bool bannerUsed = true, intersitialUsed = true, rewardedAdUsed = true;
    std::function<void()> successAction, failAction;

    void awake() override;
    void start() override;
    void update() override;

    static void describe(engine::Describe<MobAdsNetwork>& d);

private:
    engine::Routine RetryInitialization();
    void HandleInitCompleted();
    engine::ads::AdRequest CreateAdRequest();
    void RequestBanner();
    void RequestInterstitial(int k);
    void RequestNextInterstitial();
    void CreateAndLoadRewardedAd();
    bool online();

    // Network events, on the main thread.
    void HandleAdLoaded();
    void HandleAdFailedToLoad(const std::string& message);
    void HandleAdOpened();
    void HandleAdClosed();
    void HandleAdLeftApplication();
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const std::string& message);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleInterstitialLeftApplication();
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const std::string& message);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const std::string& message);
    void HandleUserEarnedReward();
    void HandleRewardedAdClosed();
};

}  // namespace game

template <>
struct engine::EnumNames<game::BannerStatus> {
    static constexpr std::string_view names[] = {"Show", "Hide"};
};
