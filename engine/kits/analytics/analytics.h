#pragma once
// Stand-in for the analytics service: named custom events with a dictionary of parameters.
//
// customEvent queues an event; flush delivers the queue, in order, to the in-memory record (what
// `expect event` reads), to an append-only JSON-lines file (one event a line, written and flushed per
// event) when a file is set, and to an optional observer. Sending never fails for the caller.
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class World;

struct AnalyticsEvent {
    std::string name;
    std::map<std::string, std::string> parameters;
};

class Analytics {
public:
    Analytics() = default;
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;
    ~Analytics();

    // The service's own setting: whether it initialises itself when the app starts.
    bool initializeOnStartup = true;

    void customEvent(std::string name, std::map<std::string, std::string> parameters);
    void flush();

    // Appends delivered events to this file (created when absent); false if it cannot be opened. A file
    // whose last line is torn (no line end) gets one first.
    bool setFile(const std::string& path);
    void setObserver(std::function<void(const AnalyticsEvent&)> f) { observer_ = std::move(f); }
    // Told once, with the reason, when the file stops taking events (a full disk, a write error); the file
    // is then let go and events are kept in memory only.
    void setFailureHandler(std::function<void(const std::string&)> f) { onFailure_ = std::move(f); }

    const std::vector<AnalyticsEvent>& delivered() const { return delivered_; }
    void clearDelivered() { delivered_.clear(); }
    size_t queued() const { return queue_.size(); }

private:
    std::vector<AnalyticsEvent> queue_;
    std::vector<AnalyticsEvent> delivered_;
    std::FILE* file_ = nullptr;
    std::function<void(const AnalyticsEvent&)> observer_;
    std::function<void(const std::string&)> onFailure_;
};

// The run's analytics service: made on first use and gone with the run, like the ads network. A host
// that keeps one record across runs (the scenario runner, the demo) lends it to each run before the run
// starts; the run then reports to that one.
Analytics& analytics(World& world);
void lendAnalytics(World& world, Analytics& service);

}  // namespace engine
