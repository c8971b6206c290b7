/*
 * Turns the pairs of shapes a backend finds touching each step into what began and what ended, and
 * makes backends by name. Finds that repeat the last step's are only counted, and diff() returns
 * early when the whole list matches and no pair was dropped. Otherwise it looks each find up in a
 * hash table over the sorted pairs under way, sorts just the new ones, and merges the two lists.
 * Dropping shapes edits the pairs between steps, so it also invalidates the table and the early
 * return.
 */
#include "engine/physics/backend.h"

#include <algorithm>

#include "engine/physics/bullet/bullet_backend.h"
#include "engine/physics/overlap_backend.h"

namespace engine {

namespace {

size_t hashOf(ShapeKey a, ShapeKey b, uint32_t trigger) {
    // Key a and the sum b + trigger get different odd multipliers. The shift brings high bits
    // down, since callers keep only the low ones. Pairs may share a hash; placeOf compares the
    // full pair.
    uint64_t h = a * 0x9e3779b97f4a7c15ull;
    h ^= (b + trigger) * 0xc2b2ae3d27d4eb4full;
    return size_t(h ^ (h >> 29));
}

}  // namespace

void PairDiff::keepMatched() {
    asBefore_ = false;
    found_.assign(lastFound_.begin(), lastFound_.begin() + std::ptrdiff_t(matched_));
}

void PairDiff::place() {
    placed_ = true;
    // At least twice as many slots as pairs, so probing always reaches an empty one: 8 pairs get
    // 16 slots, 9 get 32.
    size_t size = 16;
    while (size < 2 * pairs_.size()) size *= 2;
    places_.assign(size, Slot{0, 0, 0, kEmpty});
    for (uint32_t at = 0; at < pairs_.size(); ++at) {
        const ShapePair& p = pairs_[at];
        size_t i = hashOf(p.a, p.b, p.trigger) & (size - 1);
        while (places_[i].at != kEmpty) i = (i + 1) & (size - 1);
        places_[i] = Slot{p.a, p.b, p.trigger, at};
    }
    // diff() raises the stamp before using it, so 0 means not seen yet.
    seen_.assign(pairs_.size(), 0);
    stamp_ = 0;
}

uint32_t PairDiff::placeOf(const ShapePair& p) const {
    const size_t mask = places_.size() - 1;
    for (size_t i = hashOf(p.a, p.b, p.trigger) & mask;; i = (i + 1) & mask) {
        const Slot& s = places_[i];
        if (s.at == kEmpty) return kEmpty;
        if (s.a == p.a && s.b == p.b && s.trigger == uint32_t(p.trigger)) return s.at;
    }
}

const std::vector<uint32_t>& PairDiff::diff(std::vector<ContactReport>& reports) {
    begun_.clear();
    reports.insert(reports.end(), droppedEnds_.begin(), droppedEnds_.end());
    droppedEnds_.clear();
    // The same pairs found in the same order as by the last step, with none dropped since: nothing
    // began or ended (the common step, once things rest or roll on).
    const bool same = !dropped_ && asBefore_ && matched_ == lastFound_.size();
    dropped_ = false;
    if (same) {
        matched_ = 0;
        return begun_;
    }
    // Still matching but short of the last list, say 3 finds of 5: the counted ones must become
    // real entries before the lookups.
    if (asBefore_) keepMatched();
    asBefore_ = true;
    matched_ = 0;

    // Each find is a pair under way (seen again) or one that begins.
    if (!placed_) place();
    ++stamp_;
    fresh_.clear();
    for (uint32_t n = 0; n < found_.size(); ++n) {
        const ShapePair& p = found_[n];
        if (const uint32_t at = placeOf(p); at != kEmpty)
            seen_[at] = stamp_;
        else
            fresh_.push_back(Find{p.a, p.b, p.trigger, n});
    }
    lastFound_.swap(found_);
    found_.clear();
    // By pair, then as found (the first find stands for the pair).
    std::sort(fresh_.begin(), fresh_.end(), [](const Find& x, const Find& y) {
        return x.a != y.a               ? x.a < y.a
               : x.b != y.b             ? x.b < y.b
               : x.trigger != y.trigger ? x.trigger < y.trigger
                                        : x.n < y.n;
    });
    fresh_.erase(std::unique(fresh_.begin(), fresh_.end(),
                             [](const Find& x, const Find& y) {
                                 return x.a == y.a && x.b == y.b && x.trigger == y.trigger;
                             }),
                 fresh_.end());

    // What was under way and not seen ended; the rest goes on, with what begins in its place.
    now_.clear();
    bool changed = !fresh_.empty();
    size_t next = 0;
    auto begin = [&](const Find& f) {
        now_.push_back(ShapePair{f.a, f.b, f.trigger != 0});
        begun_.push_back(f.n);
    };
    // Merge of two sorted lists. With (1,2) and (3,4) under way and finds (3,4), (2,5): (1,2)
    // ends, (2,5) begins as find 1, and (3,4) stays.
    for (uint32_t at = 0; at < pairs_.size(); ++at) {
        const ShapePair& p = pairs_[at];
        for (;
             next < fresh_.size() && ShapePair{fresh_[next].a, fresh_[next].b, fresh_[next].trigger != 0} < p;
             ++next)
            begin(fresh_[next]);
        if (seen_[at] == stamp_) {
            now_.push_back(p);
        } else {
            reports.push_back(ContactReport{ContactReport::Kind::End, p.trigger, p.a, p.b});
            changed = true;
        }
    }
    for (; next < fresh_.size(); ++next) begin(fresh_[next]);
    // Without a change the old list stands, and its table serves the next step too.
    if (changed) {
        pairs_.swap(now_);
        placed_ = false;
    }
    if (order_ == BeginOrder::AsFound) std::sort(begun_.begin(), begun_.end());
    return begun_;
}

void PairDiff::dropShapes(const std::vector<Shape>& removed) {
    if (removed.empty()) return;
    // Even if the next finds repeat the last ones, a dropped pair among them has to begin again,
    // so the early return is barred.
    dropped_ = true;
    std::vector<ShapeKey> gone;
    for (const Shape& s : removed) gone.push_back(s.key);
    std::sort(gone.begin(), gone.end());
    auto isGone = [&](ShapeKey k) { return std::binary_search(gone.begin(), gone.end(), k); };
    placed_ = false;
    // Erasing keeps the rest in order, as the merge needs, and a pair removed here cannot be ended
    // a second time by diff().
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
    // Names match exactly; keep them in step with physicsBackendNames() and
    // defaultPhysicsBackend().
    if (name == "overlap") return std::make_unique<OverlapBackend>();
    if (name == "bullet") return std::make_unique<BulletBackend>();
    return nullptr;
}

std::string defaultPhysicsBackend() {
    return "bullet";
}

}  // namespace engine
