/*
 * Notes each request in the object first and then passes it to the backend, if one is set. Links
 * go through a filter in between, while the sleep setting is kept so that a backend attached later
 * can be told of it.
 */
#include "engine/platform/device.h"

#include <algorithm>
#include <cctype>

namespace engine {

bool isOpenableUrl(std::string_view url) {
    const size_t colon = url.find(':');
    // Refuses a bare "http:" and also keeps the substr below within the text.
    if (colon == std::string_view::npos || colon + 1 >= url.size()) return false;
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (scheme != "http" && scheme != "https" && scheme != "market") return false;
    // "market:x" passes without slashes, "http:x" does not.
    if (scheme != "market" && url.substr(colon + 1, 2) != "//") return false;
    // Blanks are never part of a link, and control characters could steer whatever reads it next.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

void Device::setBackend(DeviceBackend* backend) {
    backend_ = backend;
    if (backend_) backend_->keepScreenOn(sleepTimeout_ == NeverSleep);
}

bool Device::openURL(std::string url) {
    openedUrls_.push_back(url);
    if (!isOpenableUrl(url)) return false;
    // With no backend, a link that passed the filter counts as opened.
    return !backend_ || backend_->openUrl(url);
}

void Device::vibrate() {
    ++vibrations_;
    if (backend_) backend_->vibrate();
}

void Device::setSleepTimeout(int seconds) {
    sleepTimeout_ = seconds;
    if (backend_) backend_->keepScreenOn(seconds == NeverSleep);
}

}  // namespace engine
