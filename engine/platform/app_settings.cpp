#include "engine/platform/app_settings.h"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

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

// The file's one shape: an object whose members are strings or lists of strings. Deeper is never read
// (a list in a list is refused where it stands).
constexpr int kShapeDepth = 2;

// The values of a well-formed document, or the first place (in file order) that has a value of another
// kind, as "at POINTER: what was expected" or, for a number no double holds, as a syntax error.
bool readValues(const json::Document& doc, Values& out, std::string& pointer, std::string& wrong,
                size_t& syntaxAt) {
    json::Value root = doc.root();
    if (!root.isObject()) {
        pointer = "/";
        wrong = "expected an object of settings";
        return false;
    }
    // A number too large to be finite is not JSON this file could mean; it is shown at its place in the text.
    const auto refuse = [&](json::Value v, std::string at, const char* expected) {
        if (v.isNumber() && !std::isfinite(v.asNumber())) {
            syntaxAt = v.offset();
            wrong = "number out of range";
        } else {
            pointer = std::move(at);
            wrong = expected;
        }
        return false;
    };
    for (json::Value member : root) {
        if (member.isString()) {
            out[std::string(member.key())] = std::string(member.asString());
            continue;
        }
        if (!member.isArray())
            return refuse(member, pointerTo(member.key()), "expected a string or a list of strings");
        std::vector<std::string> list;
        list.reserve(member.size());
        for (json::Value e : member) {
            if (!e.isString())
                return refuse(e, fmt::format("{}/{}", pointerTo(member.key()), list.size()),
                              "expected a string");
            list.emplace_back(e.asString());
        }
        out[std::string(member.key())] = std::move(list);
    }
    return true;
}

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
    json::Document doc;
    json::SyntaxError syntax;
    const auto invalid = [&](size_t line, size_t column, const std::string& message) {
        error = fmt::format("{}: invalid JSON at line {}, column {}: {}", file, line, column, message);
        return false;
    };
    if (!doc.parse(std::move(text), syntax, kShapeDepth)) {
        if (syntax.pointer.empty()) return invalid(syntax.line, syntax.column, syntax.message);
        // A list or object two deep: the root is wrong where it is a list, a member where it is an
        // object, a list's element where it is a list.
        const std::string_view source = doc.source();
        if (source[source.find_first_not_of(" \t\r\n")] != '{')
            error = fmt::format("{} at /: expected an object of settings", file);
        else if (syntax.container == json::Type::Object)
            error = fmt::format("{} at {}: expected a string or a list of strings", file,
                                syntax.pointer.substr(0, syntax.pointer.find('/', 1)));
        else
            error = fmt::format("{} at {}: expected a string", file, syntax.pointer);
        return false;
    }
    Values values;
    std::string pointer, wrong;
    size_t syntaxAt = 0;
    if (!readValues(doc, values, pointer, wrong, syntaxAt)) {
        if (!pointer.empty()) {
            error = fmt::format("{} at {}: {}", file, pointer, wrong);
            return false;
        }
        size_t line, column;
        doc.position(syntaxAt, line, column);
        return invalid(line, column, wrong);
    }
    // Only a whole file changes anything.
    for (auto& [key, value] : values) values_[key] = std::move(value);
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

bool AppSettings::has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

}  // namespace engine
