/*
 * Routes sound, music and vibration requests through one service and keeps them in step with the
 * stored integers "Music", "Sound" and "Vibration", where 1 is on and 0 is off. start() picks the
 * track, seeds the settings on a first run, then applies them through the three Behaviour methods.
 * The Controller methods go the other way, from a changed switch to the output and the stored
 * value. Music and effects are kept apart by muting effects at the listener while the music source
 * ignores the listener's volume. MusicSource is shared by nearly all of this, so it has to be set
 * before anything plays or pauses music.
 */
#include "game/frontend/sounds_manager.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/audio/listener.h"
#include "engine/audio/mixer.h"
#include "engine/kits/ui/slider.h"
#include "engine/kits/ui/toggle.h"
#include "engine/platform/device.h"
#include "engine/platform/prefs.h"
#include "engine/render/canvas.h"
#include "engine/runtime/service.h"
#include "engine/runtime/world.h"
#include "engine/scene/scene_manager.h"
#include "game/frontend/main_menu.h"

namespace game {

using engine::AudioSource;
using engine::GameObject;

namespace {
// Looks the component up on each call, so code using MusicSource follows a change of track at
// once.
AudioSource& src(GameObject o) {
    return o.get<AudioSource>();
}
}  // namespace

SoundsManager* SoundsManager::instance() {
    return engine::Service<SoundsManager>::instance();
}

void SoundsManager::describe(engine::Describe<SoundsManager>& d) {
    d.ref("Settings", &SoundsManager::Settings)
        .ref<engine::Slider>("SoundsSlider", &SoundsManager::SoundsSlider)
        .ref<engine::Slider>("MusicSlider", &SoundsManager::MusicSlider)
        .ref<engine::AudioMixer>("Audio_Mixer", &SoundsManager::Audio_Mixer)
        .ref<AudioSource>("MainMenuMusic", &SoundsManager::MainMenuMusic)
        .ref<AudioSource>("GamePlayMusic", &SoundsManager::GamePlayMusic)
        .ref<AudioSource>("MusicSource", &SoundsManager::MusicSource)
        .ref<AudioSource>("ButtonSound", &SoundsManager::ButtonSound)
        .ref<AudioSource>("PlayButtonSound", &SoundsManager::PlayButtonSound)
        .ref<AudioSource>("N_P_ButtonSound", &SoundsManager::N_P_ButtonSound)
        .ref<AudioSource>("LevelComplete_DS", &SoundsManager::LevelComplete_DS)
        .ref<AudioSource>("LevelFail_DS", &SoundsManager::LevelFail_DS)
        .ref<AudioSource>("PickupSound", &SoundsManager::PickupSound)
        .ref<engine::Toggle>("MusicToggle", &SoundsManager::MusicToggle)
        .ref<engine::Toggle>("SoundToggle", &SoundsManager::SoundToggle)
        .ref<engine::Toggle>("VibrationToggle", &SoundsManager::VibrationToggle)
        .op("Play_Sound", &SoundsManager::Play_Sound)
        .op("SettingsPanel", &SoundsManager::SettingsPanel)
        .op("SettingsPanelOk", &SoundsManager::SettingsPanelOk)
        .op("MusicController", &SoundsManager::MusicController)
        .op("SoundController", &SoundsManager::SoundController)
        .op("VibrationController", &SoundsManager::VibrationController)
        .op("SetSoundsLevel", &SoundsManager::SetSoundsLevel)
        .op("SetMusicLevel", &SoundsManager::SetMusicLevel)
        .op("OnMusicSource", &SoundsManager::OnMusicSource)
        .op("PlayVibration", &SoundsManager::PlayVibration)
        .op("MusicBehaviour", &SoundsManager::MusicBehaviour)
        .op("SoundBehaviour", &SoundsManager::SoundBehaviour)
        .op("VibrationBehaviour", &SoundsManager::VibrationBehaviour);
}

void SoundsManager::awake() {
    engine::Service<SoundsManager>::claim(*this);
}

// The order matters: the track is chosen before its source is configured, and the defaults are
// stored before the Behaviour calls read them. A scene with neither name leaves MusicSource as the
// scene reference set it.
void SoundsManager::start() {
    const std::string& scene = world().scenes().active().name;

    // 1.
    log("Start Function   " + scene);

    // 2.
    if (scene == "MainMenu")
        MusicSource = MainMenuMusic;
    else if (scene == "Gameplay")
        MusicSource = GamePlayMusic;

    // 3.
    src(ButtonSound).ignoreListenerPause = false;
    // "Sound" off sets the listener's volume to 0; without this flag that would silence the music
    // too, whatever the "Music" setting says.
    src(MusicSource).ignoreListenerVolume = true;

    // 4.
    engine::Prefs& prefs = world().prefs();
    // A key not yet stored has to read as 0 here. The first run therefore turns all three settings
    // on, and the "FirstTime" mark keeps later runs from overwriting the player's choices.
    if (prefs.getInt("FirstTime") == 0) {
        prefs.setInt("Music", 1);
        prefs.setInt("Sound", 1);
        prefs.setInt("Vibration", 1);
        prefs.setInt("FirstTime", 1);
    }

    // 5. to 7.
    MusicBehaviour();
    SoundBehaviour();
    VibrationBehaviour();
}

// start() does not choose the track again for a service that outlives its scene, so each load
// resets the sources here. Nothing is played: music that is not already running waits for a later
// call such as Play_Sound.
void SoundsManager::sceneLoaded(const engine::SceneInfo&) {
    // The copy that arrived with this scene is on its way out; the live service is the one that acts.
    if (!engine::Service<SoundsManager>::is(*this)) return;
    // The menu track is put in use whichever scene was loaded, and the gameplay track is stopped
    // so that the two do not overlap.
    MusicSource = MainMenuMusic;
    src(GamePlayMusic).stop();
    src(ButtonSound).ignoreListenerPause = false;
    src(MusicSource).ignoreListenerVolume = true;
}

// Pause and the two level endings let the button sound through a paused listener; Resume takes
// that back. The plain effects just play, and the "Sound" setting reaches them through the
// listener's volume rather than through a test here.
void SoundsManager::Play_Sound(SoundsLocation Soundss) {
    engine::AudioListener& listener = world().audioListener();
    switch (Soundss) {
        // Both values do the same: they play whatever track MusicSource holds, if the "Music"
        // setting allows it. Neither one selects a track.
        case SoundsLocation::MainMenu:
        case SoundsLocation::GamePlayMusic:
            OnMusicSource(true);
            break;
        // The listener's pause holds back the other sounds, while the exempted button sound keeps
        // the pause dialog's clicks audible.
        case SoundsLocation::Pause:
            src(MusicSource).pause();
            src(ButtonSound).ignoreListenerPause = true;
            listener.pause = true;
            break;
        // The listener is not paused here, so the jingle can be heard; the music alone makes way
        // for it. LevelFail follows the same pattern.
        case SoundsLocation::LevelComplete:
            src(LevelComplete_DS).play();
            src(ButtonSound).ignoreListenerPause = true;
            src(MusicSource).pause();
            PlayVibration();
            break;
        case SoundsLocation::LevelFail:
            src(LevelFail_DS).play();
            src(ButtonSound).ignoreListenerPause = true;
            src(MusicSource).pause();
            PlayVibration();
            break;
        case SoundsLocation::pickup:
            src(PickupSound).play();
            break;
        case SoundsLocation::ButtonSound:
            src(ButtonSound).play();
            break;
        case SoundsLocation::PlayBtnSoun:
            src(PlayButtonSound).play();
            break;
        case SoundsLocation::N_P_BtnSoun:
            src(N_P_ButtonSound).play();
            break;
        // Undoes Pause. The music goes through OnMusicSource, so a player who switched it off
        // meanwhile does not get it back.
        case SoundsLocation::Resume:
            src(ButtonSound).ignoreListenerPause = false;
            OnMusicSource(true);
            listener.pause = false;
            break;
    }
}

// The panel needs both its parent's canvas enabled and its own object active to appear. The
// exemption keeps clicks audible if the panel is opened while the listener is paused.
void SoundsManager::SettingsPanel() {
    Settings.parent().get<engine::Canvas>().enabled = true;
    Settings.setActive(true);
    src(ButtonSound).ignoreListenerPause = true;
}

// The click is started before the button sound loses its exemption, and the listener is released
// in the same call, so closing the panel also ends a listener pause. Outside the menu scene
// instance() is null and the panels are skipped.
void SoundsManager::SettingsPanelOk() {
    src(ButtonSound).play();
    src(ButtonSound).ignoreListenerPause = false;
    Settings.setActive(false);
    world().audioListener().pause = false;
    // The main menu hid its panels when it opened the settings.
    if (auto* menu = MainMenu::instance())
        for (GameObject panel : menu->menuPanel) panel.setActive(true);
}

// Takes the new state from the switch itself, so it has to run after the switch has changed.
void SoundsManager::MusicController() {
    if (MusicToggle.get<engine::Toggle>().isOn) {
        world().prefs().setInt("Music", 1);
        src(MusicSource).play();
    } else {
        world().prefs().setInt("Music", 0);
        src(MusicSource).pause();
    }
}

// Acts on the listener's volume, which covers every source that does not ignore it; the music
// track does.
void SoundsManager::SoundController() {
    if (SoundToggle.get<engine::Toggle>().isOn) {
        world().audioListener().volume = 1.f;
        world().prefs().setInt("Sound", 1);
    } else {
        world().audioListener().volume = 0.f;
        world().prefs().setInt("Sound", 0);
    }
}

void SoundsManager::VibrationController() {
    if (VibrationToggle.get<engine::Toggle>().isOn) {
        // Gives the player a sample of the vibration. PlayVibration() would not do here, since the
        // stored value may still be 0 until the next line.
        world().device().vibrate();
        world().prefs().setInt("Vibration", 1);
    } else {
        world().prefs().setInt("Vibration", 0);
    }
}

// The mixer takes the argument but the store takes the slider's own value, so the two agree when
// the call carries what the slider shows. SetMusicLevel works the same way.
void SoundsManager::SetSoundsLevel(float SoundsLevel) {
    Audio_Mixer.get<engine::AudioMixer>().setFloat("BG_Sound", SoundsLevel);
    world().prefs().setFloat("G_Sound", SoundsSlider.get<engine::Slider>().value);
}

void SoundsManager::SetMusicLevel(float MusicLevel) {
    Audio_Mixer.get<engine::AudioMixer>().setFloat("Music", MusicLevel);
    world().prefs().setFloat("G_Music", MusicSlider.get<engine::Slider>().value);
}

// Playing needs both the request and a stored 1; pausing needs no permission. With "Music" at 0,
// OnMusicSource(true) therefore ends in a pause.
void SoundsManager::OnMusicSource(bool IsPlay) {
    int music = world().prefs().getInt("Music");
    if (music == 1 && IsPlay)
        src(MusicSource).play();
    else if (!IsPlay)
        src(MusicSource).pause();
    if (music == 0) src(MusicSource).pause();
}

void SoundsManager::PlayVibration() {
    if (world().prefs().getInt("Vibration") == 1) world().device().vibrate();
}

// Brings source and switch in line with the stored value; a value other than 0 or 1 changes
// neither.
void SoundsManager::MusicBehaviour() {
    int music = world().prefs().getInt("Music");
    if (music == 1) {
        src(MusicSource).play();
        // Setting the switch silently keeps its change handler from running, which would store the
        // value again and, for the vibration switch, shake the device at start-up.
        MusicToggle.get<engine::Toggle>().setWithoutNotify(true);
    } else if (music == 0) {
        src(MusicSource).pause();
        MusicToggle.get<engine::Toggle>().setWithoutNotify(false);
    }
}

void SoundsManager::SoundBehaviour() {
    int sound = world().prefs().getInt("Sound");
    if (sound == 1) {
        world().audioListener().volume = 1.f;
        SoundToggle.get<engine::Toggle>().setWithoutNotify(true);
    } else if (sound == 0) {
        world().audioListener().volume = 0.f;
        SoundToggle.get<engine::Toggle>().setWithoutNotify(false);
    }
}

void SoundsManager::VibrationBehaviour() {
    int vibration = world().prefs().getInt("Vibration");
    if (vibration == 1)
        VibrationToggle.get<engine::Toggle>().setWithoutNotify(true);
    else if (vibration == 0)
        VibrationToggle.get<engine::Toggle>().setWithoutNotify(false);
}

}  // namespace game
