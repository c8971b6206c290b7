/*
 * Writes an object's place in the tree as one escaped string, and splits such a string back into
 * plain names. recordedPath climbs from the object to its root and joins the escaped names in
 * reverse; recordedNames undoes that in one pass. The two must change together, as an escape the
 * reader does not know makes it refuse the path.
 */
#include "harness/object_path.h"

#include <fmt/format.h>

namespace patrol {

namespace {

std::string escapedName(std::string_view name, bool first) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // `@` is escaped only as the first character of the root's name, where the whole path
        // begins.
        if (c == '\\' || c == '/' || (c == '@' && first && i == 0)) {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
        } else {
            out += c;
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string recordedPath(engine::GameObject o) {
    std::vector<std::string> parts;
    for (engine::GameObject a = o; a; a = a.parent()) parts.push_back(a.name());
    std::string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += escapedName(*it, it == parts.rbegin());
    }
    return path;
}

std::optional<std::vector<std::string>> recordedNames(std::string_view path) {
    std::vector<std::string> names(1);
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (c == '/') {
            names.emplace_back();
            continue;
        }
        if (c != '\\') {
            names.back() += c;
            continue;
        }
        if (++i == path.size()) return std::nullopt;
        const char e = path[i];
        if (e == '\\' || e == '/' || e == '@') {
            names.back() += e;
        } else if (e == 'n') {
            names.back() += '\n';
        } else if (e == 'x' && i + 2 < path.size() && hexDigit(path[i + 1]) >= 0 &&
                   hexDigit(path[i + 2]) >= 0) {
            // Two hex digits make one character: `\x1f` gives 1 * 16 + 15 = 31.
            names.back() += static_cast<char>(hexDigit(path[i + 1]) * 16 + hexDigit(path[i + 2]));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    // The list starts with one empty name, so this refuses "", "/A", "A/" and "A//B" alike.
    for (const std::string& n : names)
        if (n.empty()) return std::nullopt;
    return names;
}

}  // namespace patrol
