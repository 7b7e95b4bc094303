#include "platform/core/Object.h"

#include <vector>

namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

// Slot 0 stays empty so that a zero handle never resolves.
struct SlotTable {
    std::vector<Slot> slots{1};
    std::vector<uint32_t> freeList;
    size_t live = 0;
};

SlotTable& Table() {
    static SlotTable table;
    return table;
}
} // namespace

Object::Object() {
    SlotTable& t = Table();
    uint32_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
        // Every slot can come back to the free list at once: size it with the slots, so that
        // destroying an object never allocates.
        if (t.freeList.capacity() < t.slots.capacity())
            t.freeList.reserve(t.slots.capacity());
    }
    t.slots[index].object = this;
    m_handle = {index, t.slots[index].generation};
    ++t.live;
}

Object::Object(std::string name) : Object() { m_name = std::move(name); }

Object::~Object() {
    SlotTable& t = Table();
    Slot& slot = t.slots[m_handle.index];
    slot.object = nullptr;
    ++slot.generation;
    t.freeList.push_back(m_handle.index);
    --t.live;
}

Object* Object::Resolve(ObjectHandle handle) {
    const SlotTable& t = Table();
    if (handle.index == 0 || handle.index >= t.slots.size())
        return nullptr;
    const Slot& slot = t.slots[handle.index];
    return slot.generation == handle.generation ? slot.object : nullptr;
}

size_t Object::LiveCount() { return Table().live; }
