/*
 * Recounts the progress from the objects' visibility each frame and writes the finished line. The
 * count is never carried over; what persists is seen_, which tells an object not yet shown from
 * one hidden again.
 */
#include "game/hud/goal_line.h"

#include <fmt/format.h>

#include "engine/core/object_store.h"
#include "engine/kits/ui/text_mesh.h"

namespace game {

void GoalLine::update() {
    seen_.resize(counted.size(), false);
    done_ = 0;
    for (size_t k = 0; k < counted.size(); ++k) {
        const engine::GameObject o = counted[k];
        const bool shown = !o.empty() && o.alive() && o.activeInHierarchy();
        seen_[k] = seen_[k] || shown;
        // In "done" mode an object hidden from the start adds 0, adds 0 while shown, and adds 1
        // once hidden or destroyed. Shown again, it drops out of the count.
        done_ += counts == "shown" ? shown : (seen_[k] && !shown);
    }
    if (auto* t = line.empty() || !line.alive() ? nullptr : line.tryGet<engine::TextMesh>()) t->text = text();
}

std::string GoalLine::text() const {
    // Without counted objects there is no progress to give, so the goal stands alone.
    if (counted.empty()) return goal;
    return fmt::format("{} · {} / {}", goal, done_,
                       needed > 0 ? static_cast<size_t>(needed) : counted.size());
}

void GoalLine::describe(engine::Describe<GoalLine>& d) {
    d.ref("line", &GoalLine::line)
        .field("goal", &GoalLine::goal)
        .ref("counted", &GoalLine::counted)
        .field("counts", &GoalLine::counts)
        .field("needed", &GoalLine::needed)
        .check([](const GoalLine& g) {
            engine::ValueProblems out;
            if (g.counts != "done" && g.counts != "shown")
                out.emplace_back(
                    "counts",
                    fmt::format("\"{}\" is no way of counting; write \"done\" or \"shown\"", g.counts));
            // With three counted objects, 0 to 3 is accepted. The size is cast so that a negative
            // number is compared as signed.
            if (g.needed < 0 || g.needed > static_cast<int>(g.counted.size()))
                out.emplace_back("needed",
                                 fmt::format("write how many of the {} counted the goal asks for (0: all)",
                                             g.counted.size()));
            return out;
        });
}

}  // namespace game
