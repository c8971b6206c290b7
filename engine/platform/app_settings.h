#pragma once
// Installation settings: text values and lists of text by key, read from the content's settings.json
// and overridden key by key by a settings.json in the data directory when there is one. The game reads
// them (ad units, store and privacy addresses, the package identifier); nothing writes them back.
//
//   { "app.packageName": "com.example.patrol", "ads.interstitialIds": ["a", "b", "c"] }
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class DevLog;

class AppSettings {
public:
    // Reads <contentDir>/settings.json, then <dataDir>/settings.json on top. A missing file is no fault;
    // a broken one is reported in the log with the file and place, and its values are ignored.
    static AppSettings load(const std::string& contentDir, const std::string& dataDir, DevLog& log);
    // Reads one file's values on top of these; false (with `error` filled) when the file is broken. The
    // error starts with the file and gives the place: "invalid JSON at line L, column C: ..." for the text
    // (strict, as every content file: a key twice in one object is refused, not the last one taken),
    // "FILE at /key/i: ..." for a value of the wrong kind. A directory and a file over 1 MiB are
    // refused too.
    bool merge(const std::string& file, std::string& error);

    std::string get(std::string_view key, std::string_view fallback = "") const;
    std::vector<std::string> getList(std::string_view key) const;
    bool has(std::string_view key) const;

    void set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }
    void setList(std::string key, std::vector<std::string> values) {
        values_[std::move(key)] = std::move(values);
    }

private:
    std::map<std::string, std::variant<std::string, std::vector<std::string>>, std::less<>> values_;
};

}  // namespace engine
