#pragma once

// Platforms as flags, combined in layouts as one whole number.
enum class PlatformMask : int {
    None = 0,
    Windows = 1,
    MacOS = 2,
    Linux = 4,
    Android = 8,
    iOS = 16,
    WebGL = 32,
    Editor = 64,
    Other = 128,
};
