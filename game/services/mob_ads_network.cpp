// Placeholder until the ad manager lands: no instance, so callers skip their requests.
#include "game/services/mob_ads_network.h"

namespace game {
MobAdsNetwork* MobAdsNetwork::instance() { return nullptr; }
void MobAdsNetwork::InitializeAds() {}
void MobAdsNetwork::showBanner() {}
void MobAdsNetwork::HideBanner() {}
void MobAdsNetwork::ShowInterstitial() {}
void MobAdsNetwork::ShowRewardedAd(std::function<void()>, std::function<void()>, engine::GameObject, engine::GameObject) {}
void MobAdsNetwork::ShowRewardedVideo() {}
void MobAdsNetwork::ShowRewardedVideoSelection() {}
void MobAdsNetwork::RateUs() {}
}  // namespace game
