// The main-thread inbox: events posted from any thread run on the owner in posting order when it drains;
// a retired sender's events are dropped; a drain always ends.
#include "engine/runtime/inbox.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using engine::Inbox;

namespace {

struct Owner {
    std::vector<std::pair<int, int>> seen;  // (sender, sequence)
    std::vector<std::thread::id> threads;
};
using Box = Inbox<Owner>;

Box::Event mark(int sender, int seq) {
    return [sender, seq](Owner& o) {
        o.seen.emplace_back(sender, seq);
        o.threads.push_back(std::this_thread::get_id());
    };
}

TEST(Inbox, PostedFromManyThreadsRunOnTheDrainingThreadInPostingOrder) {
    Box inbox;
    Owner owner;
    constexpr int threads = 4, each = 2000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([from = inbox.sender(), t] {
            for (int n = 0; n < each; ++n) from.post(mark(t, n));
        });
    // Drains while they post: nothing is lost or run twice, and each thread's events keep their order.
    size_t ran = 0;
    while (ran < threads * each) {
        ran += inbox.drain(owner);
        std::this_thread::yield();
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(inbox.drain(owner), 0u);
    ASSERT_EQ(owner.seen.size(), size_t(threads * each));
    std::vector<int> next(threads, 0);
    for (auto [sender, seq] : owner.seen) EXPECT_EQ(seq, next[sender]++);
    for (auto id : owner.threads) ASSERT_EQ(id, std::this_thread::get_id());
}

TEST(Inbox, WhatAnEventPostsWaitsForTheNextDrain) {
    Box inbox;
    Owner owner;
    auto from = inbox.sender();
    // An event that posts again each time: one drain runs one of them and ends.
    std::function<void(Owner&)> again = [&](Owner& o) {
        o.seen.emplace_back(0, static_cast<int>(o.seen.size()));
        from.post(again);
    };
    from.post(again);
    EXPECT_EQ(inbox.drain(owner), 1u);
    EXPECT_EQ(inbox.pending(), 1u);
    EXPECT_EQ(inbox.drain(owner), 1u);
    EXPECT_EQ(owner.seen.size(), 2u);
}

TEST(Inbox, ARetiredSendersEventsAreDropped) {
    Box inbox;
    Owner owner;
    auto oldAd = inbox.sender(), newAd = inbox.sender(), other = inbox.sender();
    oldAd.post(mark(1, 0));
    newAd.post(mark(2, 0));
    oldAd.post(mark(1, 1));
    inbox.retire(oldAd);
    EXPECT_EQ(inbox.pending(), 1u) << "waiting events of the retired sender are gone";
    oldAd.post(mark(1, 2));
    EXPECT_EQ(inbox.pending(), 1u) << "and so are its later ones";

    // An event that retires a sender drops that sender's events later in the same drain.
    other.post([&](Owner&) { inbox.retire(newAd); });
    newAd.post(mark(2, 1));
    other.post(mark(3, 0));
    EXPECT_EQ(inbox.drain(owner), 3u);
    EXPECT_EQ(owner.seen, (std::vector<std::pair<int, int>>{{2, 0}, {3, 0}}));

    Box::Sender none;  // a default sender posts nothing
    none.post(mark(4, 0));
    inbox.retire(none);
    EXPECT_EQ(inbox.pending(), 0u);
}

TEST(Inbox, ASenderOutlivingItsInboxPostsIntoNothing) {
    auto inbox = std::make_unique<Box>();
    auto from = inbox->sender();
    from.post(mark(1, 0));
    inbox.reset();
    std::thread([from] { from.post(mark(1, 1)); }).join();  // no crash, nothing kept
}

TEST(Inbox, AFailingEventDoesNotLoseTheOthers) {
    Box inbox;
    Owner owner;
    auto from = inbox.sender();
    auto fail = [](Owner&) { throw std::runtime_error("broken"); };

    // With a guard every event runs; the guard sees the failure.
    from.post(mark(1, 0));
    from.post(fail);
    from.post(mark(1, 1));
    int failures = 0;
    EXPECT_EQ(inbox.drain(owner,
                          [&](auto&& run) {
                              try {
                                  run();
                              } catch (const std::exception&) {
                                  ++failures;
                              }
                          }),
              3u);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(owner.seen.size(), 2u);

    // Without one the failure ends the drain, and the events after it wait, ahead of newer ones.
    from.post(fail);
    from.post(mark(2, 0));
    EXPECT_THROW(inbox.drain(owner), std::runtime_error);
    from.post(mark(2, 1));
    EXPECT_EQ(inbox.drain(owner), 2u);
    EXPECT_EQ(owner.seen.back(), std::make_pair(2, 1));
    EXPECT_EQ(owner.seen[owner.seen.size() - 2], std::make_pair(2, 0));
}

}  // namespace
