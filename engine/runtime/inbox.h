#pragma once
// Inbox: events raised on other threads (an SDK's callbacks), handed to the main thread.
//
// A callback that arrives on another thread must not touch scene objects, the log or the stored settings.
// It posts an event instead; the owner drains its inbox on the main thread at one defined point of the
// frame — in its every-frame callback (step 3 of the frame, see behaviour.h) or in an engine component's
// tick (step 5) — and acts there:
//
//     Inbox<MobAdsNetwork> inbox;                                   // owned with the service
//     auto from = inbox.sender();                                   // one sender per ad
//     ad->onAdLoaded.add([from] { from.post([](MobAdsNetwork& m) { m.HandleAdLoaded(); }); });
//     ...
//     void MobAdsNetwork::update() { inbox.drain(*this); }          // main thread, once per frame
//     inbox.retire(from);                                           // the ad was replaced
//
// Senders. Events are posted through a Sender: a small copyable value that any thread may keep and post
// through. A sender that is retired (its ad was replaced, its request is no longer wanted) is stale:
// the events it posted that still wait are dropped, and what it posts later is dropped too. A sender
// outliving its inbox posts into nothing.
//
// Order. drain() runs, in the order they were posted (across senders and threads), the events that
// were waiting when it was called. Events posted meanwhile — by another thread, or by an event that
// runs — wait for the next drain, so a drain always ends.
//
// Threads. post() may be called from any thread; sender(), retire() and drain() from the main thread.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

template <class Owner>
class Inbox {
public:
    using Event = std::function<void(Owner&)>;

private:
    struct SenderState {
        bool retired = false;  // guarded by the inbox's lock
    };
    struct Entry {
        std::shared_ptr<SenderState> from;
        Event event;
    };
    struct State {
        std::mutex m;
        std::deque<Entry> waiting;
    };

public:
    class Sender {
    public:
        Sender() = default;  // posts nothing
        // Any thread. Dropped when the sender is retired or its inbox is gone.
        void post(Event event) const {
            auto state = state_.lock();
            if (!state || !event) return;
            std::lock_guard lock(state->m);
            if (from_->retired) return;
            state->waiting.push_back(Entry{from_, std::move(event)});
        }

    private:
        friend class Inbox;
        Sender(std::weak_ptr<State> state, std::shared_ptr<SenderState> from)
            : state_(std::move(state)), from_(std::move(from)) {}
        std::weak_ptr<State> state_;
        std::shared_ptr<SenderState> from_;
    };

    Inbox() = default;
    Inbox(const Inbox&) = delete;
    Inbox& operator=(const Inbox&) = delete;

    // A new sender of this inbox.
    Sender sender() { return Sender(state_, std::make_shared<SenderState>()); }

    // Makes `from` stale: its waiting events are dropped now, its later posts are dropped.
    void retire(const Sender& from) {
        if (!from.from_) return;
        std::lock_guard lock(state_->m);
        from.from_->retired = true;
        std::erase_if(state_->waiting, [&](const Entry& e) { return e.from == from.from_; });
    }

    // Runs the waiting events on `owner` (see Order above); returns how many ran.
    size_t drain(Owner& owner) {
        return drain(owner, [](auto&& run) { run(); });
    }
    // The same, each event run through `guard`, which gets a callable of no arguments: run it inside an
    // error boundary, for one, so that an event that fails does not keep the ones after it from running.
    // An event that throws without a guard ends the drain; the events after it stay waiting.
    template <class Guard>
    size_t drain(Owner& owner, Guard&& guard) {
        std::deque<Entry> batch;
        {
            std::lock_guard lock(state_->m);
            batch.swap(state_->waiting);
        }
        size_t ran = 0;
        while (!batch.empty()) {
            Entry entry = std::move(batch.front());
            batch.pop_front();
            // An event that ran may have retired a sender whose events are still in this batch.
            if (stale(entry)) continue;
            try {
                guard([&] { entry.event(owner); });
            } catch (...) {
                putBack(batch);
                throw;
            }
            ++ran;
        }
        return ran;
    }

    size_t pending() const {
        std::lock_guard lock(state_->m);
        return state_->waiting.size();
    }

private:
    bool stale(const Entry& e) {
        std::lock_guard lock(state_->m);
        return e.from->retired;
    }
    void putBack(std::deque<Entry>& rest) {
        std::lock_guard lock(state_->m);
        for (auto it = rest.rbegin(); it != rest.rend(); ++it) state_->waiting.push_front(std::move(*it));
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace engine
