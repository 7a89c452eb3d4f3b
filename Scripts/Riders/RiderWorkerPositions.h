#pragma once

#include <array>
#include <atomic>
#include <cstddef>

#include "engine/Engine.h"

// Where a rider's body was at the end of its last update, for the session's worker thread.
// The main thread writes it every frame; the worker reads it without a lock. Each number is
// an atomic on its own, so a read taken while a frame writes may mix the two frames' values,
// which the worker's once-a-second use tolerates.
class RiderWorkerPositions {
public:
    RiderWorkerPositions() = default;
    RiderWorkerPositions(const RiderWorkerPositions&) = delete;
    RiderWorkerPositions& operator=(const RiderWorkerPositions&) = delete;

    // The body whose transform is taken; bound when the rider starts, before any worker runs.
    void Bind(Engine::Handle<Engine::GameObject> body) { _transform = std::move(body); }
    const Engine::Handle<Engine::GameObject>& Body() const { return _transform; }

    // Main thread: takes the body's pose.
    void Write(const Engine::Transform& body) {
        Store(_position, body.Position());
        const Engine::Quaternion r = body.Rotation();
        Store(_rotation, {r.x, r.y, r.z, r.w});
        Store(_forward, body.Forward());
    }

    Engine::Vector3 Position() const { return Load(_position); }
    Engine::Vector3 Forward() const { return Load(_forward); }
    Engine::Quaternion Rotation() const {
        return {_rotation[0].load(std::memory_order_relaxed),
                _rotation[1].load(std::memory_order_relaxed),
                _rotation[2].load(std::memory_order_relaxed),
                _rotation[3].load(std::memory_order_relaxed)};
    }

private:
    template <std::size_t N>
    static void Store(std::array<std::atomic<float>, N>& to, const std::array<float, N>& from) {
        for (std::size_t i = 0; i < N; ++i)
            to[i].store(from[i], std::memory_order_relaxed);
    }
    static void Store(std::array<std::atomic<float>, 3>& to, const Engine::Vector3& v) {
        Store<3>(to, {v.x, v.y, v.z});
    }
    static Engine::Vector3 Load(const std::array<std::atomic<float>, 3>& from) {
        return {from[0].load(std::memory_order_relaxed), from[1].load(std::memory_order_relaxed),
                from[2].load(std::memory_order_relaxed)};
    }

    Engine::Handle<Engine::GameObject> _transform;
    std::array<std::atomic<float>, 3> _position{};
    std::array<std::atomic<float>, 4> _rotation{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<std::atomic<float>, 3> _forward{};
};
