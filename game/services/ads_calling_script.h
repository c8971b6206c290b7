#pragma once
// The ads test panel: buttons that call the ad manager, and two labels counting rewarded successes and
// failures.
#include "engine/runtime/behaviour.h"

namespace game {

class AdsCallingScript final : public engine::Behaviour {
public:
    int success = 0;
    int fails = 0;
    engine::GameObject successCount, failCOunt;  // scene references: text labels

    void InitializeAds();
    void ShowIntersitial();
    void ShowBanner();
    void HideBanner();
    void ShowRewardedAd();
    void RewardSuccessfull();
    void RewardFailed();

    static void describe(engine::Describe<AdsCallingScript>& d);
};

}  // namespace game
