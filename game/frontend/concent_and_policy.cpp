#include "game/frontend/concent_and_policy.h"

#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"
#include "game/services/mob_ads_network.h"

namespace game {

void ConcentAndPolicy::describe(engine::Describe<ConcentAndPolicy>& d) {
    d.ref("consentPanel", &ConcentAndPolicy::consentPanel)
        .ref("privacyPanel", &ConcentAndPolicy::privacyPanel)
        .op("Accept", &ConcentAndPolicy::Accept)
        .op("Decline", &ConcentAndPolicy::Decline)
        .op("ShowPrivacy", &ConcentAndPolicy::ShowPrivacy)
        .op("PrivacyOkay", &ConcentAndPolicy::PrivacyOkay)
        .finds("MobAdsNetwork");
}

void ConcentAndPolicy::start() {
    // 1. Not answered yet: ask, and let the answer start the ads.
    if (!world().prefs().hasKey("ConsentSet")) {
        consentPanel.setActive(true);
        return;
    }
    // 2.
    initializeAds();
    consentPanel.setActive(false);
}

void ConcentAndPolicy::Accept() {
    answer(1);
}

void ConcentAndPolicy::Decline() {
    answer(0);
}

void ConcentAndPolicy::ShowPrivacy() {
    privacyPanel.setActive(true);
}

void ConcentAndPolicy::PrivacyOkay() {
    privacyPanel.setActive(false);
}

void ConcentAndPolicy::answer(int consent) {
    world().prefs().setInt("ConsentSet", consent);
    consentPanel.setActive(false);
    initializeAds();
}

// Called without an existence test: the ad manager is part of this scene, and a scene without it is an
// authoring fault that the line below reports.
void ConcentAndPolicy::initializeAds() {
    find("MobAdsNetwork").get<MobAdsNetwork>().InitializeAds();
}

}  // namespace game
