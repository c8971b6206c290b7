#include "engine/platform/device.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>

extern char** environ;

namespace engine {

bool isOpenableUrl(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon + 1 >= url.size()) return false;
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (scheme != "http" && scheme != "https" && scheme != "market") return false;
    if (scheme != "market" && url.substr(colon + 1, 2) != "//") return false;
    // Blanks are never part of a link, and control characters could steer whatever reads it next.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

Device::Device() = default;

Device::~Device() {
    reapOpeners();
}

bool Device::openURL(std::string url) {
    openedUrls_.push_back(url);
    if (!isOpenableUrl(url)) return false;
    if (!playMode_) return true;
    reapOpeners();
    std::string program = opener_;
    char* argv[] = {program.data(), url.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    openers_.push_back(pid);
    return true;
}

// The opener hands the link to a browser and exits; collect it without ever blocking the game.
void Device::reapOpeners() {
    std::erase_if(openers_, [](pid_t pid) {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) != 0;
    });
}

}  // namespace engine
