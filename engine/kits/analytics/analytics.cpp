#include "engine/kits/analytics/analytics.h"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/runtime/world.h"

namespace engine {

Analytics::~Analytics() {
    if (file_) std::fclose(file_);
}

void Analytics::customEvent(std::string name, std::map<std::string, std::string> parameters) {
    queue_.push_back(AnalyticsEvent{std::move(name), std::move(parameters)});
}

void Analytics::flush() {
    auto batch = std::move(queue_);
    queue_.clear();
    for (auto& e : batch) {
        if (file_) {
            nlohmann::json line{{"event", e.name}, {"parameters", e.parameters}};
            std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
            const bool written = std::fwrite(text.data(), 1, text.size(), file_) == text.size();
            if (!written || std::fflush(file_) != 0) {
                const std::string why = std::strerror(errno);
                std::fclose(file_);
                file_ = nullptr;
                if (onFailure_) onFailure_(why);
            }
        }
        if (observer_) observer_(e);
        delivered_.push_back(std::move(e));
    }
}

bool Analytics::setFile(const std::string& path) {
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "a+");
    if (!file_) return false;
    // A run that died in the middle of a line left it without its end: the next event starts a line of its
    // own, so that only the torn line is lost to whoever reads the file.
    if (std::fseek(file_, -1, SEEK_END) == 0 && std::fgetc(file_) != '\n') {
        std::fseek(file_, 0, SEEK_END);
        std::fputc('\n', file_);
        std::fflush(file_);
    }
    return true;
}

namespace {
struct AnalyticsSlot {
    Analytics* lent = nullptr;
    std::unique_ptr<Analytics> own;
};
}  // namespace

Analytics& analytics(World& world) {
    auto& slot = world.runLocal<AnalyticsSlot>();
    if (slot.lent) return *slot.lent;
    if (!slot.own) slot.own = std::make_unique<Analytics>();
    return *slot.own;
}

void lendAnalytics(World& world, Analytics& service) {
    world.runLocal<AnalyticsSlot>().lent = &service;
}

}  // namespace engine
