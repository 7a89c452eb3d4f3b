#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Core/Task.h"
#include "engine/Spline/SplineInterpolation.h"

class GameSpline;

// A spline's record text and checksum, kept until anything the record is made of changes:
// the spline's refreshed geometry (its refresh count), its settings, its road tag, and each
// control point's object and tension, continuity and bias. Checking that costs a pass over the
// points; writing the record of a long route spline costs thousands of times more. Main thread.
class SplineRecordCache {
public:
    struct Entry {
        std::string text;
        std::string checksum;
    };

    // What a record was made from; equal keys give byte-identical records.
    struct Key {
        std::uint64_t revision = 0;
        Engine::SplineInterpolation interpolation{};
        bool closed = false;
        bool baseRoute = false;
        float tension = 0.0f, continuity = 0.0f, bias = 0.0f;
        struct Point {
            const void* object = nullptr;
            float values[6] = {};
            bool operator==(const Point&) const = default;
        };
        std::vector<Point> points;
        bool operator==(const Key&) const = default;
    };
    static Key KeyOf(const GameSpline& spline);

    // The stored entry when it was made from this key, else none.
    std::shared_ptr<const Entry> Find(const Key& key);
    void Store(Key key, std::shared_ptr<const Entry> entry);

    // A record being written on the thread pool into slot, done when the task is; Find adopts
    // it then.
    void SetPending(Key key, Engine::Task<std::string> task, std::shared_ptr<const Entry> slot);
    // The pending work for this key, if any.
    const Engine::Task<std::string>* Pending(const Key& key) const;

private:
    Key key;
    std::shared_ptr<const Entry> entry;
    bool havePending = false;
    Key pendingKey;
    Engine::Task<std::string> pending;
    std::shared_ptr<const Entry> pendingSlot;
};
