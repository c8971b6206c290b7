#include "engine/platform/json_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace engine::json {

namespace {

// What a character can be to the reader, looked up rather than compared: the scanning loops run once for
// every character of a scene file.
enum CharClass : uint8_t {
    kSpace = 1,       // between tokens
    kStringStop = 2,  // ends the plain part of a string: '"', '\\' and control characters
    kDigit = 4,
    kHigh = 8,  // a byte of a multi-byte UTF-8 sequence (also ends the plain part of a string)
};

constexpr std::array<uint8_t, 256> makeClasses() {
    std::array<uint8_t, 256> classes{};
    for (int c = 0; c < 0x20; ++c) classes[c] |= kStringStop;
    classes['"'] |= kStringStop;
    classes['\\'] |= kStringStop;
    for (char c : {' ', '\n', '\r', '\t'}) classes[static_cast<unsigned char>(c)] |= kSpace;
    for (int c = '0'; c <= '9'; ++c) classes[c] |= kDigit;
    for (int c = 0x80; c < 0x100; ++c) classes[c] |= kHigh | kStringStop;
    return classes;
}
constexpr std::array<uint8_t, 256> kClasses = makeClasses();

bool is(char c, CharClass k) {
    return kClasses[static_cast<unsigned char>(c)] & k;
}

// The length of the well-formed UTF-8 sequence at `p` (which starts with a byte of 0x80 or more), or 0:
// no overlong forms, no surrogates, nothing past U+10FFFF. The text ends in a NUL, which is no
// continuation byte, so nothing is read past it.
size_t utf8Length(const char* p) {
    const auto b = [&](int i) { return static_cast<unsigned char>(p[i]); };
    const auto tail = [&](int i) { return (b(i) & 0xC0) == 0x80; };
    const unsigned char c = b(0);
    if (c >= 0xC2 && c <= 0xDF) return tail(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        return b(1) >= lo && b(1) <= hi && tail(2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned char lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        return b(1) >= lo && b(1) <= hi && tail(2) && tail(3) ? 4 : 0;
    }
    return 0;
}

// Powers of ten that a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

nlohmann::json Value::toLibrary() const {
    const Node& n = node();
    switch (n.type) {
        case Type::Null:
            return nullptr;
        case Type::Bool:
            return n.boolean;
        case Type::Int:
            return n.integer;
        case Type::Float:
            return n.number;
        case Type::String:
            return std::string(n.text);
        case Type::Array: {
            auto a = nlohmann::json::array();
            for (Value v : *this) a.push_back(v.toLibrary());
            return a;
        }
        case Type::Object: {
            auto o = nlohmann::json::object();
            for (Value v : *this) o[std::string(v.key())] = v.toLibrary();
            return o;
        }
    }
    return nullptr;
}

std::string Document::pointer(uint32_t index) const {
    std::string out;
    // A node's subtree runs from it up to its next sibling, or for a last child to where its parent's
    // subtree ends.
    uint32_t at = 0, end = static_cast<uint32_t>(nodes_.size());
    while (at != index && index < end) {
        uint32_t child = at + 1, childEnd = end;
        for (size_t i = 0;; ++i) {
            const uint32_t next = nodes_[child].next;
            childEnd = next ? next : end;
            if (index < childEnd) {
                out += '/';
                if (nodes_[at].type == Type::Object)
                    appendPointerToken(out, nodes_[child].key);
                else
                    out += std::to_string(i);
                break;
            }
            child = next;
        }
        at = child;
        end = childEnd;
    }
    return out;
}

void Document::position(size_t offset, size_t& line, size_t& column) const {
    textPosition(text_, offset, line, column);
}

class Reader {
public:
    // The text ends in a NUL character (std::string keeps one after the last), which no scanning loop goes
    // past: they stop at it and then tell the end of the text from a NUL inside it by the position.
    Reader(Document& doc, int maxDepth)
        : doc_(doc),
          s_(doc.text_),
          p_(doc.text_.c_str()),
          limit_(std::clamp(maxDepth, 0, Document::kMaxDepth)) {}

    bool run(SyntaxError& error) {
        doc_.nodes_.clear();
        doc_.nodes_.reserve(s_.size() / 8 + 4);
        doc_.decoded_.clear();
        skipSpace();
        bool ok = value(0) &&
                  (skipSpace(), pos_ == s_.size() || fail("unexpected text after the end of the document"));
        if (!ok) {
            doc_.position(errorAt_, error.line, error.column);
            error.message = message_;
            if (tooDeep_ && !doc_.nodes_.empty()) wayToTooDeep(error);
        }
        return ok;
    }

private:
    bool fail(std::string message) {
        errorAt_ = pos_;
        message_ = std::move(message);
        return false;
    }
    std::string found() const {
        if (pos_ >= s_.size()) return "the end of the text";
        char c = s_[pos_];
        if (static_cast<unsigned char>(c) < 0x20)
            return fmt::format("character {:#04x}", static_cast<int>(c));
        return fmt::format("'{}'", c);
    }

    void skipSpace() {
        while (is(p_[pos_], kSpace)) ++pos_;
    }

    uint32_t add(Type t) {
        Node& n = doc_.nodes_.emplace_back();
        n.type = t;
        n.offset = static_cast<uint32_t>(pos_);
        return static_cast<uint32_t>(doc_.nodes_.size() - 1);
    }

    // A mark of a key, one of 64: an object whose keys have different marks has no key twice, and only a
    // key whose mark was seen before is compared with the others.
    static uint64_t keyMark(std::string_view key) {
        const size_t h = key.size() * 7 + (key.empty() ? 0 : static_cast<unsigned char>(key.back()));
        return uint64_t{1} << (h & 63);
    }

    [[gnu::always_inline]] bool value(int depth) {
        char c = p_[pos_];
        switch (c) {
            case '{':
                return object(depth);
            case '[':
                return array(depth);
            case '"': {
                uint32_t i = add(Type::String);
                std::string_view text;
                if (!string(text)) return false;
                doc_.nodes_[i].text = text;
                return true;
            }
            case 't':
                return literal("true", Type::Bool, true);
            case 'f':
                return literal("false", Type::Bool, false);
            case 'n':
                return literal("null", Type::Null, false);
            default:
                if (c == '-' || is(c, kDigit)) return number();
                if (pos_ >= s_.size()) return fail("expected a value, found the end of the text");
                return fail(fmt::format("expected a value, found {}", found()));
        }
    }

    bool literal(std::string_view word, Type t, bool b) {
        if (s_.substr(pos_, word.size()) != word)
            return fail(fmt::format("expected a value, found {}", found()));
        uint32_t i = add(t);
        doc_.nodes_[i].boolean = b;
        pos_ += word.size();
        return true;
    }

    [[gnu::always_inline]] bool number() {
        const size_t start = pos_;
        // Digits are gathered as they are checked; a number of at most 18 digits (and, with a fraction or
        // an exponent, a power of ten a double holds exactly) is then exact without parsing it again.
        uint64_t mantissa = 0;
        bool exact = true;
        // Returns how many digits it took.
        auto digits = [&] {
            const size_t from = pos_;
            for (; is(p_[pos_], kDigit); ++pos_) {
                if (mantissa >= 100'000'000'000'000'000u) exact = false;
                mantissa = mantissa * 10 + static_cast<uint64_t>(p_[pos_] - '0');
            }
            return static_cast<int64_t>(pos_ - from);
        };
        const bool negative = p_[pos_] == '-';
        if (negative) ++pos_;
        if (p_[pos_] == '0') {
            ++pos_;
        } else if (!digits()) {
            return fail("expected digits in a number");
        }
        bool fraction = false;
        int64_t fractionDigits = 0;
        if (p_[pos_] == '.') {
            ++pos_;
            fraction = true;
            fractionDigits = digits();
            if (!fractionDigits) return fail("expected digits after the decimal point");
        }
        int64_t exponent = 0;
        if (p_[pos_] == 'e' || p_[pos_] == 'E') {
            ++pos_;
            fraction = true;
            const bool down = p_[pos_] == '-';
            if (p_[pos_] == '+' || p_[pos_] == '-') ++pos_;
            size_t from = pos_;
            for (; is(p_[pos_], kDigit); ++pos_) {
                // Far outside what a double holds: a full parse says which infinity or zero.
                if (exponent >= 100'000)
                    exact = false;
                else
                    exponent = exponent * 10 + (p_[pos_] - '0');
            }
            if (pos_ == from) return fail("expected digits in the exponent");
            if (down) exponent = -exponent;
        }
        const char* b = p_ + start;
        const char* e = p_ + pos_;
        size_t keep = pos_;
        pos_ = start;
        uint32_t i = add(Type::Int);
        pos_ = keep;
        Node& n = doc_.nodes_[i];
        if (!fraction) {
            if (exact) {
                n.integer = negative ? -static_cast<int64_t>(mantissa) : static_cast<int64_t>(mantissa);
                return true;
            }
            auto [p, ec] = std::from_chars(b, e, n.integer);
            if (ec == std::errc() && p == e) return true;
        }
        n.type = Type::Float;
        // A mantissa of at most 53 bits times or over an exact power of ten is one correctly rounded
        // operation: the same double as a full parse gives.
        const int64_t scale = exponent - fractionDigits;
        if (exact && mantissa <= (uint64_t{1} << 53) && scale >= -22 && scale <= 22) {
            double m = static_cast<double>(mantissa);
            m = scale < 0 ? m / kExactPowers[-scale] : m * kExactPowers[scale];
            n.number = negative ? -m : m;
            return true;
        }
        auto [p, ec] = std::from_chars(b, e, n.number);
        if (ec == std::errc::result_out_of_range) {
            // Too large is infinite, too small is zero, as the number's own magnitude says.
            n.number = std::strtod(std::string(b, e).c_str(), nullptr);
        } else if (ec != std::errc() || p != e) {
            pos_ = start;
            return fail("malformed number");
        }
        return true;
    }

    static void utf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool hex4(uint32_t& out) {
        out = 0;
        for (int k = 0; k < 4; ++k, ++pos_) {
            if (pos_ >= s_.size()) return fail("unfinished \\u escape");
            char c = s_[pos_];
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return fail("expected four hexadecimal digits after \\u");
        }
        return true;
    }

    // At the opening quote; leaves pos_ after the closing one. Most strings of a content file are plain:
    // those are viewed in place without leaving this function.
    [[gnu::always_inline]] bool string(std::string_view& out) {
        size_t end = pos_ + 1;
        while (!is(p_[end], kStringStop)) ++end;
        if (p_[end] == '"') {
            out = s_.substr(pos_ + 1, end - pos_ - 1);
            pos_ = end + 1;
            return true;
        }
        return escapedString(out);
    }

    // The same for a string with escapes, letters beyond ASCII (checked as UTF-8 here) or a fault, decoded
    // into a string the document keeps.
    [[gnu::noinline]] bool escapedString(std::string_view& out) {
        size_t open = pos_++;
        size_t start = pos_;
        while (!is(p_[pos_], kStringStop)) ++pos_;
        std::string decoded(s_.substr(start, pos_ - start));
        while (true) {
            if (pos_ >= s_.size()) {
                pos_ = open;
                return fail("unterminated string");
            }
            char c = s_[pos_];
            if (c == '"') break;
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("control character in a string; write it as an escape");
            if (is(c, kHigh)) {
                const size_t n = utf8Length(p_ + pos_);
                if (!n) return fail("invalid UTF-8 in a string");
                decoded.append(p_ + pos_, n);
                pos_ += n;
                continue;
            }
            if (c != '\\') {
                decoded += c;
                ++pos_;
                continue;
            }
            if (++pos_ >= s_.size()) continue;
            char e = s_[pos_++];
            switch (e) {
                case '"':
                    decoded += '"';
                    break;
                case '\\':
                    decoded += '\\';
                    break;
                case '/':
                    decoded += '/';
                    break;
                case 'b':
                    decoded += '\b';
                    break;
                case 'f':
                    decoded += '\f';
                    break;
                case 'n':
                    decoded += '\n';
                    break;
                case 'r':
                    decoded += '\r';
                    break;
                case 't':
                    decoded += '\t';
                    break;
                case 'u': {
                    uint32_t cp;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        uint32_t low;
                        if (s_.substr(pos_, 2) != "\\u")
                            return fail("a high surrogate must be followed by \\u and a low one");
                        pos_ += 2;
                        if (!hex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return fail("invalid low surrogate");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return fail("a low surrogate without a high one");
                    }
                    utf8(decoded, cp);
                    break;
                }
                default:
                    --pos_;
                    return fail(fmt::format("invalid escape \\{}", e));
            }
        }
        ++pos_;
        out = doc_.decoded_.emplace_back(std::move(decoded));
        return true;
    }

    // The first child needs no link: it is the node after its parent.
    void link(uint32_t parent, uint32_t& last, uint32_t child) {
        if (last) doc_.nodes_[last].next = child;
        last = child;
        ++doc_.nodes_[parent].count;
    }

    bool tooDeep() {
        tooDeep_ = true;
        return fail("nested too deeply");
    }

    // Where the value nested too deeply stands, from what was read up to it: every list and object on the
    // way is open, its member being read the last node of its own, after the subtrees of the ones before.
    void wayToTooDeep(SyntaxError& error) {
        const auto& nodes = doc_.nodes_;
        const auto subtreeEnd = [&](uint32_t i) {
            while (nodes[i].count > 0) {
                uint32_t c = i + 1;
                for (uint32_t k = 1; k < nodes[i].count; ++k) c = nodes[c].next;
                i = c;
            }
            return i + 1;
        };
        uint32_t at = 0;
        while (true) {
            const Node& open = nodes[at];
            uint32_t child = at + 1;
            if (open.count > 0) {
                uint32_t lastDone = at + 1;
                for (uint32_t k = 1; k < open.count; ++k) lastDone = nodes[lastDone].next;
                child = subtreeEnd(lastDone);
            }
            error.pointer += '/';
            const bool inside = child < nodes.size();
            if (open.type == Type::Object)
                appendPointerToken(error.pointer, inside ? nodes[child].key : failedKey_);
            else
                error.pointer += std::to_string(open.count);
            if (!inside) {
                error.container = open.type;
                return;
            }
            at = child;
        }
    }

    bool array(int depth) {
        if (depth >= limit_) return tooDeep();
        uint32_t self = add(Type::Array), last = 0;
        ++pos_;
        skipSpace();
        if (p_[pos_] == ']') {
            ++pos_;
            return true;
        }
        while (true) {
            uint32_t child = static_cast<uint32_t>(doc_.nodes_.size());
            if (!value(depth + 1)) return false;
            link(self, last, child);
            skipSpace();
            if (p_[pos_] == ',') {
                ++pos_;
                skipSpace();
                if (p_[pos_] == ']') return fail("trailing comma before ']'");
                continue;
            }
            if (p_[pos_] == ']') {
                ++pos_;
                return true;
            }
            return fail(fmt::format("expected ',' or ']' in a list, found {}", found()));
        }
    }

    bool object(int depth) {
        if (depth >= limit_) return tooDeep();
        uint32_t self = add(Type::Object), last = 0;
        uint64_t marks = 0;
        ++pos_;
        skipSpace();
        if (p_[pos_] == '}') {
            ++pos_;
            return true;
        }
        while (true) {
            if (p_[pos_] != '"') {
                if (p_[pos_] == '}' && last) return fail("trailing comma before '}'");
                return fail(fmt::format("expected a key in double quotes, found {}", found()));
            }
            size_t keyAt = pos_;
            std::string_view key;
            if (!string(key)) return false;
            const uint64_t mark = keyMark(key);
            if (marks & mark)
                for (uint32_t i = last ? self + 1 : 0; i; i = doc_.nodes_[i].next)
                    if (doc_.nodes_[i].key == key) {
                        pos_ = keyAt;
                        return fail(fmt::format("duplicate key \"{}\" in one object", key));
                    }
            marks |= mark;
            skipSpace();
            if (p_[pos_] != ':') return fail(fmt::format("expected ':' after a key, found {}", found()));
            ++pos_;
            skipSpace();
            uint32_t child = static_cast<uint32_t>(doc_.nodes_.size());
            if (!value(depth + 1)) {
                // The way to a value nested too deeply goes through this member: its key is kept.
                if (child < doc_.nodes_.size())
                    doc_.nodes_[child].key = key;
                else
                    failedKey_ = key;
                return false;
            }
            doc_.nodes_[child].key = key;
            link(self, last, child);
            skipSpace();
            if (p_[pos_] == ',') {
                ++pos_;
                skipSpace();
                continue;
            }
            if (p_[pos_] == '}') {
                ++pos_;
                return true;
            }
            return fail(fmt::format("expected ',' or '}}' in an object, found {}", found()));
        }
    }

    Document& doc_;
    std::string_view s_;
    const char* p_;
    size_t pos_ = 0;
    size_t errorAt_ = 0;
    std::string message_;
    const int limit_;
    bool tooDeep_ = false;
    std::string_view failedKey_;  // the key of the member too deep, when it is one
};

bool Document::parse(std::string text, SyntaxError& error, int maxDepth) {
    text_ = std::move(text);
    if (text_.size() > UINT32_MAX) {
        error = SyntaxError{1, 1, "file too large"};
        return false;
    }
    return Reader(*this, maxDepth).run(error);
}

std::string syntaxMessage(const SyntaxError& e) {
    return fmt::format("invalid JSON at line {}, column {}: {}", e.line, e.column, e.message);
}

void textPosition(std::string_view text, size_t offset, size_t& line, size_t& column) {
    line = 1;
    column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

void appendPointerToken(std::string& out, std::string_view key) {
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
}

size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

}  // namespace engine::json
