#include "engine/platform/store_links.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "engine/platform/app_settings.h"
#include "engine/platform/dev_log.h"
#include "engine/platform/device.h"

namespace engine {

namespace {

constexpr std::string_view kPackageSetting = "app.packageName";
constexpr std::string_view kDetailsSetting = "store.appDetailsLink";
constexpr std::string_view kWebSetting = "store.webAddress";
constexpr std::string_view kDeveloperSetting = "maker.developerName";

// std::isalpha and friends follow the locale; identifiers and queries are ASCII whatever it is.
bool asciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool asciiDigit(char c) {
    return c >= '0' && c <= '9';
}

StoreLink failed(std::string error) {
    return StoreLink{{}, std::move(error)};
}

// " (setting app.packageName)" when the value came from a setting.
std::string from(std::string_view source) {
    return source.empty() ? std::string() : fmt::format(" (setting {})", source);
}

}  // namespace

bool isPackageIdentifier(std::string_view id) {
    // Walks the segments between dots. "com.example" passes with two, "com" fails the final count,
    // and "com..x" or "com." fails on an empty segment.
    int segments = 0;
    size_t begin = 0;
    while (true) {
        // Without a further dot, find gives npos and min turns it into the end of the text. A
        // trailing dot leaves begin equal to the size, which substr still accepts.
        const size_t end = std::min(id.find('.', begin), id.size());
        std::string_view segment = id.substr(begin, end - begin);
        if (segment.empty() || !asciiLetter(segment[0])) return false;
        for (char c : segment)
            if (!(asciiLetter(c) || asciiDigit(c) || c == '_')) return false;
        ++segments;
        if (end == id.size()) break;
        begin = end + 1;
    }
    return segments >= 2;
}

// Works byte by byte, so "A b" becomes "A%20b" and a multi-byte UTF-8 character becomes several
// escapes. The cast to unsigned char keeps bytes above 0x7F at two hex digits where char is
// signed.
std::string queryEscaped(std::string_view value) {
    std::string out;
    for (char ch : value) {
        if (asciiLetter(ch) || asciiDigit(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~')
            out += ch;
        else
            out += fmt::format("%{:02X}", static_cast<unsigned char>(ch));
    }
    return out;
}

std::string printable(std::string_view text) {
    std::string out;
    // Bytes above 0x7F are negative where char is signed and large where it is not; either way one
    // of the two bounds rejects them. Line breaks become '?' too, so a bad value cannot split the
    // error line.
    for (char ch : text) out += ch >= 0x20 && ch < 0x7f ? ch : '?';
    return out;
}

std::string StoreLinks::withId(std::string_view base, std::string_view value) {
    std::string link(base);
    link += base.find('?') == std::string_view::npos ? "?id=" : "&id=";
    return link + queryEscaped(value);
}

StoreLink StoreLinks::appDetails() const {
    return appDetails(settings_.get(kPackageSetting), kPackageSetting);
}
StoreLink StoreLinks::appDetails(std::string_view packageId) const {
    return appDetails(packageId, {});
}

StoreLink StoreLinks::appDetails(std::string_view packageId, std::string_view source) const {
    if (!isPackageIdentifier(packageId))
        return failed(fmt::format("the package identifier \"{}\"{} is not a well-formed package identifier",
                                  printable(packageId), from(source)));
    const std::string base = settings_.get(kDetailsSetting, "market://details");
    if (!isOpenableUrl(base))
        return failed(
            fmt::format("the store's details link \"{}\" (setting {}) is not an http, https or "
                        "market address",
                        printable(base), kDetailsSetting));
    return StoreLink{withId(base, packageId), {}};
}

StoreLink StoreLinks::appPage() const {
    return appPage(settings_.get(kPackageSetting), kPackageSetting);
}
StoreLink StoreLinks::appPage(std::string_view packageId) const {
    return appPage(packageId, {});
}

StoreLink StoreLinks::appPage(std::string_view packageId, std::string_view source) const {
    if (!isPackageIdentifier(packageId))
        return failed(fmt::format("the package identifier \"{}\"{} is not a well-formed package identifier",
                                  printable(packageId), from(source)));
    // The package is checked first, so when both it and the web address are bad, the error names
    // the package.
    StoreLink web = webAddress();
    if (!web) return web;
    return StoreLink{withId(web.url + "/store/apps/details", packageId), {}};
}

StoreLink StoreLinks::makerPage() const {
    const std::string developer = settings_.get(kDeveloperSetting);
    if (developer.empty())
        return failed(fmt::format("the maker's developer name (setting {}) is not set", kDeveloperSetting));
    StoreLink web = webAddress();
    if (!web) return web;
    return StoreLink{withId(web.url + "/store/apps/developer", developer), {}};
}

StoreLink StoreLinks::webAddress() const {
    if (!settings_.has(kWebSetting))
        return failed(fmt::format("the store's web address (setting {}) is not set", kWebSetting));
    std::string web = settings_.get(kWebSetting);
    const bool http = web.starts_with("http://") || web.starts_with("https://");
    const size_t host = web.find("://") + 3;
    if (!http || !isOpenableUrl(web) || web.size() <= host || web[host] == '/' ||
        web.find_first_of("?#") != std::string::npos)
        return failed(
            fmt::format("the store's web address \"{}\" (setting {}) is not an http or https address "
                        "of a host without a query",
                        printable(web), kWebSetting));
    while (web.ends_with('/')) web.pop_back();
    return StoreLink{std::move(web), {}};
}

bool openStoreLink(const StoreLink& link, Device& device, DevLog& log, std::string_view caller) {
    if (!link) {
        log.error(fmt::format("{}: {}; the store page is not opened", caller, link.error));
        return false;
    }
    device.openURL(link.url);
    return true;
}

}  // namespace engine
