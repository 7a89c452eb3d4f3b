#pragma once

namespace Engine {

// The operating system's numeric id of the calling thread (stable for the thread's life).
int CurrentThreadNumericId();

}  // namespace Engine
