#include "Scripts/Core/CultureBootstrap.h"

#include <clocale>
#include <locale>

#include "engine/Core/BootHooks.h"
#include "engine/Core/Log.h"

void CultureBootstrap::ForceInvariantForLogic() {
    // The C locale is process-wide: every thread made from now on shares it.
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
    Engine::Log::Info("Culture pinned: {}", CurrentCultureName());
}

std::string CultureBootstrap::CurrentCultureName() {
    std::string name = std::locale().name();
    return name == "C" || name == "POSIX" ? std::string() : name;
}

TAVRIN_BOOT_HOOK(CultureBootstrapForceInvariant, &CultureBootstrap::ForceInvariantForLogic);
