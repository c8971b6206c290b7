/*
 * Formats log lines and hands them to the attached sinks in the order they were added; a stream
 * sink remembers the first error it met and reports it from finish().
 */
#include "engine/platform/dev_log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

std::string_view levelName(LogLevel l) {
    switch (l) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

std::unique_ptr<StreamSink> StreamSink::openFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return nullptr;
    auto sink = std::make_unique<StreamSink>(f);
    // Only a stream opened here is closed; one given to the constructor stays with the caller.
    sink->owned_ = true;
    return sink;
}

StreamSink::~StreamSink() {
    if (owned_ && stream_) std::fclose(stream_);
}

void StreamSink::write(const LogLine& line) {
    if (!stream_) return;
    // Each line is flushed at once, so it has left the program's buffer if a crash follows.
    const bool ok = std::fprintf(stream_, "%.*s: %s\n", static_cast<int>(levelName(line.level).size()),
                                 levelName(line.level).data(), line.text.c_str()) >= 0 &&
                    std::fflush(stream_) == 0;
    if (!ok && failed_.empty()) failed_ = std::strerror(errno);
}

bool StreamSink::finish(std::string& why) {
    if (owned_ && stream_) {
        if (std::fclose(stream_) != 0 && failed_.empty()) failed_ = std::strerror(errno);
        // Makes later writes return early and keeps the destructor from closing the file twice.
        stream_ = nullptr;
    }
    why = failed_;
    return failed_.empty();
}

void DevLog::write(LogLevel level, std::string text) {
    LogLine line{level, std::move(text)};
    for (LogSink* s : sinks_) s->write(line);
}

void DevLog::fault(std::string text) {
    LogLine line{LogLevel::Error, std::move(text), true};
    for (LogSink* s : sinks_) s->write(line);
}

}  // namespace engine
