/*
 * Converts the booking time to a number of seconds at construction, so the entry itself keeps no
 * DateTime.
 */
#include "Scripts/Content/KredoTransaction.h"

#include "Scripts/Core/Vendor.h"

namespace Kelm {

KredoTransaction::KredoTransaction(int amount, const Engine::DateTime& time,
                                   KredoTransactionReference reference)
    : amount(amount),
      timestamp(Vendor::DateTimeToUnixTimeStampDouble(time, false)),
      reference(reference) {}

}  // namespace Kelm
