#include "Scripts/Core/PlayerDialogs.h"

#include "Scripts/Core/Vendor.h"

PlayerDialogs* PlayerDialogs::Main() {
    const Vendor* store = Vendor::Instance();
    return store != nullptr ? store->mainGameUI.Get() : nullptr;
}
