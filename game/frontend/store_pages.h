#pragma once
// The web pages the front end sends the player to, built from the installation's settings:
//   the app's store page      <store.webAddress>/store/apps/details?id=<app.packageName>
//   the maker's other games   <store.webAddress>/store/apps/developer?id=<maker.developerName, escaped>
//   the privacy policy        <privacy.url>
// The two store pages are the platform's store links (engine/platform/store_links.h).
// A page is opened only when every part is well formed; otherwise the caller's development log gets one
// error line naming the setting to mend, and nothing is handed to the device.
#include <string>
#include <string_view>

namespace engine {
class AppSettings;
class World;
}  // namespace engine

namespace game {

struct WebPage {
    std::string url;    // empty when the page cannot be built
    std::string fault;  // why not, naming the setting; empty when `url` is usable
};

WebPage storeAppPage(const engine::AppSettings& settings);
WebPage storeDeveloperPage(const engine::AppSettings& settings);
WebPage privacyPage(const engine::AppSettings& settings);

// Hands the page to the device's link opener (which starts the desktop's opener directly, never through a
// shell), or writes "<who>: <fault>" as an error line.
void openPage(engine::World& world, std::string_view who, const WebPage& page);

}  // namespace game
