/*
 * Decides whether a number or a text meets what a scenario line asks for. parse turns one word
 * into an operator with one or two limits, holds tests a value against them, and text writes them
 * back as a word. Bad input comes back as nullopt, not as an exception, so the caller words the
 * error.
 */
#include "harness/scenario/matching.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/value.h"

namespace patrol {

namespace {

// The extra 1e-9 absorbs rounding: a difference meant to be exactly 0.001 can come out a hair
// larger in a double and still has to count as equal.
constexpr double kTolerance = 0.001 + 1e-9;

// std::stod stops at the first character it cannot use, hence the comparison with the length: "3x"
// uses 1 of 2 characters and is refused. "inf" parses but is not finite, and "1e999" throws and
// ends as nullopt.
std::optional<double> plainNumber(std::string_view w) {
    if (w.empty() || w.front() == ' ') return std::nullopt;
    try {
        std::string s(w);
        size_t used = 0;
        double d = std::stod(s, &used);
        if (used != s.size() || !std::isfinite(d)) return std::nullopt;
        return d;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string show(double d) {
    return engine::toString(engine::Value{engine::ValueKind::Float, d});
}

}  // namespace

// Looks at the shape only: ">x" counts as a bound here though parse refuses it.
bool NumberMatch::isBound(std::string_view word) {
    return word.starts_with('<') || word.starts_with('>') || word.find("..") != std::string_view::npos;
}

std::optional<NumberMatch> NumberMatch::parse(std::string_view word) {
    NumberMatch m;
    // Ranges go first, so ">1..5" fails on its lower end ">1". Equal ends such as 2..2 pass.
    if (size_t dots = word.find(".."); dots != std::string_view::npos) {
        auto a = plainNumber(word.substr(0, dots)), b = plainNumber(word.substr(dots + 2));
        if (!a || !b || *a > *b) return std::nullopt;
        m.op_ = Op::Between;
        m.a_ = *a;
        m.b_ = *b;
        return m;
    }
    struct Prefix {
        std::string_view text;
        Op op;
    };
    // The two-character prefixes first: ">=" before ">".
    for (Prefix p : {Prefix{">=", Op::AtLeast}, Prefix{"<=", Op::AtMost}, Prefix{">", Op::Above},
                     Prefix{"<", Op::Below}})
        if (word.starts_with(p.text)) {
            auto v = plainNumber(word.substr(p.text.size()));
            if (!v) return std::nullopt;
            m.op_ = p.op;
            m.a_ = *v;
            return m;
        }
    auto v = plainNumber(word);
    if (!v) return std::nullopt;
    m.a_ = *v;
    return m;
}

// With a_ = 3, the value 3.0005 satisfies Near, AtLeast and AtMost but neither Above nor Below.
bool NumberMatch::holds(double v) const {
    switch (op_) {
        case Op::Near:
            return std::abs(v - a_) <= kTolerance;
        case Op::Above:
            return v > a_ + kTolerance;
        case Op::Below:
            return v < a_ - kTolerance;
        case Op::AtLeast:
            return v >= a_ - kTolerance;
        case Op::AtMost:
            return v <= a_ + kTolerance;
        case Op::Between:
            return v >= a_ - kTolerance && v <= b_ + kTolerance;
    }
    return false;
}

std::string NumberMatch::text() const {
    switch (op_) {
        case Op::Near:
            return show(a_);
        case Op::Above:
            return ">" + show(a_);
        case Op::Below:
            return "<" + show(a_);
        case Op::AtLeast:
            return ">=" + show(a_);
        case Op::AtMost:
            return "<=" + show(a_);
        case Op::Between:
            return show(a_) + ".." + show(b_);
    }
    return "?";
}

bool globMatches(std::string_view pattern, std::string_view text) {
    // Greedy, backtracking to the last star.
    size_t p = 0, l = 0, star = std::string_view::npos, mark = 0;
    while (l < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = l;
        } else if (p < pattern.size() && pattern[p] == text[l]) {
            ++p;
            ++l;
        } else if (star != std::string_view::npos) {
            // A mismatch lets the last star swallow one more character and retries behind it.
            // "a*bc" on "abxbc" first tries the star as empty, fails at x, and succeeds once the
            // star covers "bx".
            p = star + 1;
            l = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace patrol
