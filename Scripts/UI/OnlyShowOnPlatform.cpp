/*
 * Fixes the platform at compile time and tests its flag against the layout's mask in Awake.
 */
#include "Scripts/UI/OnlyShowOnPlatform.h"

void OnlyShowOnPlatform::Reflect(Engine::TypeBuilder<OnlyShowOnPlatform>& t) {
    t.Field("enabledPlatforms", &OnlyShowOnPlatform::enabledPlatforms);
}

// Android is tested before Linux because Android compilers define __linux__ as well.
PlatformMask OnlyShowOnPlatform::GetCurrentPlatform() {
#if defined(__ANDROID__)
    return PlatformMask::Android;
#elif defined(__linux__)
    return PlatformMask::Linux;
#elif defined(_WIN32)
    return PlatformMask::Windows;
#elif defined(__APPLE__)
    return PlatformMask::MacOS;
#else
    return PlatformMask::Other;
#endif
}

void OnlyShowOnPlatform::Awake() {
    // A mask of 12 (Linux 4 + Android 8) keeps the object on those two; 0 hides it everywhere.
    if ((enabledPlatforms & static_cast<int>(GetCurrentPlatform())) == 0)
        gameObject->SetActive(false);
}

TAVRIN_REGISTER_COMPONENT(OnlyShowOnPlatform);
