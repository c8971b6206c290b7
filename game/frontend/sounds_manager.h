#pragma once
// The game's one audio and vibration service (interface; being built).
#include "engine/core/behaviour.h"

namespace game {

enum class SoundsLocation { MainMenu, GamePlayMusic, Pause, LevelComplete, LevelFail, pickup, ButtonSound, PlayBtnSoun, N_P_BtnSoun, Resume };

class SoundsManager final : public engine::Behaviour {
public:
    // The one live instance, or null when no scene has brought one.
    static SoundsManager* instance();
    void Play_Sound(SoundsLocation Soundss);
};

}  // namespace game

template <>
struct engine::EnumNames<game::SoundsLocation> {
    static constexpr std::string_view names[] = {"MainMenu",    "GamePlayMusic", "Pause",       "LevelComplete",
                                                 "LevelFail",   "pickup",        "ButtonSound", "PlayBtnSoun",
                                                 "N_P_BtnSoun", "Resume"};
};
