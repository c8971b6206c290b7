#include "game/frontend/store_pages.h"

#include <fmt/format.h>

#include <cctype>

#include "engine/platform/app_settings.h"
#include "engine/platform/device.h"
#include "engine/runtime/world.h"
#include "game/level/game_controller.h"  // storeAppLink

namespace game {

namespace {

constexpr std::string_view kDefaultWebBase = "https://store.example.com";

// Anything unprintable masked, so that a log line never carries control characters.
std::string shown(std::string_view s) {
    std::string out;
    for (unsigned char c : s) out += std::isprint(c) ? static_cast<char>(c) : '?';
    return out;
}

// The store's address without a trailing slash, or a fault. It has to be a plain web address: a query or
// a fragment would swallow the path we append.
WebPage webBase(const engine::AppSettings& settings) {
    std::string base = settings.get("store.webBase", kDefaultWebBase);
    while (!base.empty() && base.back() == '/') base.pop_back();
    const bool web = base.rfind("https://", 0) == 0 || base.rfind("http://", 0) == 0;
    if (!web || !engine::isOpenableUrl(base) || base.find_first_of("?#") != std::string::npos)
        return {{},
                fmt::format("the store address \"{}\" (setting store.webBase) is not a plain http or https "
                            "address; the store page is not opened",
                            shown(base))};
    return {base, {}};
}

// Percent-encoding of everything but the unreserved characters, byte by byte (UTF-8 stays intact).
std::string queryValue(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
            out += static_cast<char>(c);
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

}  // namespace

WebPage storeAppPage(const engine::AppSettings& settings) {
    WebPage base = webBase(settings);
    if (!base.fault.empty()) return base;
    const std::string packageId = settings.get("app.packageName");
    if (auto link = storeAppLink(base.url + "/store/apps/details", packageId)) return {*link, {}};
    return {
        {},
        fmt::format("the package identifier \"{}\" (setting app.packageName) is not a well-formed package "
                    "identifier; the store page is not opened",
                    shown(packageId))};
}

WebPage storeDeveloperPage(const engine::AppSettings& settings) {
    WebPage base = webBase(settings);
    if (!base.fault.empty()) return base;
    const std::string developer = settings.get("maker.developerName");
    if (developer.empty())
        return {{},
                "the maker's developer name (setting maker.developerName) is empty; the store page is not "
                "opened"};
    return {base.url + "/store/apps/developer?id=" + queryValue(developer), {}};
}

WebPage privacyPage(const engine::AppSettings& settings) {
    const std::string url = settings.get("privacy.url");
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!web || !engine::isOpenableUrl(url))
        return {
            {},
            fmt::format("the privacy address \"{}\" (setting privacy.url) is not an http or https address; "
                        "the privacy page is not opened",
                        shown(url))};
    return {url, {}};
}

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
