#include "engine/platform/app_settings.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include <fmt/format.h>

#include "engine/platform/dev_log.h"
#include "engine/platform/input_file.h"
#include "engine/platform/json_reader.h"

namespace engine {

namespace {

using Values = std::map<std::string, std::variant<std::string, std::vector<std::string>>, std::less<>>;

std::string pointerTo(std::string_view key) {
    std::string out = "/";
    json::appendPointerToken(out, key);
    return out;
}

// Reads the file's one shape as the parser walks it, stopping at the first value of another kind, so
// that nothing nested deeper than a list is ever built.
class Reader final : public nlohmann::json_sax<nlohmann::json> {
public:
    Values values;
    std::string pointer;  // where a value of the wrong kind is
    std::string wrong;    // what was expected there; empty when the shape was right
    size_t syntaxAt = 0;  // where the text is not JSON, with `syntax` saying why
    std::string syntax;

    bool null() override { return other(); }
    bool boolean(bool) override { return other(); }
    bool number_integer(number_integer_t) override { return other(); }
    bool number_unsigned(number_unsigned_t) override { return other(); }
    bool number_float(number_float_t, const string_t&) override { return other(); }
    bool binary(binary_t&) override { return other(); }
    bool string(string_t& s) override {
        if (depth_ == 1) {
            values[key_] = s;
            return true;
        }
        if (depth_ == 2) {
            list_.push_back(s);
            return true;
        }
        return other();
    }
    bool start_object(std::size_t) override {
        if (depth_ == 0) return ++depth_, true;
        return other();
    }
    bool key(string_t& k) override {
        key_ = k;
        return true;
    }
    bool end_object() override { return --depth_, true; }
    bool start_array(std::size_t) override {
        if (depth_ != 1) return other();
        list_.clear();
        return ++depth_, true;
    }
    bool end_array() override {
        values[key_] = std::move(list_);
        list_ = {};
        return --depth_, true;
    }
    bool parse_error(std::size_t at, const std::string& token, const nlohmann::json::exception& e) override {
        // `at` counts the characters read: through the failing one for a syntax error, through the whole
        // number (`token`) for one too large to read, whose start is the place to show.
        const bool number = e.id >= 400;
        syntaxAt = number && at >= token.size() ? at - token.size() : at > 0 ? at - 1 : 0;
        // "[json.exception.parse_error.101] parse error at line 1, column 3: syntax error ..." -> "syntax error ..."
        syntax = e.what();
        if (size_t tag = syntax.find("] "); tag != std::string::npos) syntax = syntax.substr(tag + 2);
        if (syntax.rfind("parse error", 0) == 0)
            if (size_t colon = syntax.find(": "); colon != std::string::npos) syntax = syntax.substr(colon + 2);
        return false;
    }

private:
    bool other() {
        if (depth_ == 0) {
            pointer = "/";
            wrong = "expected an object of settings";
        } else if (depth_ == 1) {
            pointer = pointerTo(key_);
            wrong = "expected a string or a list of strings";
        } else {
            pointer = fmt::format("{}/{}", pointerTo(key_), list_.size());
            wrong = "expected a string";
        }
        return false;
    }

    int depth_ = 0;
    std::string key_;
    std::vector<std::string> list_;
};

}  // namespace

bool AppSettings::merge(const std::string& file, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        error = fmt::format("{}: is a directory, not a settings file", file);
        return false;
    }
    if (uintmax_t size = std::filesystem::file_size(file, ec); !ec && size > kSettingsFileLimit) {
        error = fmt::format("{}: {} bytes is too large for a settings file (at most 1 MiB)", file, size);
        return false;
    }
    std::string text, why;
    if (!readInputFile(file, kSettingsFileLimit, text, why)) {
        error = fmt::format("{}: cannot be read ({})", file, why);
        return false;
    }
    Reader reader;
    if (!nlohmann::json::sax_parse(text, &reader)) {
        if (!reader.wrong.empty()) {
            error = fmt::format("{} at {}: {}", file, reader.pointer, reader.wrong);
        } else {
            size_t line, column;
            json::textPosition(text, reader.syntaxAt, line, column);
            error = fmt::format("{}: invalid JSON at line {}, column {}: {}", file, line, column, reader.syntax);
        }
        return false;
    }
    // Only a whole file changes anything.
    for (auto& [key, value] : reader.values) values_[key] = std::move(value);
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
