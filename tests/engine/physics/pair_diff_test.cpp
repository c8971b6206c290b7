// PairDiff, the pair bookkeeping both backends report through: what a step's finds begin and end, in
// the order backend.h promises, across drops of shapes between steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/backend.h"

using namespace engine;

namespace {

// A report as text: "+1-2" a contact pair beginning, "-1-2t" a trigger pair ending.
std::string text(const ContactReport& r) {
    return std::string(r.kind == ContactReport::Kind::Begin ? "+" : "-") + std::to_string(r.a) + "-" +
           std::to_string(r.b) + (r.trigger ? "t" : "");
}

// One step: the finds in their order, then the Ends and the Begins (made from the finds as found).
std::vector<std::string> step(PairDiff& diff, const std::vector<ShapePair>& finds) {
    for (const ShapePair& p : finds) diff.found(p);
    std::vector<ContactReport> reports;
    const std::vector<uint32_t>& begun = diff.diff(reports);
    for (uint32_t n : begun) {
        EXPECT_LT(n, finds.size());
        reports.push_back(
            ContactReport{ContactReport::Kind::Begin, finds[n].trigger, finds[n].a, finds[n].b});
    }
    std::vector<std::string> out;
    for (const ContactReport& r : reports) out.push_back(text(r));
    return out;
}

using Lines = std::vector<std::string>;

ShapePair contact(ShapeKey a, ShapeKey b) {
    return ShapePair::of(a, b, false);
}
ShapePair trigger(ShapeKey a, ShapeKey b) {
    return ShapePair::of(a, b, true);
}

TEST(PairDiff, BeginsEndsAndKeepsThePairsUnderWayInPairOrder) {
    PairDiff diff(PairDiff::BeginOrder::ByPair);
    // Found out of order, one pair twice (as a backend finds a pair on two manifold points).
    EXPECT_EQ(step(diff, {contact(5, 9), trigger(2, 3), contact(2, 3), contact(9, 5)}),
              (Lines{"+2-3", "+2-3t", "+5-9"}));
    EXPECT_EQ(diff.pairs(), (std::vector<ShapePair>{contact(2, 3), trigger(2, 3), contact(5, 9)}));
    // The same finds in another order: nothing began or ended.
    EXPECT_EQ(step(diff, {contact(2, 3), contact(5, 9), trigger(3, 2)}), Lines{});
    // Ends in pair order, then the begins.
    EXPECT_EQ(step(diff, {contact(1, 7), trigger(2, 3)}), (Lines{"-2-3", "-5-9", "+1-7"}));
    EXPECT_EQ(step(diff, {}), (Lines{"-1-7", "-2-3t"}));
    EXPECT_TRUE(diff.pairs().empty());
}

TEST(PairDiff, BeginsAsFoundWhenTheBackendSaysSo) {
    PairDiff diff(PairDiff::BeginOrder::AsFound);
    EXPECT_EQ(step(diff, {contact(5, 9), trigger(2, 3), contact(1, 2)}), (Lines{"+5-9", "+2-3t", "+1-2"}));
    EXPECT_EQ(step(diff, {contact(8, 4), contact(5, 9), contact(0, 6)}),
              (Lines{"-1-2", "-2-3t", "+4-8", "+0-6"}));
}

// Shapes lost between steps: their pairs end at the next step, before anything else, and only once;
// found again, they begin again, even when the step finds just what the last one did.
TEST(PairDiff, APairThatLostAShapeEndsFirstOnceAndBeginsAgainWhenFound) {
    PairDiff diff(PairDiff::BeginOrder::ByPair);
    const std::vector<ShapePair> resting{contact(1, 2), contact(2, 3), trigger(3, 4)};
    step(diff, resting);
    EXPECT_EQ(step(diff, {resting[2], resting[0], resting[1]}), Lines{});

    Shape three;
    three.key = 3;
    diff.dropShapes({three});
    EXPECT_EQ(diff.pairs(), (std::vector<ShapePair>{contact(1, 2)}));
    diff.dropShapes({});
    EXPECT_EQ(step(diff, resting), (Lines{"-2-3", "-3-4t", "+2-3", "+3-4t"}))
        << "the shape came back under its key within the step";

    Shape one, two;
    one.key = 1;
    two.key = 2;
    diff.dropShapes({two, one});
    EXPECT_EQ(step(diff, {trigger(3, 4), contact(1, 9)}), (Lines{"-1-2", "-2-3", "+1-9"}))
        << "a dropped pair is not ended again when it is not found";
    EXPECT_EQ(step(diff, {trigger(3, 4), contact(1, 9)}), Lines{});
}

// Many pairs over many steps, in shuffled order with repeats and drops between steps, against the
// plain reading of the rules: a set of pairs under way.
TEST(PairDiff, AgreesWithASetOfPairsOverManySteps) {
    uint64_t seed = 12345;
    auto next = [&](uint32_t below) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(seed >> 33) % below;
    };
    // Shape keys as the physics module makes them: a slot's generation above its index.
    auto key = [](uint32_t i) { return (ShapeKey(i % 3 + 1) << 32) | (i * 7 + 1); };
    std::vector<ShapePair> pool;
    for (uint32_t i = 0; i < 40; ++i)
        for (uint32_t j = i + 1; j < 40; j += 1 + i % 5) {
            pool.push_back(ShapePair::of(key(j), key(i), (i + j) % 4 == 0));
            // A shape that became a trigger under its key: the same two shapes, now a trigger pair.
            if ((i + j) % 7 == 0) pool.push_back(ShapePair::of(key(i), key(j), (i + j) % 4 != 0));
        }

    for (PairDiff::BeginOrder order : {PairDiff::BeginOrder::ByPair, PairDiff::BeginOrder::AsFound}) {
        PairDiff diff(order);
        std::set<ShapePair> underWay;
        std::vector<ShapePair> finds;
        for (int s = 0; s < 300; ++s) {
            Lines expected;
            if (next(6) == 0) {  // a shape lost between steps
                Shape gone;
                gone.key = key(next(40));
                diff.dropShapes({gone});
                for (auto it = underWay.begin(); it != underWay.end();)
                    if (it->a == gone.key || it->b == gone.key) {
                        expected.push_back(
                            text(ContactReport{ContactReport::Kind::End, it->trigger, it->a, it->b}));
                        it = underWay.erase(it);
                    } else {
                        ++it;
                    }
            }
            // Mostly the same finds as the last step, now and then reordered, some gone, some new.
            if (next(3) == 0) {
                for (size_t i = finds.size(); i > 1; --i) std::swap(finds[i - 1], finds[next(uint32_t(i))]);
                if (!finds.empty() && next(2) == 0) finds.erase(finds.begin() + next(uint32_t(finds.size())));
                for (uint32_t k = next(4); k > 0; --k)
                    finds.insert(finds.begin() + next(uint32_t(finds.size() + 1)),
                                 pool[next(uint32_t(pool.size()))]);
            }
            std::set<ShapePair> now(finds.begin(), finds.end());
            for (const ShapePair& p : underWay)
                if (!now.count(p))
                    expected.push_back(text(ContactReport{ContactReport::Kind::End, p.trigger, p.a, p.b}));
            std::vector<std::pair<size_t, ShapePair>> begins;  // by first find, or by pair
            for (size_t n = 0; n < finds.size(); ++n)
                if (!underWay.count(finds[n]) &&
                    std::none_of(begins.begin(), begins.end(),
                                 [&](const auto& b) { return b.second == finds[n]; }))
                    begins.emplace_back(n, finds[n]);
            if (order == PairDiff::BeginOrder::ByPair)
                std::sort(begins.begin(), begins.end(),
                          [](const auto& x, const auto& y) { return x.second < y.second; });
            for (const auto& b : begins)
                expected.push_back(text(
                    ContactReport{ContactReport::Kind::Begin, b.second.trigger, b.second.a, b.second.b}));
            underWay = now;

            ASSERT_EQ(step(diff, finds), expected) << "step " << s;
            ASSERT_EQ(diff.pairs(), std::vector<ShapePair>(underWay.begin(), underWay.end())) << "step " << s;
        }
    }
}

}  // namespace
