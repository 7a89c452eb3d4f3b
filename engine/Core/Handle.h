#pragma once

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

namespace Engine {

// Raised when code reaches through a handle whose object has been destroyed.
class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Base of everything a handle can point at: objects and components. The flag is set once,
// when the engine destroys the thing at the end of a frame; worker threads may read it.
class Destroyable {
public:
    virtual ~Destroyable() = default;
    bool IsDestroyed() const { return destroyed.load(std::memory_order_acquire); }

protected:
    void MarkDestroyed() { destroyed.store(true, std::memory_order_release); }

private:
    friend class Runtime;
    friend class GameObject;
    std::atomic<bool> destroyed{false};
};

// A reference to an engine object or component that reads as missing once its target has
// been destroyed. Copying a handle never keeps the target alive in the engine's eyes;
// Lock() lets a worker thread keep the memory valid while it reads a published state.
template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(const std::shared_ptr<T>& target) : target(target), raw(target.get()) {}
    template <typename U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other)
        : target(other.Weak()), raw(other.raw) {}

    // The target, or nullptr when it is gone. For the main thread, where the engine frees
    // nothing before the frame's destruction phase and marks what it destroys first: the
    // pointer is valid until the end of the frame. It takes no reference (a worker thread
    // uses Lock()), so reaching a component costs no atomic count.
    T* Get() const {
        if (raw == nullptr || target.expired() || raw->IsDestroyed())
            return nullptr;
        return raw;
    }

    std::shared_ptr<T> Lock() const {
        std::shared_ptr<T> strong = target.lock();
        if (!strong || strong->IsDestroyed()) {
            return nullptr;
        }
        return strong;
    }

    bool Alive() const { return Get() != nullptr; }
    explicit operator bool() const { return Alive(); }

    T* operator->() const {
        T* p = Get();
        if (p == nullptr) {
            throw MissingReferenceError("The object of this reference has been destroyed");
        }
        return p;
    }
    T& operator*() const { return *operator->(); }

    // Two handles are equal when they reach the same live target, or are both missing. The
    // whole object's address is compared: a handle taken through a base that does not start
    // the object holds another address for the same target.
    template <typename U>
    bool operator==(const Handle<U>& other) const {
        return dynamic_cast<const void*>(Get()) == dynamic_cast<const void*>(other.Get());
    }
    bool operator==(std::nullptr_t) const { return !Alive(); }

    const std::weak_ptr<T>& Weak() const { return target; }
    void Reset() {
        target.reset();
        raw = nullptr;
    }

private:
    template <typename U>
    friend class Handle;
    std::weak_ptr<T> target;
    // The target's address, read only while the target lives.
    T* raw = nullptr;
};

// Casts a handle to a related type; missing when the target is not of that type.
template <typename To, typename From>
Handle<To> HandleCast(const Handle<From>& from) {
    std::shared_ptr<From> strong = from.Lock();
    return Handle<To>(std::dynamic_pointer_cast<To>(strong));
}

}  // namespace Engine
