/*
 * Reads the line once, left to right, with a single index, and stops at the first fault, so a
 * caller gets either every word or an error naming a column counted from 1. quoteWord goes the
 * other way; both rely on blank(), so a character that would split a word also makes quoteWord add
 * quotes.
 */
#include "harness/scenario/tokenizer.h"

#include <fmt/format.h>

namespace patrol {

namespace {
bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
}  // namespace

std::optional<std::vector<Word>> tokenize(std::string_view line, std::string& error) {
    std::vector<Word> words;
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        while (i < n && blank(line[i])) ++i;
        // A line that is empty or only a comment ends here with an empty list, which is success
        // and not nullopt.
        if (i >= n || line[i] == '#') break;
        Word w;
        if (line[i] == '"') {
            const size_t open = i++;
            w.quoted = true;
            bool closed = false;
            while (i < n) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // Taking the escaped character here keeps \" from closing the word. A backslash
                // before any other character stays as written.
                if (c == '\\' && i < n && (line[i] == '"' || line[i] == '\\')) c = line[i++];
                w.text += c;
            }
            if (!closed) {
                error = fmt::format("column {}: the quote opened here is never closed", open + 1);
                return std::nullopt;
            }
            // "a"b is refused, while "a"#note is a word followed by a comment.
            if (i < n && !blank(line[i]) && line[i] != '#') {
                error = fmt::format("column {}: put a blank after the closing quote", i + 1);
                return std::nullopt;
            }
        } else {
            while (i < n && !blank(line[i]) && line[i] != '#') {
                if (line[i] == '"') {
                    error = fmt::format("column {}: a quote inside a word; quote the whole word", i + 1);
                    return std::nullopt;
                }
                w.text += line[i++];
            }
        }
        words.push_back(std::move(w));
    }
    return words;
}

std::string quoteWord(std::string_view word) {
    bool plain = !word.empty();
    for (char c : word)
        if (blank(c) || c == '#' || c == '"' || c == '\\') plain = false;
    if (plain) return std::string(word);
    std::string out = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace patrol
