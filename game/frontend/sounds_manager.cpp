// Placeholder until the audio service lands: no instance, so callers skip their cues.
#include "game/frontend/sounds_manager.h"

namespace game {
SoundsManager* SoundsManager::instance() { return nullptr; }
void SoundsManager::Play_Sound(SoundsLocation) {}
}  // namespace game
