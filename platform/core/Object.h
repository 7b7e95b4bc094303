#pragma once
// Base of every engine object that game code can hold a handle to: game objects and components.
// Objects live in a slot table; a handle is a slot index plus the slot's generation, so a
// handle to a destroyed object simply stops resolving instead of dangling.

#include <cstdint>
#include <string>

struct ObjectHandle {
    uint32_t index = 0; // 0 is the null handle
    uint32_t generation = 0;
    bool operator==(const ObjectHandle&) const = default;
};

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    ObjectHandle handle() const { return m_handle; }
    int GetInstanceID() const { return static_cast<int>(m_handle.index); }

    // Marked for destruction at the end of the frame (still usable until then).
    bool isDestroying() const { return m_destroying; }

    // The live object behind a handle, or null once it has been destroyed.
    static Object* Resolve(ObjectHandle handle);
    // Number of live objects: for leak checks in tests.
    static size_t LiveCount();

protected:
    Object();
    explicit Object(std::string name);

private:
    friend class Engine;
    friend class GameObject;
    std::string m_name;
    ObjectHandle m_handle;
    bool m_destroying = false;
};
