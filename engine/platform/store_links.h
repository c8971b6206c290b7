#pragma once
// Links into the platform's app store, built and checked in one place.
//
// Three links, each from the installation settings (app_settings.h):
//
//   appDetails  the store app's details page of a package: "<store.appDetailsLink>?id=<package>"
//               (store.appDetailsLink defaults to "market://details"; "&id=" when it has a query).
//               The level driver's rate link and the ad manager's RateUs.
//   appPage     the app's page on the store's web site:
//               "<store.webAddress>/store/apps/details?id=<package>". The rate buttons of the front end
//               (the main menu's rate button and the rate-us prompt).
//   makerPage   the store's page that lists the maker's games:
//               "<store.webAddress>/store/apps/developer?id=<maker.developerName>". The main menu's
//               "more games" button.
//
// The package is app.packageName unless the caller names one. A link is built only from sound parts: a
// well-formed package identifier (see isPackageIdentifier), a web address "http(s)://host[/path]" without
// a query, a developer name that is set. Values go into the query escaped. Otherwise the link carries an
// error naming the value and the setting it came from, and nothing is to be opened.
//
// The one entry point for a button or a service:
//
//     engine::openStoreLink(engine::StoreLinks(world().settings()).appPage(), world().device(),
//                           world().log(), "RateBtnUp");
//
// hands a sound link to the platform to open, or writes one error line
// "RateBtnUp: <error>; the store page is not opened". Whether the store opens is the platform's concern.
#include <string>
#include <string_view>

namespace engine {

class AppSettings;
class Device;
class DevLog;

// Dot-separated segments of ASCII letters, digits and underscores, each starting with a letter; at
// least two segments ("com.example.patrol").
bool isPackageIdentifier(std::string_view id);

// `value` escaped for a query: letters, digits and "-._~" stay, every other byte becomes %XX.
std::string queryEscaped(std::string_view value);

// `text` with every byte that is not printable ASCII shown as '?', for error lines.
std::string printable(std::string_view text);

struct StoreLink {
    std::string url;    // empty when the link could not be built
    std::string error;  // then: what is wrong, e.g. the package identifier "x" (setting app.packageName) ...
    explicit operator bool() const { return !url.empty(); }
};

class StoreLinks {
public:
    // Reads the settings on every call; keep it no longer than the settings.
    explicit StoreLinks(const AppSettings& settings) : settings_(settings) {}

    StoreLink appDetails() const;
    StoreLink appDetails(std::string_view packageId) const;
    StoreLink appPage() const;
    StoreLink appPage(std::string_view packageId) const;
    StoreLink makerPage() const;

    // "<base>?id=<value escaped>", or "&id=" when `base` already has a query.
    static std::string withId(std::string_view base, std::string_view value);

private:
    StoreLink appDetails(std::string_view packageId, std::string_view source) const;
    StoreLink appPage(std::string_view packageId, std::string_view source) const;
    // The web address without a trailing '/', or an error.
    StoreLink webAddress() const;

    const AppSettings& settings_;
};

// Opens a sound link through the device and returns true; otherwise writes the error line
// "<caller>: <error>; the store page is not opened" and returns false.
bool openStoreLink(const StoreLink& link, Device& device, DevLog& log, std::string_view caller);

}  // namespace engine
