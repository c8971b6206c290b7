#pragma once
// Reading a file the program was given (content, settings, a scenario, a recording, a table) whole and
// safely: only a regular file is read (a FIFO, a device or a folder is refused before a byte is read,
// so nothing hangs waiting on a writer and nothing endless fills the memory), and at most `limit` bytes
// (a file that grows past it while being read is refused too). A symbolic link is followed: it is what
// it points at that must be a regular file.
//
//   std::string text, why;
//   if (!engine::readInputFile(path, engine::kContentFileLimit, text, why))
//       error = path + ": " + why;   // "it is not a regular file (a FIFO)", "it holds more than 64 MiB"
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

inline constexpr size_t kMiB = size_t{1} << 20;
// What each kind of input may hold: far more than a real one, far less than the memory.
inline constexpr size_t kContentFileLimit = 64 * kMiB;  // scenes, prefabs, meshes, clip recipes
inline constexpr size_t kSettingsFileLimit = 1 * kMiB;  // settings.json
inline constexpr size_t kScriptFileLimit = 16 * kMiB;   // scenarios, the README's tables
inline constexpr size_t kRecordingLimit = 512 * kMiB;   // recordings: hours of frames

// The whole file into `out`; false with `why` saying what is wrong (without the path: the caller names
// the file as its messages do).
bool readInputFile(const std::string& path, size_t limit, std::string& out, std::string& why);

// The lines of a text as std::getline gives them: split at '\n', the last one kept when the text does
// not end with a newline.
std::vector<std::string> linesOf(const std::string& text);

// "64 MiB", "512 KiB", "100 bytes": a limit as a person reads it.
std::string sizeText(size_t bytes);

}  // namespace engine
