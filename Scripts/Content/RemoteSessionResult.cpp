/*
 * Turns an online finishing row into a session row through the Result part both share.
 */
#include "Scripts/Content/RemoteSessionResult.h"

namespace Kelm {

RemoteSessionResult::operator SessionResult() const {
    SessionResult row;
    static_cast<Result&>(row) = static_cast<const Result&>(*this);
    // The base copy above brought the online profile along.
    row.onlinePlayer = nullptr;
    row.time = time;
    return row;
}

}  // namespace Kelm
