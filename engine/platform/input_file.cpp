/*
 * Loads a whole file into a string under a size limit, with helpers that word sizes and split text
 * into lines. The file is opened first and judged through its descriptor, then the limit is
 * applied twice: to the reported size and to the bytes as they arrive.
 */
#include "engine/platform/input_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

std::string sizeText(size_t bytes) {
    // Only exact multiples take the larger unit, so no rounding occurs: 1572864 bytes is not a
    // whole number of MiB and reads "1536 KiB".
    if (bytes >= kMiB && bytes % kMiB == 0) return fmt::format("{} MiB", bytes / kMiB);
    if (bytes >= 1024 && bytes % 1024 == 0) return fmt::format("{} KiB", bytes / 1024);
    return fmt::format("{} bytes", bytes);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    // "a\n\nb" gives "a", "" and "b"; "a\n" gives just "a", and an empty text gives no lines.
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        lines.emplace_back(text, from, end - from);
        from = end + 1;
    }
    return lines;
}

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

}  // namespace

bool readInputFile(const std::string& path, size_t limit, std::string& out, std::string& why) {
    out.clear();
    // Non-blocking: opening a FIFO must not wait for a writer before the check below refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Asking the descriptor, not the path, means the checks apply to the very file read below,
    // even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = fmt::format("it is not a regular file ({})", kindOf(st.st_mode));
        ::close(fd);
        return false;
    }
    if (static_cast<uintmax_t>(st.st_size) > limit) {
        why = fmt::format("it holds {} bytes, more than the {} such a file may hold", st.st_size,
                          sizeText(limit));
        ::close(fd);
        return false;
    }
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any data came; try again.
            if (errno == EINTR) continue;
            why = fmt::format("read error ({})", std::strerror(errno));
            ::close(fd);
            out.clear();
            return false;
        }
        // Checked before appending, so `out` never exceeds the limit: with a limit of 100 and 90
        // held, 10 more pass and 11 are refused.
        if (out.size() + static_cast<size_t>(n) > limit) {
            why = fmt::format("it grew past the {} such a file may hold while it was read", sizeText(limit));
            ::close(fd);
            out.clear();
            return false;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace engine
