#pragma once

#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "engine/Core/Log.h"

namespace Engine {

// A list of callbacks raised by a widget (a click, a changed value). Listeners run in the
// order they were added; one that throws is logged and the others still run. Listeners
// added or removed while the event runs take effect from its next raise.
template <typename... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns a token for RemoveListener.
    int AddListener(Listener listener) {
        int token = nextToken++;
        listeners.push_back({token, std::move(listener)});
        return token;
    }
    void RemoveListener(int token) {
        std::erase_if(listeners, [token](const Entry& e) { return e.token == token; });
    }
    void RemoveAllListeners() { listeners.clear(); }
    int ListenerCount() const { return static_cast<int>(listeners.size()); }

    void Invoke(Args... args) const {
        std::vector<Entry> snapshot = listeners;
        for (const Entry& entry : snapshot) {
            try {
                entry.listener(args...);
            } catch (const std::exception& e) {
                Log::Error("An interface event listener failed: {}", e.what());
            }
        }
    }

private:
    struct Entry {
        int token;
        Listener listener;
    };
    std::vector<Entry> listeners;
    int nextToken = 1;
};

}  // namespace Engine
