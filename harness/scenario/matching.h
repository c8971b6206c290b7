#pragma once
// What expectations compare with: numbers, bounds and ranges, and text patterns with `*`.
#include <optional>
#include <string>
#include <string_view>

namespace patrol {

// A number as an expectation writes it: `V` (equal within 0.001), `>V`, `<V`, `>=V`, `<=V` or `A..B`
// (inclusive). The tolerance makes every value exactly one of below, equal to or above V: `>V` holds
// above V + 0.001, `>=V` from V - 0.001 on, `A..B` from A - 0.001 to B + 0.001.
class NumberMatch {
public:
    enum class Op { Near, Above, Below, AtLeast, AtMost, Between };

    // Nullopt when the word is none of the forms, or a range runs backwards (`5..1`).
    static std::optional<NumberMatch> parse(std::string_view word);
    // True for the forms that are more than a plain number (what a bound or range looks like).
    static bool isBound(std::string_view word);

    bool holds(double value) const;
    Op op() const { return op_; }
    double value() const { return a_; }  // the number, the bound, or a range's lower end
    // As written by an expectation ("3", ">0", "1..2"), numbers shown as `expect` shows them.
    std::string text() const;

private:
    Op op_ = Op::Near;
    double a_ = 0.0, b_ = 0.0;
};

// `*` in `pattern` matches any run of characters (none included); everything else matches itself.
bool globMatches(std::string_view pattern, std::string_view text);

}  // namespace patrol
