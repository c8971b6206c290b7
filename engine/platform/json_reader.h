#pragma once
// A read-only JSON document for content files, built for loading speed: one flat node array, strings
// viewed in place in the source text, and the source offset of every value kept for error messages.
// (A general-purpose DOM spends most of a large scene's load time allocating and freeing its nodes.)
//
// Strict JSON: no comments, no trailing commas, no duplicate keys within an object, strings in valid UTF-8.
// Numbers too large to be finite read as infinities; whoever uses the value decides that it is an error,
// and where.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine::json {

enum class Type : uint8_t { Null, Bool, Int, Float, String, Array, Object };

// Nodes are laid out in document order: the first child of an array or object is the node right after
// it, and `next` skips over a whole subtree to the following sibling.
struct Node {
    Node() : number(0) {}

    Type type = Type::Null;
    bool boolean = false;
    uint32_t next = 0;     // next sibling; 0: none
    uint32_t count = 0;    // children (Array, Object)
    uint32_t offset = 0;   // in the source text
    std::string_view key;  // member name, for members of an object
    union {
        double number;          // Float
        int64_t integer;        // Int
        std::string_view text;  // String
    };
};

class Document;

// A view of one value; valid while its document lives.
class Value {
public:
    Value() = default;
    Value(const Document* doc, uint32_t index) : doc_(doc), index_(index) {}

    explicit operator bool() const { return doc_ != nullptr; }
    inline const Node& node() const;
    Type type() const { return node().type; }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isNumber() const { return type() == Type::Int || type() == Type::Float; }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isObject() const { return type() == Type::Object; }
    bool asBool() const { return node().boolean; }
    // Int and Float both.
    double asNumber() const {
        const Node& n = node();
        return n.type == Type::Int ? static_cast<double>(n.integer) : n.type == Type::Float ? n.number : 0;
    }
    int64_t asInteger() const { return type() == Type::Int ? node().integer : 0; }
    std::string_view asString() const { return type() == Type::String ? node().text : std::string_view(); }
    std::string_view key() const { return node().key; }
    size_t size() const { return node().count; }
    uint32_t offset() const { return node().offset; }
    // Its place among the document's nodes (Document::pointer).
    uint32_t index() const { return index_; }

    // The member with that key, or an empty Value.
    inline Value find(std::string_view key) const;

    class Iterator {
    public:
        Iterator(const Document* d, uint32_t i) : doc_(d), i_(i) {}
        Value operator*() const { return Value(doc_, i_); }
        inline Iterator& operator++();
        bool operator!=(const Iterator& o) const { return i_ != o.i_; }

    private:
        const Document* doc_;
        uint32_t i_;
    };
    // Elements of an array or members of an object, in file order.
    Iterator begin() const { return Iterator(doc_, size() ? index_ + 1 : 0); }
    Iterator end() const { return Iterator(doc_, 0); }

    // The value as a library JSON value, for readers that walk one; meant for small documents.
    nlohmann::json toLibrary() const;

private:
    const Document* doc_ = nullptr;
    uint32_t index_ = 0;
};

struct SyntaxError {
    size_t line = 0, column = 0;
    std::string message;
    // For a value nested deeper than the document may go: the JSON pointer of that value, and the kind
    // of the list or object it stands in (a reader whose files have a fixed shape can name the place).
    std::string pointer;
    Type container = Type::Null;
};

// Not movable: values and strings point into it.
class Document {
public:
    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Lists and objects nest at most this deep (the root is at depth 0).
    static constexpr int kMaxDepth = 256;

    // Parses `text`, which the document keeps. False with `error` filled on a syntax error. A list or
    // object at `maxDepth` (at most kMaxDepth) is an error too.
    bool parse(std::string text, SyntaxError& error, int maxDepth = kMaxDepth);
    Value root() const { return Value(this, 0); }
    const Node& node(uint32_t i) const { return nodes_[i]; }
    // The JSON pointer of a node ("" for the root), found by walking down to it: for the error about a
    // value whose place was not kept.
    std::string pointer(uint32_t index) const;
    // 1-based line and column of a source offset.
    void position(size_t offset, size_t& line, size_t& column) const;
    std::string_view source() const { return text_; }

private:
    friend class Reader;
    std::string text_;
    std::vector<Node> nodes_;
    std::deque<std::string> decoded_;  // strings with escapes, after decoding
};

inline const Node& Value::node() const {
    return doc_->node(index_);
}

inline Value::Iterator& Value::Iterator::operator++() {
    i_ = doc_->node(i_).next;
    return *this;
}

inline Value Value::find(std::string_view key) const {
    for (Value member : *this)
        if (member.key() == key) return member;
    return {};
}

// ---- what every content reader says about a bad file ----

// "invalid JSON at line L, column C: what": how every reader names a syntax error, after its file.
std::string syntaxMessage(const SyntaxError& e);
// 1-based line and column of an offset into `text`.
void textPosition(std::string_view text, size_t offset, size_t& line, size_t& column);
// A key as one token of a JSON pointer ("/" as "~1", "~" as "~0"), appended to `out`.
void appendPointerToken(std::string& out, std::string_view key);
// Edits (insert, delete, replace; letters compared without case) from one word to the other.
size_t editDistance(std::string_view a, std::string_view b);
// " (did you mean "x"?)" when one of `candidates` is close enough to `word` to be a likely typo, else "".
template <class Range>
std::string suggestion(std::string_view word, const Range& candidates) {
    std::string_view best;
    size_t bestDistance = std::max<size_t>(2, word.size() / 3) + 1;
    for (const auto& c : candidates) {
        const size_t d = editDistance(word, c);
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best.empty() ? std::string() : " (did you mean \"" + std::string(best) + "\"?)";
}

}  // namespace engine::json
