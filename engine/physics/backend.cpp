#include "engine/physics/backend.h"

#include <algorithm>

#include "engine/physics/bullet/bullet_backend.h"
#include "engine/physics/overlap_backend.h"

namespace engine {

const std::vector<uint32_t>& PairDiff::diff(std::vector<ContactReport>& reports) {
    begun_.clear();
    reports.insert(reports.end(), droppedEnds_.begin(), droppedEnds_.end());
    droppedEnds_.clear();
    // The same pairs found in the same order as by the last step, with none dropped since: nothing
    // began or ended (the common step, once things rest or roll on).
    const bool same = !dropped_ && found_ == lastFound_;
    dropped_ = false;
    if (same) {
        found_.clear();
        return begun_;
    }

    // By pair, then as found (the first find stands for the pair).
    finds_.clear();
    for (uint32_t n = 0; n < found_.size(); ++n)
        finds_.push_back(Find{found_[n].a, found_[n].b, found_[n].trigger, n});
    lastFound_.swap(found_);
    found_.clear();
    std::sort(finds_.begin(), finds_.end(), [](const Find& x, const Find& y) {
        return x.a != y.a               ? x.a < y.a
               : x.b != y.b             ? x.b < y.b
               : x.trigger != y.trigger ? x.trigger < y.trigger
                                        : x.n < y.n;
    });
    finds_.erase(std::unique(finds_.begin(), finds_.end(),
                             [](const Find& x, const Find& y) {
                                 return x.a == y.a && x.b == y.b && x.trigger == y.trigger;
                             }),
                 finds_.end());

    // Merged with the pairs under way: what is only there ended, what is only here begins.
    auto end = [&](const ShapePair& p) {
        reports.push_back(ContactReport{ContactReport::Kind::End, p.trigger, p.a, p.b});
    };
    now_.clear();
    size_t old = 0;
    for (const Find& f : finds_) {
        const ShapePair p{f.a, f.b, f.trigger != 0};
        while (old < pairs_.size() && pairs_[old] < p) end(pairs_[old++]);
        now_.push_back(p);
        if (old < pairs_.size() && pairs_[old] == p)
            ++old;
        else
            begun_.push_back(f.n);
    }
    for (; old < pairs_.size(); ++old) end(pairs_[old]);
    pairs_.swap(now_);
    if (order_ == BeginOrder::AsFound) std::sort(begun_.begin(), begun_.end());
    return begun_;
}

void PairDiff::dropShapes(const std::vector<Shape>& removed) {
    if (removed.empty()) return;
    dropped_ = true;
    std::vector<ShapeKey> gone;
    for (const Shape& s : removed) gone.push_back(s.key);
    std::sort(gone.begin(), gone.end());
    auto isGone = [&](ShapeKey k) { return std::binary_search(gone.begin(), gone.end(), k); };
    std::erase_if(pairs_, [&](const ShapePair& p) {
        if (!isGone(p.a) && !isGone(p.b)) return false;
        droppedEnds_.push_back(ContactReport{ContactReport::Kind::End, p.trigger, p.a, p.b});
        return true;
    });
}

std::vector<std::string> physicsBackendNames() {
    return {"overlap", "bullet"};
}

std::unique_ptr<PhysicsBackend> makePhysicsBackend(const std::string& name) {
    if (name == "overlap") return std::make_unique<OverlapBackend>();
    if (name == "bullet") return std::make_unique<BulletBackend>();
    return nullptr;
}

std::string defaultPhysicsBackend() {
    return "bullet";
}

}  // namespace engine
