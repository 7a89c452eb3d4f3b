#include "Scripts/Core/Vendor.h"

void Vendor::CacheMainThread() {
    s_MainThreadId = Engine::CurrentThreadNumericId();
}

void Vendor::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

TAVRIN_REGISTER_COMPONENT(Vendor);
TAVRIN_BOOT_HOOK(VendorCacheMainThread, &Vendor::CacheMainThread);
