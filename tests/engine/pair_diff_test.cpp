// PairDiff, the pair bookkeeping both backends report through: what a step's finds begin and end, in
// the order backend.h promises, across drops of shapes between steps.
#include <gtest/gtest.h>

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
    step(diff, resting);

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

}  // namespace
