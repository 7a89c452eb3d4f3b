/*
 * Keeps the latest finished spline record and at most one that is still being written, each filed
 * under the key it was made from. Find first moves finished pending work into the stored place,
 * then compares keys, so a caller should try Find before Pending.
 */
#include "Scripts/Routes/SplineRecordCache.h"

#include <algorithm>

#include "Scripts/Routes/GameSpline.h"

SplineRecordCache::Key SplineRecordCache::KeyOf(const GameSpline& spline) {
    const Engine::Spline& s = spline.GetSpline();
    Key key;
    key.revision = s.Revision();
    key.interpolation = s.Interpolation();
    key.closed = s.Closed();
    key.baseRoute = spline.gameObject != nullptr && spline.gameObject->CompareTag("BaseRoute");
    key.tension = s.Tension();
    key.continuity = s.Continuity();
    key.bias = s.Bias();
    // The two counts can differ when points were added or removed since the last refresh; with 5
    // refreshed and 3 present, only 3 are read.
    const int count = std::min(s.RefreshedPointCount(), s.PointCount());
    key.points.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Engine::SplinePoint& p = s.Point(i);
        // The address serves only to tell points apart, so a replaced or reordered point changes
        // the key.
        key.points.push_back({&p,
                              {p.startTension, p.startContinuity, p.startBias, p.endTension,
                               p.endContinuity, p.endBias}});
    }
    return key;
}

std::shared_ptr<const SplineRecordCache::Entry> SplineRecordCache::Find(const Key& wanted) {
    // The slot is touched only once the task is done, because the task writes into it until then.
    if (havePending && pending.IsDone()) {
        havePending = false;
        // Failed work leaves nothing behind; the caller writes the record itself.
        if (!pending.IsFaulted())
            Store(std::move(pendingKey), std::move(pendingSlot));
        pendingSlot.reset();
    }
    // Without the entry test, an empty cache could match a default key.
    if (entry && key == wanted)
        return entry;
    return nullptr;
}

void SplineRecordCache::Store(Key made, std::shared_ptr<const Entry> madeEntry) {
    key = std::move(made);
    entry = std::move(madeEntry);
}

void SplineRecordCache::SetPending(Key made, Engine::Task<std::string> task,
                                   std::shared_ptr<const Entry> slot) {
    havePending = true;
    pendingKey = std::move(made);
    pending = std::move(task);
    pendingSlot = std::move(slot);
}

const Engine::Task<std::string>* SplineRecordCache::Pending(const Key& wanted) const {
    return havePending && pendingKey == wanted ? &pending : nullptr;
}
