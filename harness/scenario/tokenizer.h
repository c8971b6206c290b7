#pragma once
// Splits one line of a scenario file into words.
//
// Words are separated by blanks (spaces and tabs). A word in double quotes keeps its blanks and any `#`;
// inside quotes `\"` is a quote and `\\` a backslash. Outside quotes `#` starts a comment that runs to
// the end of the line. A quoted word may be empty (`""`).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace patrol {

struct Word {
    std::string text;
    bool quoted = false;
};

// The words of the line, or nullopt with `error` filled (an unterminated quote, a quote glued to a word).
std::optional<std::vector<Word>> tokenize(std::string_view line, std::string& error);

// Writes a word back so that tokenize reads it the same: quoted when it holds blanks, `#`, quotes or is
// empty.
std::string quoteWord(std::string_view word);

}  // namespace patrol
