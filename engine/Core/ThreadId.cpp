/*
 * Asks the Linux kernel directly for the calling thread's id.
 */
#include "engine/Core/ThreadId.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace Engine {

int CurrentThreadNumericId() {
    return static_cast<int>(::syscall(SYS_gettid));
}

}  // namespace Engine
