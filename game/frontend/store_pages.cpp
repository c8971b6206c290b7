/*
 * Turns settings into a WebPage that carries either an address or a fault, and opens it. The
 * builders only report problems; openPage() is where they are logged, so a caller can pass a page
 * on without checking it first.
 */
#include "game/frontend/store_pages.h"

#include <fmt/format.h>

#include "engine/platform/app_settings.h"
#include "engine/platform/device.h"
#include "engine/platform/store_links.h"
#include "engine/runtime/world.h"

namespace game {

namespace {

WebPage pageOf(const engine::StoreLink& link) {
    return {link.url, link.error};
}

}  // namespace

WebPage storeAppPage(const engine::AppSettings& settings) {
    return pageOf(engine::StoreLinks(settings).appPage());
}

WebPage storeDeveloperPage(const engine::AppSettings& settings) {
    return pageOf(engine::StoreLinks(settings).makerPage());
}

WebPage privacyPage(const engine::AppSettings& settings) {
    const std::string url = settings.get("privacy.url");
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!web || !engine::isOpenableUrl(url))
        return {
            {},
            fmt::format("the privacy address \"{}\" (setting privacy.url) is not an http or https address; "
                        "the privacy page is not opened",
                        engine::printable(url))};
    return {url, {}};
}

// Failure shows in the log alone, as nothing is returned: a page with a fault stops before the
// device, and a refused link gets its own line.
void openPage(engine::World& world, std::string_view who, const WebPage& page) {
    if (!page.fault.empty()) {
        world.log().error(fmt::format("{}: {}", who, page.fault));
        return;
    }
    if (!world.device().openURL(page.url))
        world.log().error(
            fmt::format("{}: the link \"{}\" could not be handed to the opener", who, page.url));
}

}  // namespace game
