#pragma once
// The game's one audio and vibration service, on the object "SoundsManager": the music tracks, the
// interface sounds and the end-of-level jingles, the player's three switches (music, sound, vibration)
// kept in the stored settings, and the settings panel of the main menu. It survives scene loads; a
// later copy that arrives with another scene destroys itself.
#include "engine/runtime/behaviour.h"

namespace engine {
struct SceneInfo;
}

namespace game {

enum class SoundsLocation {
    MainMenu,
    GamePlayMusic,
    Pause,
    LevelComplete,
    LevelFail,
    pickup,
    ButtonSound,
    PlayBtnSoun,
    N_P_BtnSoun,
    Resume
};

class SoundsManager final : public engine::Behaviour {
public:
    // The one live instance, or null when no scene has brought one.
    static SoundsManager* instance();
    void Play_Sound(SoundsLocation Soundss);

    // Scene references.
    engine::GameObject Settings;                      // the settings panel; its parent carries the canvas
    engine::GameObject SoundsSlider, MusicSlider;     // sliders
    engine::GameObject Audio_Mixer;                   // exposes "BG_Sound" and "Music"
    engine::GameObject MainMenuMusic, GamePlayMusic;  // the two music tracks (audio sources)
    engine::GameObject MusicSource;                   // the track in use: one of the two above
    engine::GameObject ButtonSound, PlayButtonSound, N_P_ButtonSound;
    engine::GameObject LevelComplete_DS, LevelFail_DS;
    engine::GameObject PickupSound;
    engine::GameObject MusicToggle, SoundToggle, VibrationToggle;  // switches

    void awake() override;
    void start() override;
    void sceneLoaded(const engine::SceneInfo& scene) override;

    void SettingsPanel();
    void SettingsPanelOk();
    void MusicController();
    void SoundController();
    void VibrationController();
    void SetSoundsLevel(float SoundsLevel);
    void SetMusicLevel(float MusicLevel);
    void OnMusicSource(bool IsPlay);
    void PlayVibration();
    void MusicBehaviour();
    void SoundBehaviour();
    void VibrationBehaviour();

    static void describe(engine::Describe<SoundsManager>& d);
};

}  // namespace game

template <>
struct engine::EnumNames<game::SoundsLocation> {
    static constexpr std::string_view names[] = {
        "MainMenu", "GamePlayMusic", "Pause",       "LevelComplete", "LevelFail",
        "pickup",   "ButtonSound",   "PlayBtnSoun", "N_P_BtnSoun",   "Resume"};
};
