/*
 * Passes a panel's button presses on to the ad manager and keeps two running counts with their
 * labels. Each request looks the manager up afresh, so the panel holds no pointer to it, and
 * without a manager the request is dropped silently. The reward handlers do not touch the manager.
 */
#include "game/services/ads_calling_script.h"

#include <string>

#include "engine/kits/ui/text_mesh.h"
#include "engine/runtime/world.h"
#include "game/services/mob_ads_network.h"

namespace game {

void AdsCallingScript::describe(engine::Describe<AdsCallingScript>& d) {
    // The op names are the class's own spellings, so "ShowIntersitial" stays as it is although the
    // manager's method is ShowInterstitial.
    d.field("success", &AdsCallingScript::success)
        .field("fails", &AdsCallingScript::fails)
        .ref<engine::TextMesh>("successCount", &AdsCallingScript::successCount)
        .ref<engine::TextMesh>("failCOunt", &AdsCallingScript::failCOunt)
        .op("InitializeAds", &AdsCallingScript::InitializeAds)
        .op("ShowIntersitial", &AdsCallingScript::ShowIntersitial)
        .op("ShowBanner", &AdsCallingScript::ShowBanner)
        .op("HideBanner", &AdsCallingScript::HideBanner)
        .op("ShowRewardedAd", &AdsCallingScript::ShowRewardedAd)
        .op("RewardSuccessfull", &AdsCallingScript::RewardSuccessfull)
        .op("RewardFailed", &AdsCallingScript::RewardFailed);
}

void AdsCallingScript::InitializeAds() {
    if (auto* ads = MobAdsNetwork::instance()) ads->InitializeAds();
    successCount.get<engine::TextMesh>().text = "0";
    failCOunt.get<engine::TextMesh>().text = "0";
}

void AdsCallingScript::ShowIntersitial() {
    if (auto* ads = MobAdsNetwork::instance()) ads->ShowInterstitial();
}

void AdsCallingScript::ShowBanner() {
    if (auto* ads = MobAdsNetwork::instance()) ads->showBanner();
}

void AdsCallingScript::HideBanner() {
    if (auto* ads = MobAdsNetwork::instance()) ads->HideBanner();
}

// The panel has no popups of its own to offer a rewarded ad with.
void AdsCallingScript::ShowRewardedAd() {}

// Nothing in this class calls this or RewardFailed(); they are reached as ops. The count rises
// before the label is written, so a first success shows 1.
void AdsCallingScript::RewardSuccessfull() {
    success++;
    successCount.get<engine::TextMesh>().text = std::to_string(success);
}

void AdsCallingScript::RewardFailed() {
    fails++;
    failCOunt.get<engine::TextMesh>().text = std::to_string(fails);
}

}  // namespace game
