#pragma once
// The game's one ad service (interface; being built).
#include <functional>

#include "engine/core/behaviour.h"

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
    void ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail, engine::GameObject CheckInternet,
                        engine::GameObject permissionPopup);
    void ShowRewardedVideo();
    void ShowRewardedVideoSelection();
    void RateUs();
};

}  // namespace game

template <>
struct engine::EnumNames<game::BannerStatus> {
    static constexpr std::string_view names[] = {"Show", "Hide"};
};
