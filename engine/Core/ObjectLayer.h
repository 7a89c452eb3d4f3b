#pragma once

namespace Engine {

class Runtime;

// An object's layer, read and set as a plain number. Setting a different one is counted by
// the object's runtime (Runtime::LayerChanges), so what keeps objects by layer, the physics
// world among them, learns of it without looking at every object again.
class ObjectLayer {
public:
    explicit ObjectLayer(Runtime& owner) : runtime(&owner) {}
    ObjectLayer(const ObjectLayer&) = delete;
    // Takes the other's number, as setting it would.
    ObjectLayer& operator=(const ObjectLayer& other) { return *this = other.value; }
    ObjectLayer& operator=(int layer);

    operator int() const { return value; }

private:
    int value = 0;
    Runtime* runtime;
};

}  // namespace Engine
