/*
 * Defines the vocabulary of the reports and the two layers that send them. Callers choose from
 * scoped enums, and the tables at the end supply the words that go out. ReportEvents remembers the
 * level between button presses and passes each press to the static functions of AnalyticsPalvex.
 * Enums and tables are matched by position alone, so they have to change together.
 */
#pragma once
// Reports to the analytics service: one event per report, named after the scene, with exactly one
// parameter (the event's name → a short text), sent and flushed at once.
#include <string>
#include <string_view>

#include "engine/core/value.h"
#include "engine/runtime/behaviour.h"

namespace game {

enum class analyticsScenes { MainMenu, LevelsSelection, GamePlay, MiniGame };

// The order counts: the values run from 0 to 13 and index the name table below. Insert a new event
// at the same place in both, or the events after it are reported under the wrong names.
enum class analyticsGameEvents {
    PlayButtonClicked,
    LevelsSelected,
    LevelFailed,
    TimeOver,
    LevelCompleted,
    PauseClicked,
    ResumedFromPause,
    ReturnToMenuFromPause,
    LevelRestarted,
    NextLevelClicked,
    MovedToMainMenuFromLevelFail,
    MovedToMainMenuFromLevelComplete,
    QuitedGame,
    GamePlayStartWithLevel,
};

enum class analyticsAdsEvents { Banner, Interstitial, RewardedAdShown, RewardGiven };

// Holds no state, so it can be called without an object. The enums are scoped, so passing an ads
// event to EventReport() does not compile.
class AnalyticsPalvex {
public:
    static void EventReport(analyticsScenes scene, analyticsGameEvents eventType,
                            const std::string& parametersRequired);
    static void EventReportAds(analyticsScenes scene, analyticsAdsEvents eventType,
                               const std::string& parametersRequired);
    static void EventReport(analyticsScenes scene, analyticsGameEvents eventType);
};

// Button handlers that report with the level number last given to LevelClicked.
class ReportEvents final : public engine::Behaviour {
public:
    // Sent as text by each handler except PlayClicked().
    int levelNo = 0;

    void PlayClicked();
    void LevelClicked(int levelNoSelected);
    void PauseClicked();
    void ResumeClicked();
    void Levelfailed();
    void LevelCleared();
    void GameplayStarted();
    void GameQuited();

    static void describe(engine::Describe<ReportEvents>& d);
};

}  // namespace game

// The specialisations stand outside namespace game because C++ requires them in a namespace that
// encloses engine::EnumNames.
template <>
struct engine::EnumNames<game::analyticsScenes> {
    static constexpr std::string_view names[] = {"MainMenu", "LevelsSelection", "GamePlay", "MiniGame"};
};
template <>
struct engine::EnumNames<game::analyticsGameEvents> {
    // The array takes its size from this list, so a forgotten name is no compile error.
    static constexpr std::string_view names[] = {"PlayButtonClicked",
                                                 "LevelsSelected",
                                                 "LevelFailed",
                                                 "TimeOver",
                                                 "LevelCompleted",
                                                 "PauseClicked",
                                                 "ResumedFromPause",
                                                 "ReturnToMenuFromPause",
                                                 "LevelRestarted",
                                                 "NextLevelClicked",
                                                 "MovedToMainMenuFromLevelFail",
                                                 "MovedToMainMenuFromLevelComplete",
                                                 "QuitedGame",
                                                 "GamePlayStartWithLevel"};
};
template <>
struct engine::EnumNames<game::analyticsAdsEvents> {
    static constexpr std::string_view names[] = {"Banner", "Interstitial", "RewardedAdShown", "RewardGiven"};
};
