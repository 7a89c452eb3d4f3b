#pragma once

#include "Scripts/Content/KredoTransactionReference.h"
#include "engine/Services/DateTime.h"
#include "engine/Services/JsonFields.h"

namespace Kelm {

// One entry of a team's statement.
class KredoTransaction {
public:
    int amount = 0;  // signed: income positive, spending negative
    // The booking's local wall-clock time counted in seconds since 1970-01-01 00:00 as if it
    // were UTC; read back the same way it shows the local time of booking.
    double timestamp = 0;
    KredoTransactionReference reference = KredoTransactionReference::None;

    KredoTransaction() = default;
    // The time's reading is taken as it stands, whatever its kind.
    KredoTransaction(int amount, const Engine::DateTime& time, KredoTransactionReference reference);

    static void Describe(Engine::JsonFields<KredoTransaction>& f) {
        f.Add("amount", &KredoTransaction::amount);
        f.Add("timestamp", &KredoTransaction::timestamp);
        f.Add("reference", &KredoTransaction::reference);
    }
};

}  // namespace Kelm
