#include "Scripts/Content/KredoTransaction.h"

#include "Scripts/Core/StoreStandIn.h"

namespace Kelm {

KredoTransaction::KredoTransaction(int amount, const Engine::DateTime& time,
                                   KredoTransactionReference reference)
    : amount(amount),
      timestamp(StoreStandIn::DateTimeToUnixTimeStampDouble(time, false)),
      reference(reference) {}

}  // namespace Kelm
