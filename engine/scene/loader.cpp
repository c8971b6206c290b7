/*
 * Turns JSON scene and prefab files into trees of definitions, and those trees into live objects
 * in an ObjectStore. The parser walks the JSON once, expanding prefabs and repeats, numbering
 * objects with serials and keeping references as written; a second walk over the finished tree
 * turns ids into serials. The instantiator then creates objects parent first, files them by
 * serial, and sets reference fields last. The first fault ends a parse with one error naming file
 * and JSON pointer, and the world is not touched until a parse has succeeded. A separate reader at
 * the end handles the table of scene paths.
 */
#include "engine/scene/loader.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <unordered_map>

#include "engine/core/object_store.h"
#include "engine/core/object_store_internal.h"
#include "engine/core/registry.h"
#include "engine/platform/hash.h"
#include "engine/platform/input_file.h"
#include "engine/platform/json_reader.h"

namespace engine {

// An empty pointer stands for the file as a whole, as with syntax errors and unreadable files;
// "at" would then have nothing to name.
std::string LoadError::text() const {
    if (pointer.empty()) return fmt::format("{}: {}", file, message);
    return fmt::format("{} at {}: {}", file, pointer, message);
}

// Joining is textual and does not look at the disk: "content" with "a/../prefabs/x.json" gives
// "content/prefabs/x.json". The parser compares these strings to find cached prefabs and cycles,
// so one file spelled two ways under a content directory has to come out the same.
std::string contentPath(const std::string& contentDir, const std::string& relative) {
    if (contentDir.empty()) return relative;
    return (std::filesystem::path(contentDir) / relative).lexically_normal().string();
}

namespace {

// Errors are one line: control characters that a key, a value or a path brought in are written as
// escapes (a key may hold "\n").
std::string printable(std::string text) {
    // The cast matters where char is signed: bytes of UTF-8 text are negative there, would count
    // as below 0x20, and names with accents would come out as escapes.
    if (std::none_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        return text;
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
        else
            out += c;
    }
    return out;
}

// A pointer uses "/" between its parts and "~" as its escape, so a key "a/b" has to be written
// "a~1b". Keys with neither character are appended as they are, without the escaping call.
void appendEscapedKey(std::string& out, std::string_view key) {
    if (std::none_of(key.begin(), key.end(), [](char c) { return c == '~' || c == '/'; })) {
        out += key;
        return;
    }
    json::appendPointerToken(out, key);
}

template <class Range>
std::string listOf(const Range& names) {
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : ", ") + std::string(n);
    return s;
}

// Content files are hand-written or exported scenes: anything larger is a mistake, and would take the
// reader's memory with it.
constexpr uintmax_t kMaxContentBytes = kContentFileLimit;

// Asks about directory and size before opening, so that the message can give the real reason. If
// the size cannot be had, as for a missing file, that test is passed over and readInputFile
// supplies the reason; it gets the same limit for its own reading.
bool readFile(const std::string& path, std::string& out, std::string& why) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        why = "it is a directory";
        return false;
    }
    if (uintmax_t size = std::filesystem::file_size(path, ec); !ec && size > kMaxContentBytes) {
        why = fmt::format("it is {} bytes, more than the 64 MiB a content file may hold", size);
        return false;
    }
    return readInputFile(path, kMaxContentBytes, out, why);
}

// Reads and parses a content file into `doc`; on failure fills `error` (syntax errors with line and column).
// `unreadable` tells a missing or unreadable file from a syntax error.
bool readJson(const std::string& path, json::Document& doc, std::string& why, bool& unreadable) {
    std::string text;
    unreadable = !readFile(path, text, why);
    if (unreadable) return false;
    json::SyntaxError e;
    if (doc.parse(std::move(text), e)) return true;
    // Escaped here because parseSceneFile puts this text into its LoadError without passing it
    // through printable again.
    why = printable(json::syntaxMessage(e));
    return false;
}

// A JSON pointer under construction, rendered only when an error or a reference needs it.
struct Path {
    // Null marks the root. The link goes to the parent step, usually a local or temporary in a
    // calling function, so a Path may be passed down the calls but must not be kept once its
    // parent is gone.
    const Path* up = nullptr;
    std::string_view key;
    // Zero or more for a place in an array; -1 says that `key` is the step. For example, root /
    // "objects" / 2 / "name" renders as "/objects/2/name".
    long index = -1;

    Path operator/(std::string_view k) const { return Path{this, k, -1}; }
    Path operator/(size_t i) const { return Path{this, {}, static_cast<long>(i)}; }
    std::string str() const {
        std::string out;
        out.reserve(64);
        append(out);
        return out;
    }

private:
    // Root first, into one string: every reference field keeps its pointer, so this runs thousands of
    // times in a large scene.
    void append(std::string& out) const {
        // The root adds nothing, not even a slash, so the pointer to a whole document is the empty
        // string.
        if (!up) return;
        up->append(out);
        out += '/';
        if (index >= 0) {
            // Room for the longest 64-bit integer with its sign, 20 characters, so to_chars cannot
            // run out of space and its result needs no check.
            char digits[24];
            out.append(digits, std::to_chars(digits, digits + sizeof digits, index).ptr);
        } else {
            appendEscapedKey(out, key);
        }
    }
};

// The position in this list has a meaning: objectMembers casts it straight to ObjectKey. A new key
// must go at the same place in both, or members would be read under the wrong name.
constexpr std::string_view objectKeys[] = {"name",       "id",       "tag",      "layer", "active",
                                           "persistent", "position", "rotation", "scale", "children",
                                           "components", "use",      "repeat"};
constexpr std::string_view repeatKeys[] = {"count", "step", "rows", "rowStep"};
// Far more copies than a layout needs (a street of lamps, a grid of blocks), short of a typo's million.
constexpr int64_t kMaxRepeat = 10000;
// What one scene may make in all, nested repeats and prefabs counted: twenty times the largest scene a
// benchmark loads, and far short of what takes the memory (repeats inside repeats multiply).
constexpr int kMaxSceneObjects = 100000;
constexpr std::string_view sceneKeys[] = {"scene", "objects"};

// How far prefabs may use prefabs, and objects nest in objects (through prefabs too): far beyond any
// scene we author, and short of the stack the loader and the world's walks need.
constexpr size_t kMaxUseDepth = 32;
constexpr int kMaxHierarchyDepth = 100;

// The members of a scene object, in the order of objectKeys.
enum class ObjectKey {
    Name,
    Id,
    Tag,
    Layer,
    Active,
    Persistent,
    Position,
    Rotation,
    Scale,
    Children,
    Components,
    Use,
    Repeat
};
constexpr size_t objectKeyCount = std::size(objectKeys);

// A scene object's members read once: each by its key (the reader refuses a key twice in one object, so
// there are at most as many as there are keys) and in file order. Nothing is cleared but the marks of
// the keys: this is made for every object of a scene.
struct ObjectMembers {
    const json::Document* doc;
    std::array<uint8_t, objectKeyCount> slot;  // by key: its place in file order, or kAbsent
    // Runs in step with `nodes`; the entries from `count` on are uninitialised and must not be
    // read.
    std::array<ObjectKey, objectKeyCount> keys;
    std::array<uint32_t, objectKeyCount> nodes;
    size_t count = 0;
    static constexpr uint8_t kAbsent = 0xff;

    explicit ObjectMembers(const json::Document& d) : doc(&d) { slot.fill(kAbsent); }
    // Writes without a bounds check, relying on known keys that come at most once each. A second
    // member with the same key would take the slot of the first.
    void add(ObjectKey k, json::Value v) {
        slot[static_cast<size_t>(k)] = static_cast<uint8_t>(count);
        keys[count] = k;
        nodes[count++] = v.index();
    }
    json::Value at(size_t m) const { return json::Value(doc, nodes[m]); }
    // A missing key gives an empty Value, which tests false; that is what lets callers write `if
    // (json::Value v = members[...])`.
    json::Value operator[](ObjectKey k) const {
        const uint8_t m = slot[static_cast<size_t>(k)];
        return m == kAbsent ? json::Value() : at(m);
    }
};

// The scene object's key `key` is, or -1: lengths and first letters tell the keys apart before any
// comparison of the whole.
int objectKeyIndex(std::string_view key) {
    for (size_t k = 0; k < objectKeyCount; ++k) {
        const std::string_view known = objectKeys[k];
        // An empty key does not get as far as key[0], since no known key has length zero.
        if (known.size() == key.size() && known[0] == key[0] && known == key) return static_cast<int>(k);
    }
    return -1;
}

// The ids of one file, in file order, with an open-addressed index over them: a large scene has thousands,
// and a node-based map would allocate for each.
class IdTable {
public:
    struct Entry {
        std::string_view id;  // viewed in the file's document
        int serial;
        uint32_t offset;  // in the file, for the error about a second use
    };

    // The entry for `id`: a new one, or (with false) the one already there.
    std::pair<const Entry*, bool> add(std::string_view id, int serial, uint32_t offset) {
        // Growing comes first because it replaces index_, which would leave `slot` below dangling.
        // It also keeps at least half the slots empty: the first id makes 64 slots, and the 33rd,
        // as 2 * 33 is over 64, makes 128.
        if (2 * (entries_.size() + 1) > index_.size()) grow();
        uint32_t& slot = index_[slotOf(id)];
        if (slot) return {&entries_[slot - 1], false};
        entries_.push_back(Entry{id, serial, offset});
        slot = static_cast<uint32_t>(entries_.size());
        // The pointer goes into entries_, so it holds until the next add, which may move the
        // entries. Callers use it at once.
        return {&entries_.back(), true};
    }
    const Entry* find(std::string_view id) const {
        // With no ids yet there are no slots, and the mask in slotOf would wrap round to a huge
        // number and index past the end.
        if (index_.empty()) return nullptr;
        const uint32_t slot = index_[slotOf(id)];
        return slot ? &entries_[slot - 1] : nullptr;
    }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    static size_t hash(std::string_view id) {
        // slotOf keeps just the low bits of the hash, so the high bits are folded into them first;
        // otherwise they would have no say in the slot.
        const uint64_t h = fnv1a(id.data(), id.size());
        return static_cast<size_t>(h ^ (h >> 29));
    }
    // The slot holding `id`, or the empty one where it would go; slots hold entry index + 1.
    size_t slotOf(std::string_view id) const {
        const size_t mask = index_.size() - 1;
        // Linear probing that wraps at the end. It stops because grow() leaves empty slots; on a
        // full index, a search for an unknown id would go round for good.
        for (size_t i = hash(id) & mask;; i = (i + 1) & mask)
            if (!index_[i] || entries_[index_[i] - 1].id == id) return i;
    }
    void grow() {
        // Starting at 64 and doubling keeps the size a power of two, which the mask in slotOf
        // depends on. The index is rebuilt from entries_, whose file order does not change.
        index_.assign(std::max<size_t>(64, 2 * index_.size()), 0);
        for (size_t e = 0; e < entries_.size(); ++e)
            index_[slotOf(entries_[e].id)] = static_cast<uint32_t>(e + 1);
    }

    std::vector<Entry> entries_;
    std::vector<uint32_t> index_;  // a power of two, at most half full
};

// One reading of a file, rather than one file: a prefab used twice gets two scopes, so the ids of
// its two instances do not clash. The `src` numbers passed around the Parser are indices of these.
struct Scope {
    std::string file;
    std::string via;  // " (in the prefab used by ...)" for prefab instances
    IdTable ids;
};

// Reads one scene or one prefab and is then spent, since serials, scopes and references pile up
// and are not reset. Methods returning bool report through fail() and give false, and their
// callers must return at once, because a later fail() would overwrite the first error.
class Parser {
public:
    Parser(const Registry& registry, std::string contentDir)
        : registry_(registry), contentDir_(std::move(contentDir)) {}

    // setSceneDocument must have been called with the document `root` belongs to: objects and
    // error positions look it up as scope 0.
    bool scene(json::Value root, const std::string& file, SceneDef& out) {
        scopes_.push_back(Scope{file, "", {}});
        const int src = 0;
        const Path top;
        if (!root.isObject())
            return fail(src, top,
                        R"(a scene file holds one JSON object: { "scene": "Name", "objects": [ ... ] })");
        if (!knownKeys(root, src, top, sceneKeys, "scene file")) return false;
        json::Value name = root.find("scene");
        if (!name)
            return fail(src, top, R"(missing "scene": give the scene's name, e.g. "scene": "Gameplay")");
        if (!name.isString()) return fail(src, top / "scene", "expected the scene's name as a string");
        out.name = name.asString();
        out.file = file;
        if (json::Value objs = root.find("objects")) {
            Path p = top / "objects";
            if (!objs.isArray()) return fail(src, p, "expected a list of objects [ {...}, ... ]");
            out.objects.reserve(objs.size());
            size_t i = 0;
            for (json::Value o : objs)
                if (!listed(o, src, p / i++, out.objects)) return false;
        }
        // References may name objects further down the file, so none can be looked up until the
        // whole list, prefabs included, has been read.
        for (auto& o : out.objects)
            if (!resolve(o)) return false;
        // Serials run from 0 without gaps, so the next one is also the count, and the Instantiator
        // sizes its table by it.
        out.objectCount = nextSerial_;
        return true;
    }

    // A prefab file on its own, as the one root of `out`: what a "use" of it in a scene makes, checked
    // the same way. Faults of the path itself are the asker's (`relative` names them); faults inside are
    // the prefab's.
    bool prefabAlone(const std::string& relative, SceneDef& out) {
        // Scope 0 here merely names the prefab for errors about its path; prefab() opens the file
        // itself as scope 1. Nothing is read from scope 0, so its document stays null.
        scopes_.push_back(Scope{relative, "", {}});
        // Makes via() return nothing for this scope, so that faults inside the prefab do not claim
        // it was used by some other file.
        asker_ = 0;
        docs_.resize(1);
        out.name = relative;
        out.file = contentPath(contentDir_, relative);
        ObjectDef& root = out.objects.emplace_back();
        if (!prefab(relative, 0, Path{}, root) || !resolve(root)) return false;
        out.objectCount = nextSerial_;
        return true;
    }

    const LoadError& error() const { return error_; }

private:
    // The Path is rendered here, on the way to an error, and not while reading goes well.
    bool fail(int scope, const Path& where, std::string message) {
        return fail(scope, where.str(), std::move(message));
    }
    // Text from the content file can reach the pointer and the message, so both go through
    // printable. The scope's `via` is put at the end, telling which use of a prefab led here.
    bool fail(int scope, std::string pointer, std::string message) {
        const Scope& s = scopes_[scope];
        error_ = LoadError{printable(s.file), printable(std::move(pointer)),
                           printable(std::move(message) + s.via)};
        return false;
    }

    template <size_t N>
    bool unknownKey(std::string_view key, int src, const Path& ptr, const std::string_view (&keys)[N],
                    std::string_view what) {
        return fail(src, ptr / key,
                    fmt::format("unknown key \"{}\" in a {}{}; known keys: {}", key, what,
                                json::suggestion(key, keys), listOf(keys)));
    }

    // Stops at the first key not in the list, so a misspelt key is an error rather than a setting
    // that silently does nothing.
    template <size_t N>
    bool knownKeys(json::Value j, int src, const Path& ptr, const std::string_view (&keys)[N],
                   std::string_view what) {
        for (json::Value m : j)
            if (std::find(std::begin(keys), std::end(keys), m.key()) == std::end(keys))
                return unknownKey(m.key(), src, ptr, keys, what);
        return true;
    }

    // Every member of a scene object, or an error at the first whose key is unknown.
    bool objectMembers(json::Value j, int src, const Path& ptr, ObjectMembers& out) {
        for (json::Value m : j) {
            const int known = m.key().empty() ? -1 : objectKeyIndex(m.key());
            if (known < 0) return unknownKey(m.key(), src, ptr, objectKeys, "scene object");
            out.add(static_cast<ObjectKey>(known), m);
        }
        return true;
    }

    // Every number a scene gives ends up in a float (positions, speeds, colours) or a smaller integer:
    // one that is not finite as a float, 1e39 as much as 1e999, is refused wherever it is, at its own
    // pointer, rather than becoming infinity on the way in.
    static bool floatSized(double d) { return std::isfinite(d) && std::abs(d) <= double(FLT_MAX); }

    // Goes down into arrays so that the error points at the number itself: for a position of [0,
    // 1e39, 0] the pointer ends in "/position/1". Line and column are worked out on failure alone.
    bool finite(json::Value v, int src, const Path& ptr) {
        if (v.isNumber() && !floatSized(v.asNumber())) {
            size_t line, column;
            doc(src).position(v.offset(), line, column);
            return fail(
                src, ptr,
                fmt::format("number is not finite as a float (line {}, column {}); write a finite number "
                            "between -3.4e38 and 3.4e38",
                            line, column));
        }
        if (v.isArray()) {
            size_t i = 0;
            for (json::Value e : v)
                if (!finite(e, src, ptr / i++)) return false;
        }
        return true;
    }

    // The caller must have checked that `v` holds exactly N elements: the writes to `out` are not
    // bounded, and a shorter list would leave part of it uninitialised. Failure sets no error,
    // since callers go on to a slower check that does.
    template <size_t N>
    static std::optional<std::array<float, N>> numbers(json::Value v) {
        std::array<float, N> out;
        size_t i = 0;
        for (json::Value e : v) {
            if (!e.isNumber() || !floatSized(e.asNumber())) return std::nullopt;
            out[i++] = static_cast<float>(e.asNumber());
        }
        return out;
    }

    // A leaf value through the engine's conversion.
    std::optional<Value> convert(ValueKind kind, json::Value v, std::span<const std::string_view> enumNames,
                                 int src, const Path& ptr, std::string_view example = {}) {
        // A case either returns the finished value or breaks out to the checks below the switch.
        // Breaking out is not yet a failure; it means that the quick way does not apply.
        switch (v.type()) {
            // The common values are taken here at once; they take this way only when every number in them
            // is finite, and leave the others to the checks and messages below.
            case json::Type::Bool:
                if (kind == ValueKind::Bool) return Value{kind, v.asBool()};
                break;
            case json::Type::Int:
                // The range is not looked at here. Callers apply their own: 0 to 31 for a layer, 1
                // to kMaxRepeat for copies, and that of int for component fields.
                if (kind == ValueKind::Int) return Value{kind, v.node().integer};
                // A whole number is accepted where a float is expected, so 5 may be written for
                // 5.0.
                if (kind == ValueKind::Float && floatSized(v.asNumber())) return Value{kind, v.asNumber()};
                break;
            case json::Type::Float:
                if (kind == ValueKind::Float && floatSized(v.asNumber())) return Value{kind, v.asNumber()};
                break;
            case json::Type::String:
                if (kind == ValueKind::String) return Value{kind, std::string(v.asString())};
                break;
            case json::Type::Array:
                if (kind == ValueKind::Vec3 && v.size() == 3) {
                    if (auto f = numbers<3>(v)) return Value{kind, glm::vec3((*f)[0], (*f)[1], (*f)[2])};
                } else if (kind == ValueKind::Color && v.size() == 4) {
                    if (auto f = numbers<4>(v)) return Value{kind, Color((*f)[0], (*f)[1], (*f)[2], (*f)[3])};
                } else if (kind == ValueKind::ColorList) {  // a renderer's materials, in every scene object
                    std::vector<Color> colours;
                    colours.reserve(v.size());
                    for (json::Value e : v) {
                        auto f = e.isArray() && e.size() == 4 ? numbers<4>(e) : std::nullopt;
                        // Leaving the loop early makes `colours` shorter than the list, which the
                        // size test below takes as the sign to fall through to the full checks.
                        if (!f) break;
                        colours.emplace_back((*f)[0], (*f)[1], (*f)[2], (*f)[3]);
                    }
                    // An empty list passes too, as 0 equals 0, and gives an empty list of colours.
                    if (colours.size() == v.size()) return Value{kind, std::move(colours)};
                } else if (kind == ValueKind::StringList) {
                    std::vector<std::string> strings;
                    strings.reserve(v.size());
                    for (json::Value e : v) {
                        if (!e.isString()) break;
                        strings.emplace_back(e.asString());
                    }
                    if (strings.size() == v.size()) return Value{kind, std::move(strings)};
                }
                break;
            default:
                break;
        }
        // Comes before valueFromJson so that a number too large for a float is reported at its own
        // place in the array, not as a fault of the whole field.
        if (!finite(v, src, ptr)) return std::nullopt;
        std::string why;
        std::optional<Value> out = valueFromJson(kind, v, enumNames, why);
        if (!out) fail(src, ptr, example.empty() ? why : fmt::format("{}, e.g. {}", why, example));
        return out;
    }

    // Three plain numbers are taken directly, without building a Value. Anything else goes to
    // convert(), which decides whether it is acceptable and words the error; on failure `out`
    // keeps what it had.
    bool vec3(json::Value j, int src, const Path& ptr, glm::vec3& out) {
        if (j.isArray() && j.size() == 3)
            if (auto f = numbers<3>(j)) {
                out = glm::vec3((*f)[0], (*f)[1], (*f)[2]);
                return true;
            }
        auto v = convert(ValueKind::Vec3, j, {}, src, ptr, "[0, 1.5, 0]");
        if (!v) return false;
        out = std::get<glm::vec3>(v->data);
        return true;
    }

    bool boolean(json::Value j, int src, const Path& ptr, bool& out) {
        if (!j.isBool()) return fail(src, ptr, "expected true or false");
        out = j.asBool();
        return true;
    }

    // One object; `instance` is true when `out` already holds a prefab root that this object overrides.
    bool object(json::Value j, int src, const Path& ptr, ObjectDef& out, bool instance) {
        if (!j.isObject()) return fail(src, ptr, "an object must be a JSON object { \"name\": ..., ... }");
        ObjectMembers members(doc(src));
        if (!objectMembers(j, src, ptr, members)) return false;

        // A prefab instance is read in two passes: the prefab fills `out` first, then the same
        // JSON is read again over it. If the prefab is named "Lamp" at [0, 2, 0] and the instance
        // gives position [5, 0, 0], the result is still "Lamp", now at [5, 0, 0]: the position is
        // replaced, not added.
        if (json::Value use = members[ObjectKey::Use]; use && !instance) {
            if (!use.isString())
                return fail(src, ptr / "use", "expected a prefab path, e.g. \"prefabs/dialog.json\"");
            if (!prefab(std::string(use.asString()), src, ptr / "use", out)) return false;
            return object(j, src, ptr, out, true);
        }
        // Skipped on the pass over a prefab, whose root already took a serial and a name when it
        // was read. A second serial would leave a gap and count the object twice.
        if (!instance) {
            // Serials 0 to 99999 may be handed out; the object that would get 100000 is refused.
            if (nextSerial_ >= kMaxSceneObjects)
                return repeating_
                           ? fail(repeatingSrc_, *repeating_,
                                  fmt::format("the scene would make more than {} objects in all, with the "
                                              "repeats inside this one; make fewer copies",
                                              kMaxSceneObjects))
                           : fail(src, ptr,
                                  fmt::format("the scene makes more than {} objects", kMaxSceneObjects));
            // Taken before the children are read, so a parent's serial is lower than those of its
            // descendants.
            out.serial = nextSerial_++;
            if (!members[ObjectKey::Name])
                return fail(src, ptr, "missing \"name\": every object needs one (or a \"use\" of a prefab)");
        }

        // Goes in file order, so among these simple members the first fault in the file is the one
        // reported. Components, children, use and repeat pass through without effect and are dealt
        // with elsewhere.
        for (size_t m = 0; m < members.count; ++m) {
            const ObjectKey key = members.keys[m];
            const json::Value v = members.at(m);
            Path p = ptr / v.key();
            if (key == ObjectKey::Name) {
                if (!v.isString()) return fail(src, p, "expected the object's name as a string");
                out.name = v.asString();
            } else if (key == ObjectKey::Id) {
                if (!v.isString() || v.asString().empty())
                    return fail(
                        src, p,
                        "expected a non-empty string; other objects of this file refer to it as \"#id\"");
                // The id goes to the scope of the file that wrote it. For a prefab instance
                // out.serial is the prefab root's, so "#id" in the scene reaches that root, while
                // an id the prefab gave it stays known inside the prefab alone.
                auto [first, added] = scopes_[src].ids.add(v.asString(), out.serial, v.offset());
                if (!added) {
                    size_t line, column;
                    doc(src).position(first->offset, line, column);
                    return fail(
                        src, p,
                        fmt::format(
                            "duplicate id \"{}\" (first used at line {}, column {}); ids must be unique "
                            "in a file",
                            v.asString(), line, column));
                }
            } else if (key == ObjectKey::Tag) {
                if (!v.isString()) return fail(src, p, "expected the tag as a string");
                out.tag = v.asString();
            } else if (key == ObjectKey::Layer) {
                auto val = convert(ValueKind::Int, v, {}, src, p);
                if (!val) return false;
                // Tested on the wide integer before the cast to int, so that a huge number cannot
                // be cut down to one that looks valid.
                if (val->asInt() < 0 || val->asInt() > 31)
                    return fail(src, p, "a layer is an integer from 0 to 31");
                out.layer = static_cast<int>(val->asInt());
            } else if (key == ObjectKey::Active) {
                if (!boolean(v, src, p, out.active)) return false;
            } else if (key == ObjectKey::Persistent) {
                if (!boolean(v, src, p, out.persistent)) return false;
            } else if (key == ObjectKey::Position) {
                if (!vec3(v, src, p, out.position)) return false;
            } else if (key == ObjectKey::Rotation) {
                if (!vec3(v, src, p, out.rotation)) return false;
            } else if (key == ObjectKey::Scale) {
                if (!vec3(v, src, p, out.scale)) return false;
            }
        }

        if (json::Value comps = members[ObjectKey::Components]) {
            Path cp = ptr / "components";
            if (!comps.isArray())
                return fail(src, cp, "expected a list of components [ { \"type\": ... }, ... ]");
            out.components.reserve(out.components.size() + comps.size());
            size_t i = 0;
            for (json::Value c : comps) {
                ComponentDef def;
                if (!component(c, src, cp / i++, def)) return false;
                // In an instance, an entry whose type `out` already has changes the first
                // component of that type instead of adding one. Outside an instance nothing is
                // merged, so an object may list the same type twice and get two components.
                ComponentDef* merged = nullptr;
                if (instance)
                    for (auto& existing : out.components)
                        if (existing.type == def.type) {
                            merged = &existing;
                            break;
                        }
                if (!merged) {
                    out.components.push_back(std::move(def));
                    continue;
                }
                // Merging goes field by field, and a field is replaced whole. A prefab component
                // with A = 1 and B = 2, overridden with B = 5 and C = 7, ends as A = 1, B = 5, C =
                // 7. A replaced reference brings its firstRef along, so it is still looked up in
                // the file that wrote it.
                for (auto& f : def.fields) {
                    auto same = std::find_if(merged->fields.begin(), merged->fields.end(),
                                             [&](const FieldDef& g) { return g.info == f.info; });
                    if (same != merged->fields.end())
                        *same = std::move(f);
                    else
                        merged->fields.push_back(std::move(f));
                }
            }
        }

        if (json::Value kids = members[ObjectKey::Children]) {
            Path kp = ptr / "children";
            if (!kids.isArray()) return fail(src, kp, "expected a list of objects [ {...}, ... ]");
            // Top objects are at depth 0, so the deepest allowed child is at 99, which makes 100
            // levels. An empty list is accepted at any depth.
            if (kids.size() > 0 && depth_ + 1 >= kMaxHierarchyDepth)
                return fail(src, kp,
                            fmt::format("objects nested more than {} deep; flatten the hierarchy",
                                        kMaxHierarchyDepth));
            // The children of an instance come after those of its prefab; they do not replace
            // them.
            out.children.reserve(out.children.size() + kids.size());
            size_t i = 0;
            // A member rather than a parameter, so the count carries on through prefab files. Both
            // ways out of the loop have to take it back down.
            ++depth_;
            for (json::Value k : kids)
                if (!listed(k, src, kp / i++, out.children)) {
                    --depth_;
                    return false;
                }
            --depth_;
        }
        return true;
    }

    // One entry of a list of objects (the scene's, or children): the object, or with "repeat" its copies,
    // each read afresh from the same JSON (so each has its own serial and its prefab's own ids) and
    // moved by its place in the row and column.
    bool listed(json::Value j, int src, const Path& ptr, std::vector<ObjectDef>& into) {
        // Something that is not an object has no keys to look up; it goes on to object(), which
        // reports it.
        json::Value rep = j.isObject() ? j.find("repeat") : json::Value{};
        if (!rep) return object(j, src, ptr, into.emplace_back(), false);
        const Path rp = ptr / "repeat";
        if (!rep.isObject())
            return fail(src, rp,
                        R"(expected { "count": 5, "step": [0, 0, 20] } (and optionally "rows", "rowStep"))");
        if (!knownKeys(rep, src, rp, repeatKeys, "repeat")) return false;
        // Looks at the repeated object alone. An id on one of its children is caught by the
        // duplicate check in object() when the second copy is read.
        if (j.find("id"))
            return fail(src, ptr / "id",
                        "an object with \"repeat\" cannot carry an \"id\": its copies would share it; "
                        "give the id to a single object");
        // Without "rows" there is a single row, and rowStep then has no effect.
        int64_t count = 0, rows = 1;
        glm::vec3 step(0.f), rowStep(0.f);
        // Reads one of the two counts and holds it to 1 to kMaxRepeat. An optional key that is
        // missing leaves the default in `n` and counts as success.
        auto whole = [&](const char* key, int64_t& n, bool required) {
            json::Value v = rep.find(key);
            if (!v) return !required || fail(src, rp, fmt::format("missing \"{}\": how many copies", key));
            auto val = convert(ValueKind::Int, v, {}, src, rp / key);
            if (!val) return false;
            if (val->asInt() < 1 || val->asInt() > kMaxRepeat)
                return fail(src, rp / key, fmt::format("expected a whole number from 1 to {}", kMaxRepeat));
            n = val->asInt();
            return true;
        };
        if (!whole("count", count, true) || !whole("rows", rows, false)) return false;
        if (json::Value v = rep.find("step"); !v)
            return fail(src, rp, R"(missing "step": the offset from one copy to the next, e.g. [0, 0, 20])");
        else if (!vec3(v, src, rp / "step", step))
            return false;
        if (json::Value v = rep.find("rowStep"); v && !vec3(v, src, rp / "rowStep", rowStep)) return false;
        // Both factors are at most 10000 by now, so the product is at most 100,000,000 and cannot
        // overflow. 200 copies in 50 rows make exactly 10000 and pass; 51 rows make 10200 and are
        // refused.
        if (count * rows > kMaxRepeat)
            return fail(src, rp,
                        fmt::format("{} copies; at most {} in one repeat", count * rows, kMaxRepeat));
        // The outermost repeat being expanded is the one named when the scene's total is crossed: its
        // copies, with whatever repeats inside them, are what made too many.
        const Path* outer = repeating_;
        const int outerSrc = repeatingSrc_;
        // An inner repeat leaves the outer one in place, so errors about the total keep naming the
        // outermost.
        if (!outer) {
            repeating_ = &rp;
            repeatingSrc_ = src;
        }
        bool ok = true;
        // Copies are laid down row by row; after a failure both loops stop through `ok`, so the
        // restoring lines below still run.
        for (int64_t r = 0; ok && r < rows; ++r)
            for (int64_t c = 0; ok && c < count; ++c) {
                // The reference holds while the copy is read, because object() adds to the copy's
                // own children and not to `into`.
                ObjectDef& copy = into.emplace_back();
                ok = object(j, src, ptr, copy, false);
                // Worked out from the indices rather than added up copy by copy, so rounding does
                // not build up. With position [1, 0, 0], count 3, step [0, 0, 20], rows 2 and
                // rowStep [10, 0, 0], the last copy has c = 2, r = 1 and lands at [11, 0, 40].
                copy.position += static_cast<float>(c) * step + static_cast<float>(r) * rowStep;
            }
        // repeating_ may point at `rp`, a local of this call, so it has to be put back before
        // returning.
        repeating_ = outer;
        repeatingSrc_ = outerSrc;
        return ok;
    }

    bool component(json::Value j, int src, const Path& ptr, ComponentDef& out) {
        if (!j.isObject())
            return fail(src, ptr, "a component must be a JSON object { \"type\": \"Name\", ... }");
        json::Value type = j.find("type");
        if (!type) return fail(src, ptr, "missing \"type\": the registered name of the component's type");
        if (!type.isString())
            return fail(src, ptr / "type", "expected the component type's name as a string");
        std::string_view typeName = type.asString();
        const TypeInfo* info = findType(typeName);
        if (!info) {
            std::vector<std::string_view> names;
            for (auto& t : registry_.types()) names.push_back(t->name);
            return fail(src, ptr / "type",
                        fmt::format("unknown component type \"{}\"{}; is it registered?", typeName,
                                    json::suggestion(typeName, names)));
        }
        // The registry also holds types that cannot be created; they are found by name but cannot
        // be put on an object.
        if (!info->create)
            return fail(src, ptr / "type", fmt::format("\"{}\" is not a component type", typeName));
        out.type = info;
        // One less for "type", which was found above, so the size is at least 1 and the
        // subtraction cannot wrap.
        out.fields.reserve(j.size() - 1);
        for (json::Value v : j) {
            if (v.key() == "type") continue;
            Path p = ptr / v.key();
            const FieldInfo* field = info->field(v.key());
            if (!field) {
                std::vector<std::string_view> names;
                // Read-only fields are left out of the suggestions, as choosing one would just
                // lead to the next error.
                for (auto& f : info->fields)
                    if (f.set) names.push_back(f.name);
                return fail(src, p,
                            fmt::format("{} has no field \"{}\"{}; its fields: {}", info->name, v.key(),
                                        json::suggestion(v.key(), names), listOf(names)));
            }
            if (!field->set)
                return fail(src, p, fmt::format("{}.{} is read-only; remove it", info->name, field->name));
            FieldDef& def = out.fields.emplace_back();
            def.info = field;
            if (!fieldValue(*field, v, src, p, def)) return false;
        }
        return true;
    }

    // A scene names a few types thousands of times: each is looked up in the registry once.
    const TypeInfo* findType(std::string_view name) {
        // try_emplace tells whether the name is new and makes its entry in one lookup. The key is
        // a view of the document's text, which stays in memory while the Parser works.
        auto [it, fresh] = types_.try_emplace(name, nullptr);
        if (fresh) it->second = registry_.find(name);
        return it->second;
    }

    // One reference as written, kept until every id of the file is known; "" for null.
    bool reference(json::Value j, int src, const Path& ptr) {
        if (j.isNull()) {
            // Null still takes an entry, with an empty id. resolve() pairs the k-th slot of a
            // field with the k-th entry from its firstRef, and leaving one out would shift those
            // after it.
            writtenRefs_.push_back(WrittenRef{{}, j.index(), src});
            return true;
        }
        if (j.isString()) {
            std::string_view s = j.asString();
            // A lone "#" names nothing and falls to the error, which also keeps an empty id free
            // to stand for null.
            if (s.size() > 1 && s[0] == '#') {
                writtenRefs_.push_back(WrittenRef{s.substr(1), j.index(), src});
                return true;
            }
            // The hint to add "#" is given when the text lacks it; for "" and "#" it would be no
            // help.
            return fail(src, ptr,
                        fmt::format("expected a reference \"#id\" or null, got \"{}\"{}", s,
                                    s.empty() || s[0] == '#' ? "" : fmt::format(" (write \"#{}\")", s)));
        }
        return fail(src, ptr, "expected a reference \"#id\" or null");
    }

    // Reference fields get their number of slots and the place of their first written reference
    // here; the serials are filled in by resolve(). Other kinds are converted at once.
    bool fieldValue(const FieldInfo& field, json::Value j, int src, const Path& ptr, FieldDef& out) {
        if (field.kind == ValueKind::Object) {
            // Must be taken before reference() adds its entry, since it is the index that entry is
            // about to get.
            out.firstRef = static_cast<uint32_t>(writtenRefs_.size());
            out.refs.resize(1);
            return reference(j, src, ptr);
        }
        if (field.kind == ValueKind::ObjectList) {
            out.firstRef = static_cast<uint32_t>(writtenRefs_.size());
            // Null for a list means no references, the same as an empty list.
            if (j.isNull()) return true;
            if (!j.isArray()) return fail(src, ptr, "expected a list of references [\"#a\", \"#b\"]");
            out.refs.resize(j.size());
            size_t i = 0;
            for (json::Value e : j)
                if (!reference(e, src, ptr / i++)) return false;
            return true;
        }
        auto v = convert(field.kind, j, field.enumNames, src, ptr);
        if (!v) return false;
        // The parsed integer is wider than int, so 3000000000 is refused here instead of being
        // narrowed later.
        if (field.kind == ValueKind::Int &&
            (v->asInt() < std::numeric_limits<int>::min() || v->asInt() > std::numeric_limits<int>::max()))
            return fail(src, ptr, "integer out of range");
        out.value = std::move(*v);
        return true;
    }

    // Fills `out` with the root of a prefab file and the children below it. `src` and `ptr` say
    // who asked, for errors about the path; what is found inside is reported against the prefab's
    // own scope.
    bool prefab(const std::string& relative, int src, const Path& ptr, ObjectDef& out) {
        const std::filesystem::path given(relative);
        // Normalising first shows where a path really leads: "a/../x.json" is "x.json" and passes,
        // while "a/../../x.json" becomes "../x.json" and is refused. The empty path is tested
        // first because it has no first element to look at.
        if (relative.empty() || given.is_absolute() || *given.lexically_normal().begin() == "..")
            return fail(src, ptr,
                        fmt::format("\"{}\" is not a path inside the content folder; write it from there, "
                                    "e.g. \"prefabs/dialog.json\"",
                                    relative));
        // With 32 prefabs open, the one that would be the 33rd is refused, which bounds the
        // recursion between prefab() and object().
        if (stack_.size() >= kMaxUseDepth) {
            std::string chain;
            for (auto& used : stack_) chain += used.second + " -> ";
            return fail(src, ptr,
                        fmt::format("prefabs used more than {} deep: {}{}; shorten the chain of \"use\"",
                                    kMaxUseDepth, chain, relative));
        }
        std::string path = contentPath(contentDir_, relative);
        auto same = [&](const std::pair<std::string, std::string>& e) { return e.first == path; };
        // Resolved paths are compared, while the message shows them as written. The chain starts
        // at the first use of the repeated prefab: if A uses B, B uses C and C uses B, it reads "B
        // -> C -> B", without A.
        if (auto first = std::find_if(stack_.begin(), stack_.end(), same); first != stack_.end()) {
            std::string chain;
            for (auto it = first; it != stack_.end(); ++it) chain += it->second + " -> ";
            return fail(src, ptr,
                        fmt::format("prefab cycle: {}{}; a prefab cannot use itself", chain, relative));
        }
        // A prefab file is read and parsed on its first use; later uses walk the same document
        // again with a fresh scope.
        auto [cached, fresh] = cache_.try_emplace(path);
        if (fresh) {
            std::string why;
            cached->second = std::make_unique<json::Document>();
            bool unreadable;
            if (!readJson(path, *cached->second, why, unreadable)) {
                // Takes out the entry made above, so a document that did not parse is not later
                // found as if it had.
                cache_.erase(cached);
                if (unreadable)
                    return fail(src, ptr, fmt::format("cannot read prefab \"{}\": {}", path, why));
                // A syntax error belongs to the prefab file, so it gets a scope of its own to be
                // reported under. An unreadable file is blamed on the "use" that named it.
                scopes_.push_back(Scope{path, via(src, ptr), {}});
                return fail(static_cast<int>(scopes_.size() - 1), "", why);
            }
        }
        scopes_.push_back(Scope{path, via(src, ptr), {}});
        int inner = static_cast<int>(scopes_.size() - 1);
        // Has to be set before object() runs, since it looks up its document by scope number.
        // Adding a scope may move the others, which is why they are passed around as numbers and
        // not as references.
        docs_.resize(scopes_.size());
        docs_[inner] = cached->second.get();
        // A prefab's root fills the single object `out`, which has no room for copies. The test is
        // made here because object() would pass over "repeat" without a word.
        if (json::Value root = cached->second->root(); root.isObject() && root.find("repeat"))
            return fail(inner, "/repeat",
                        "a prefab's root cannot repeat itself; put \"repeat\" on the instance that uses it");
        // Held while this prefab is being read and no longer, so using the same prefab twice side
        // by side does not count as a cycle.
        stack_.emplace_back(path, relative);
        // The pointer starts again at the root, because places inside the prefab are given within
        // its own file.
        bool ok = object(cached->second->root(), inner, Path{}, out, false);
        stack_.pop_back();
        return ok;
    }

    // Builds on the text of the using scope, so nested uses read from the inside out: first the
    // file that used this prefab, then the file that used that one, up to the scene.
    std::string via(int src, const Path& ptr) const {
        if (src == asker_) return "";
        const Scope& s = scopes_[src];
        return fmt::format(" (in the prefab used by {} at {}){}", s.file, ptr.str(), s.via);
    }

    // Works on the tree as it stands after overrides, so a reference that an instance replaced is
    // no longer looked up, even if its id does not exist.
    bool resolve(ObjectDef& o) {
        for (auto& c : o.components)
            for (auto& f : c.fields) {
                if (!f.info->isReference()) continue;
                for (size_t k = 0; k < f.refs.size(); ++k) {
                    const WrittenRef& written = writtenRefs_[f.firstRef + k];
                    const std::string_view id = written.id;
                    // Stays -1 for null, which the Instantiator turns into an empty GameObject.
                    f.refs[k] = -1;
                    if (id.empty()) continue;
                    // The scope is that of the file where the reference was written, not where the
                    // object came from: a scene overriding a prefab's field with "#door" means the
                    // scene's own "door".
                    const Scope& scope = scopes_[written.scope];
                    if (const IdTable::Entry* target = scope.ids.find(id)) {
                        f.refs[k] = target->serial;
                        continue;
                    }
                    std::vector<std::string_view> known;
                    for (auto& e : scope.ids.entries()) known.push_back(e.id);
                    // The Path used while reading is long gone, so the pointer is worked out again
                    // from the node the reference was written at.
                    return fail(
                        written.scope, doc(written.scope).pointer(written.node),
                        fmt::format("dangling reference \"#{}\": no object in this file has \"id\": \"{}\"{}",
                                    id, id, json::suggestion(id, known)));
                }
            }
        for (auto& c : o.children)
            if (!resolve(c)) return false;
        return true;
    }

public:
    // The document each scope reads from (the scene's is set by whoever parsed it).
    void setSceneDocument(const json::Document& doc) {
        // Grows the list if it is empty but does not shrink it. What is kept is the address, so
        // the document must outlive the parsing.
        docs_.resize(std::max<size_t>(docs_.size(), 1));
        docs_[0] = &doc;
    }

private:
    const json::Document& doc(int scope) const { return *docs_[scope]; }

    const Registry& registry_;
    std::string contentDir_;
    LoadError error_;
    int nextSerial_ = 0;
    const Path* repeating_ = nullptr;  // the outermost repeat being expanded, while it is
    int repeatingSrc_ = 0;
    int depth_ = 0;   // of the object being read, in the scene's hierarchy
    int asker_ = -1;  // the scope that only names a prefab read on its own (no file of its own)
    // Kept after their prefab has been read, because resolve() needs their ids at the very end.
    // docs_ runs alongside, with one document for each number.
    std::vector<Scope> scopes_;
    std::vector<const json::Document*> docs_;
    // Every reference as written, in the order read: the id (viewed in its document, "" for null), the
    // node it was written at and the scope whose ids it names.
    struct WrittenRef {
        std::string_view id;
        uint32_t node;
        int scope;
    };
    // A single list for all fields, each owning the stretch that starts at its firstRef. This
    // works because the elements of one list are read one after another with nothing in between.
    std::vector<WrittenRef> writtenRefs_;
    std::vector<std::pair<std::string, std::string>> stack_;  // prefabs being read: path, as written
    // Keyed by resolved path. The documents must last as long as the Parser, because docs_, the
    // ids and the type names point into them.
    std::unordered_map<std::string, std::unique_ptr<json::Document>> cache_;
    std::unordered_map<std::string_view, const TypeInfo*> types_;  // names viewed in the documents above
};

// Builds one SceneDef in a world, in a single run(). It holds references to both and pointers to
// fields inside the scene, so the scene must not move or change until run() returns.
class Instantiator {
public:
    Instantiator(ObjectStore& world, const SceneDef& scene)
        : world_(world), scene_(scene), bySerial_(scene.objectCount) {}

    std::vector<GameObject> run() {
        std::vector<GameObject> roots;
        roots.reserve(scene_.objects.size());
        for (auto& o : scene_.objects) roots.push_back(create(o, {}));
        // References may point forward in the file, so they are set once every object exists.
        for (auto& r : refs_) {
            // Setters may reach other objects, so the component is looked up again by its id, and
            // its reference is dropped if it is no longer there.
            Component* c = world_.component(r.component);
            if (!c) continue;
            // A single reference has exactly one slot, sized by fieldValue and filled with a
            // serial or -1 by resolve(), so refs[0] exists.
            if (r.field->info->kind == ValueKind::Object) {
                set(*c, *r.field, Value{ValueKind::Object, object(r.field->refs[0])});
            } else {
                std::vector<GameObject> list;
                list.reserve(r.field->refs.size());
                for (int s : r.field->refs) list.push_back(object(s));
                set(*c, *r.field, Value{ValueKind::ObjectList, std::move(list)});
            }
        }
        return roots;
    }

private:
    struct PendingRef {
        SlotId component;
        const FieldDef* field;
    };

    GameObject object(int serial) const { return serial < 0 ? GameObject{} : bySerial_[serial]; }

    // Makes the object, its plain data, its components and then its children. At the time a
    // component gets its plain values, the children below it do not yet exist.
    GameObject create(const ObjectDef& o, GameObject parent) {
        GameObject obj = world_.createObject(o.name, parent);
        // Filed under its serial so that references can find it later, whatever order the file put
        // them in.
        bySerial_[o.serial] = obj;
        // Every use of `d` comes before components and children are made, so it does not matter
        // whether making them moves the object's data.
        ObjectData& d = *StoreInternal::data(world_, obj.id());
        d.children.reserve(o.children.size());
        d.components.reserve(o.components.size());
        d.layer = o.layer;
        d.localPosition = o.position;
        d.localRotation = quatFromEuler(o.rotation);
        d.localScale = o.scale;
        // Tag and active state go through StoreInternal instead of being written into `d`, and
        // just when they differ from what a new object has.
        if (o.tag != d.tag) StoreInternal::retag(world_, obj, o.tag);
        if (!o.active) StoreInternal::setActive(world_, obj, false);
        if (o.persistent) world_.markPersistent(obj);
        for (auto& cd : o.components) {
            Component& c = world_.addComponent(obj, *cd.type);
            for (auto& f : cd.fields) {
                // The target may not have been created yet, so the reference waits for run(). Its
                // place is kept by component id and field address.
                if (f.info->isReference())
                    refs_.push_back(PendingRef{c.id(), &f});
                else
                    set(c, f, f.value);
            }
        }
        for (auto& child : o.children) create(child, obj);
        return obj;
    }

    // Setters are plain member writes except for computed properties, which may reach other objects.
    void set(Component& c, const FieldDef& f, const Value& v) {
        // A setter that throws a standard exception costs that one field and leaves a line in the
        // log; the rest of the scene is still built.
        try {
            f.info->set(static_cast<void*>(&c), v);
        } catch (const std::exception& e) {
            world_.log().error(fmt::format("{}: {}: {}.{}: cannot set: {}", scene_.file,
                                           c.gameObject().name(), c.typeInfo().name, f.info->name, e.what()));
        }
    }

    ObjectStore& world_;
    const SceneDef& scene_;
    std::vector<GameObject> bySerial_;
    std::vector<PendingRef> refs_;
};

}  // namespace

namespace {

// The result holds pointers to types and fields found through the registry, so the registry must
// outlive it. The document is needed for the length of this call.
std::optional<SceneDef> parseDocument(const json::Document& doc, const std::string& file,
                                      const Registry& registry, const std::string& contentDir,
                                      LoadError& error) {
    Parser parser(registry, contentDir);
    parser.setSceneDocument(doc);
    SceneDef def;
    if (!parser.scene(doc.root(), file, def)) {
        error = parser.error();
        return std::nullopt;
    }
    return def;
}

}  // namespace

// `file` is a name for errors and for the result, and is not opened. Prefabs named in the text are
// still read from disk, starting at contentDir.
std::optional<SceneDef> parseSceneText(const std::string& text, const std::string& file,
                                       const Registry& registry, const std::string& contentDir,
                                       LoadError& error) {
    json::Document doc;
    json::SyntaxError e;
    if (!doc.parse(text, e)) {
        error = LoadError{file, "", printable(json::syntaxMessage(e))};
        return std::nullopt;
    }
    return parseDocument(doc, file, registry, contentDir, error);
}

std::optional<SceneDef> parseSceneFile(const std::string& file, const Registry& registry,
                                       const std::string& contentDir, LoadError& error) {
    json::Document doc;
    std::string why;
    bool unreadable;
    if (!readJson(file, doc, why, unreadable)) {
        // A syntax error already says what is wrong and where, so just a file that could not be
        // read gets the extra words in front.
        error = LoadError{file, "", unreadable ? "cannot read the scene file: " + why : why};
        return std::nullopt;
    }
    return parseDocument(doc, file, registry, contentDir, error);
}

// No document is set beforehand, unlike for a scene: prefabAlone opens the file through the same
// way a "use" takes, with the same checks on its path.
std::optional<SceneDef> parsePrefabFile(const std::string& relative, const Registry& registry,
                                        const std::string& contentDir, LoadError& error) {
    Parser parser(registry, contentDir);
    SceneDef def;
    if (!parser.prefabAlone(relative, def)) {
        error = parser.error();
        return std::nullopt;
    }
    return def;
}

// front() is sound because prefabAlone makes exactly one root. On failure the result is an empty
// GameObject and `error` is filled. flushAwake is not called here; a caller that needs it does so
// itself.
GameObject instantiatePrefab(ObjectStore& world, const std::string& relative, const std::string& contentDir,
                             LoadError& error) {
    auto def = parsePrefabFile(relative, world.registry(), contentDir, error);
    return def ? instantiate(world, *def).front() : GameObject{};
}

std::vector<GameObject> instantiate(ObjectStore& world, const SceneDef& scene) {
    return Instantiator(world, scene).run();
}

// The file is parsed in full before the world is touched, so a faulty one adds no objects. An
// empty result means success.
std::optional<LoadError> loadSceneFile(ObjectStore& world, const std::string& file,
                                       const std::string& contentDir) {
    LoadError error;
    auto def = parseSceneFile(file, world.registry(), contentDir, error);
    if (!def) return error;
    instantiate(world, *def);
    // Comes after instantiate, so that whatever it runs finds the whole scene built and its
    // references set.
    world.flushAwake();
    return std::nullopt;
}

// The order of the list is kept, as a scene's place in it is its index. Just the form of the
// entries is checked; whether the files exist is not looked at here.
std::optional<BuildTable> readBuildTable(const std::string& contentDir, LoadError& error) {
    BuildTable table;
    table.file = contentPath(contentDir, "build.json");
    json::Document doc;
    std::string why;
    // Returns nullopt so that callers can report and leave in one statement, and escapes control
    // characters that keys or paths brought in.
    auto bad = [&](std::string pointer, std::string message) {
        error = LoadError{table.file, printable(std::move(pointer)), printable(std::move(message))};
        return std::nullopt;
    };
    bool unreadable;
    if (!readJson(table.file, doc, why, unreadable))
        return bad("", unreadable ? "cannot read the build table: " + why : why);
    constexpr auto shape = R"({ "scenes": ["scenes/main_menu.json", ...] })";
    json::Value root = doc.root();
    if (!root.isObject()) return bad("", fmt::format("the build table is one JSON object: {}", shape));
    // Comes before the test for a missing "scenes", so a misspelt key is named itself instead of
    // being reported as the absence of the right one.
    for (json::Value m : root)
        if (m.key() != "scenes")
            return bad((Path{} / m.key()).str(),
                       fmt::format("unknown key \"{}\"; the build table has only \"scenes\"", m.key()));
    json::Value scenes = root.find("scenes");
    if (!scenes) return bad("", fmt::format("missing \"scenes\": {}", shape));
    if (!scenes.isArray()) return bad("/scenes", "expected a list of scene paths, index 0 first");
    if (scenes.size() == 0)
        return bad("/scenes",
                   "the build table lists no scenes; give at least index 0, the scene the game starts on");
    size_t i = 0;
    for (json::Value s : scenes) {
        // An empty path is refused along with values of other types, and the error gives the
        // entry's index: a fault in the third entry is at "/scenes/2".
        if (!s.isString() || s.asString().empty())
            return bad(fmt::format("/scenes/{}", i),
                       "expected a scene path relative to the content directory, e.g. \"scenes/x.json\"");
        table.scenes.emplace_back(s.asString());
        ++i;
    }
    return table;
}

}  // namespace engine
