#pragma once
// The development log: plain lines at three levels, sent to every attached sink. Lines are never
// shown to the player. The in-memory record is what `expect log` reads.
//
// A fault is an error line that the engine wrote when it caught an exception at a callback boundary
// (ObjectStore::reportFault): level Error with `fault` set. Sinks print it as any error line; the scenario
// runner and the demo tell faults apart from the other error lines (a scene that cannot be loaded, a
// broken settings file) by the mark.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };
std::string_view levelName(LogLevel l);

struct LogLine {
    LogLevel level;
    std::string text;
    bool fault = false;  // an error caught at a callback boundary
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(const LogLine& line) = 0;
};

// Keeps every line until cleared.
class MemorySink final : public LogSink {
public:
    void write(const LogLine& line) override { lines_.push_back(line); }
    const std::vector<LogLine>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
};

// Writes "level: text" lines to a stream (standard error for --log) or to a file it opens for appending.
class StreamSink final : public LogSink {
public:
    explicit StreamSink(std::FILE* stream) : stream_(stream) {}
    static std::unique_ptr<StreamSink> openFile(const std::string& path);  // null if it cannot be opened
    ~StreamSink() override;
    void write(const LogLine& line) override;
    // A file of its own: closes it and says whether every line reached it (flush and close included);
    // `why` then says what went wrong first. Nothing more is written after.
    bool finish(std::string& why);

private:
    std::FILE* stream_;
    bool owned_ = false;
    std::string failed_;  // the first write that failed, empty while all went well
};

// Calls a function per line (the scenario runner's --trace).
class CallbackSink final : public LogSink {
public:
    explicit CallbackSink(std::function<void(const LogLine&)> f) : f_(std::move(f)) {}
    void write(const LogLine& line) override { f_(line); }

private:
    std::function<void(const LogLine&)> f_;
};

class DevLog {
public:
    void info(std::string text) { write(LogLevel::Info, std::move(text)); }
    void warning(std::string text) { write(LogLevel::Warning, std::move(text)); }
    void error(std::string text) { write(LogLevel::Error, std::move(text)); }
    // An error line marked as a fault caught at a callback boundary.
    void fault(std::string text);
    void write(LogLevel level, std::string text);

    void addSink(LogSink* sink) { sinks_.push_back(sink); }  // not owned; must outlive the log

private:
    std::vector<LogSink*> sinks_;
};

}  // namespace engine
