#include "engine/platform/app_settings.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include <fmt/format.h>

#include "engine/platform/dev_log.h"

namespace engine {

bool AppSettings::merge(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = fmt::format("{}: cannot be read", file);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded()) {
        error = fmt::format("{}: not valid JSON", file);
        return false;
    }
    if (!j.is_object()) {
        error = fmt::format("{} at /: expected an object of settings", file);
        return false;
    }
    // Validate everything first so that a broken file changes nothing.
    decltype(values_) read;
    for (auto& [key, value] : j.items()) {
        if (value.is_string()) {
            read[key] = value.get<std::string>();
            continue;
        }
        if (value.is_array()) {
            std::vector<std::string> list;
            for (size_t i = 0; i < value.size(); ++i) {
                if (!value[i].is_string()) {
                    error = fmt::format("{} at /{}/{}: expected a string", file, key, i);
                    return false;
                }
                list.push_back(value[i].get<std::string>());
            }
            read[key] = std::move(list);
            continue;
        }
        error = fmt::format("{} at /{}: expected a string or a list of strings", file, key);
        return false;
    }
    for (auto& [key, value] : read) values_[key] = std::move(value);
    return true;
}

AppSettings AppSettings::load(const std::string& contentDir, const std::string& dataDir, DevLog& log) {
    AppSettings s;
    for (const std::string& dir : {contentDir, dataDir}) {
        if (dir.empty()) continue;
        std::string file = (std::filesystem::path(dir) / "settings.json").string();
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) continue;
        std::string error;
        if (!s.merge(file, error)) log.error("settings: " + error + "; its values are ignored");
    }
    return s;
}

std::string AppSettings::get(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<std::string>(it->second)) return std::string(fallback);
    return std::get<std::string>(it->second);
}

std::vector<std::string> AppSettings::getList(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    if (auto* one = std::get_if<std::string>(&it->second)) return {*one};
    return std::get<std::vector<std::string>>(it->second);
}

bool AppSettings::has(std::string_view key) const { return values_.find(key) != values_.end(); }

}  // namespace engine
