#include "engine/Core/Log.h"

int main() {
    Engine::Log::Info("Tavrin");
    return 0;
}
