#pragma once
// Stored settings: integers and floats under case-sensitive string keys.
#include <string>
#include <string_view>

namespace engine {

class Prefs {
public:
    virtual ~Prefs() = default;
    virtual bool hasKey(std::string_view key) const = 0;
    virtual int getInt(std::string_view key, int defaultValue = 0) const = 0;
    virtual void setInt(std::string_view key, int value) = 0;
    virtual float getFloat(std::string_view key, float defaultValue = 0.f) const = 0;
    virtual void setFloat(std::string_view key, float value) = 0;
};

}  // namespace engine
