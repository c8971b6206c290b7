/*
 * Turns a scene, an event and a short text into one analytics event. The button handlers of
 * ReportEvents pick the enumerators and add the stored level number; AnalyticsPalvex converts the
 * enumerators to names, and send() delivers the result through the current world's service.
 * LevelClicked() has to come before the other level reports, because they send the number it
 * stored.
 */
#include "game/services/analytics_palvex.h"

#include "engine/kits/analytics/analytics.h"
#include "engine/runtime/world.h"

namespace game {

namespace {

// Uses the enumerator's value as an index into its name table: LevelFailed is the third, so index
// 2 gives "LevelFailed". There is no bounds check, so an enumerator without a name would read past
// the table.
template <class E>
std::string nameOf(E member) {
    return std::string(engine::EnumNames<E>::names[static_cast<size_t>(member)]);
}

// For a failed level 5 the event is "GamePlay" with the single parameter "LevelFailed" set to "5".
// The flush follows each event, so a report does not wait for a later one.
void send(std::string event, std::string key, const std::string& value) {
    engine::Analytics& service = engine::analytics(engine::World::current());
    service.customEvent(std::move(event), {{std::move(key), value}});
    service.flush();
}

// Logs the setting without changing it.
void logStartupSetting() {
    engine::World& world = engine::World::current();
    world.log().info(engine::analytics(world).initializeOnStartup ? "Initialize on Startup"
                                                                  : "Not Initialize on Startup");
}

}  // namespace

void AnalyticsPalvex::EventReport(analyticsScenes scene, analyticsGameEvents eventType,
                                  const std::string& parametersRequired) {
    logStartupSetting();
    send(nameOf(scene), nameOf(eventType), parametersRequired);
}

void AnalyticsPalvex::EventReportAds(analyticsScenes scene, analyticsAdsEvents eventType,
                                     const std::string& parametersRequired) {
    logStartupSetting();
    send(nameOf(scene), nameOf(eventType), parametersRequired);
}

// The short form fills in "None" and skips the startup log line that the other two write.
void AnalyticsPalvex::EventReport(analyticsScenes scene, analyticsGameEvents eventType) {
    send(nameOf(scene), nameOf(eventType), "None");
}

// Passes "None" itself and so takes the longer form, which also logs the startup setting.
void ReportEvents::PlayClicked() {
    AnalyticsPalvex::EventReport(analyticsScenes::MainMenu, analyticsGameEvents::PlayButtonClicked, "None");
}

void ReportEvents::LevelClicked(int levelNoSelected) {
    // Stored before the report, so this event already carries the new number and later ones such
    // as PauseClicked() repeat it.
    levelNo = levelNoSelected;
    AnalyticsPalvex::EventReport(analyticsScenes::LevelsSelection, analyticsGameEvents::LevelsSelected,
                                 std::to_string(levelNo));
}

void ReportEvents::PauseClicked() {
    AnalyticsPalvex::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::PauseClicked,
                                 std::to_string(levelNo));
}

void ReportEvents::ResumeClicked() {
    AnalyticsPalvex::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::ResumedFromPause,
                                 std::to_string(levelNo));
}

void ReportEvents::Levelfailed() {
    AnalyticsPalvex::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::LevelFailed,
                                 std::to_string(levelNo));
}

void ReportEvents::LevelCleared() {
    AnalyticsPalvex::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::LevelCompleted,
                                 std::to_string(levelNo));
}

// Sends the stored number; if no level was clicked and the field was not set otherwise, that is 0.
void ReportEvents::GameplayStarted() {
    AnalyticsPalvex::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::GamePlayStartWithLevel,
                                 std::to_string(levelNo));
}

void ReportEvents::GameQuited() {
    AnalyticsPalvex::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::QuitedGame,
                                 std::to_string(levelNo));
}

// levelNo is exposed as a field, so its starting value can come from outside the class.
void ReportEvents::describe(engine::Describe<ReportEvents>& d) {
    d.field("levelNo", &ReportEvents::levelNo)
        .op("PlayClicked", &ReportEvents::PlayClicked)
        .op("LevelClicked", &ReportEvents::LevelClicked)
        .op("PauseClicked", &ReportEvents::PauseClicked)
        .op("ResumeClicked", &ReportEvents::ResumeClicked)
        .op("Levelfailed", &ReportEvents::Levelfailed)
        .op("LevelCleared", &ReportEvents::LevelCleared)
        .op("GameplayStarted", &ReportEvents::GameplayStarted)
        .op("GameQuited", &ReportEvents::GameQuited);
}

}  // namespace game
