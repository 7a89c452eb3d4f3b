#pragma once

#include "engine/Engine.h"

// The player's data store and service object. It owns every record of the signed-in
// player for the lifetime of the login.
class Vendor : public Engine::Component {
    TAVRIN_COMPONENT(Vendor, Engine::Component)
public:
    static Vendor* Instance() { return instance.Get(); }

    // The main thread's numeric id, recorded before the first scene; read for diagnostics.
    static inline int s_MainThreadId = 0;
    static void CacheMainThread();

protected:
    void Awake() override;

private:
    static inline Engine::Handle<Vendor> instance;
};
