#pragma once
// The consent question, on the object "Consent" of the main menu: asked once, until the player answers
// whether ads may be personalised; the answer is kept in "ConsentSet" (1 yes, 0 no) and the ad manager
// starts. Also opens and closes a privacy panel. The ad manager must be in the scene.
#include "engine/runtime/behaviour.h"

namespace game {

class ConcentAndPolicy final : public engine::Behaviour {
public:
    // Scene references.
    engine::GameObject consentPanel;  // the question with accept and decline buttons
    engine::GameObject privacyPanel;  // the privacy text with an OK button

    void start() override;

    void Accept();
    void Decline();
    void ShowPrivacy();
    void PrivacyOkay();

    static void describe(engine::Describe<ConcentAndPolicy>& d);

private:
    void answer(int consent);
    void initializeAds();
};

}  // namespace game
