#pragma once

namespace Engine {

// How a curve continues before its first and after its last key. Default, Once (= Clamp) and
// ClampForever all hold the end key's value.
enum class WrapMode : int {
    Default = 0,
    Once = 1,
    Clamp = 1,
    Loop = 2,
    PingPong = 4,
    ClampForever = 8,
};

}  // namespace Engine
