/*
 * Looks up registered types by name or by C++ type, and the fields and operations inside one.
 * Registry owns each TypeInfo through types_, while byName_ and byType_ only point at those
 * records, so insert and replace have to keep all three in step. A lookup that misses returns
 * nullptr.
 */
#include "engine/core/registry.h"

#include <cassert>

namespace engine {

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    for (auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

TypeInfo& Registry::insert(std::unique_ptr<TypeInfo> info) {
    assert(!byName_.count(info->name) && "type registered twice");
    TypeInfo& ref = *info;
    byName_[ref.name] = &ref;
    byType_[ref.type] = &ref;
    types_.push_back(std::move(info));
    return ref;
}

TypeInfo& Registry::replace(std::unique_ptr<TypeInfo> info, std::type_index base) {
    auto it = byName_.find(info->name);
    assert(it != byName_.end() && it->second->type == base && "extend names a kind registered for its base");
    if (it == byName_.end()) return insert(std::move(info));
    TypeInfo& ref = *info;
    // Overwriting the slot destroys the old record, so the maps must be repointed straight after.
    // Reusing the slot keeps the kind's place in types().
    for (auto& slot : types_)
        if (slot.get() == it->second) slot = std::move(info);
    it->second = &ref;
    byType_[base] = &ref;  // lookups by the base type find the kind that is created now
    byType_[ref.type] = &ref;
    return ref;
}

const TypeInfo* Registry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

}  // namespace engine
