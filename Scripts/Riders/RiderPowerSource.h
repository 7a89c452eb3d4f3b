#pragma once

#include <memory>

class RiderController;

// Where one rider's power comes from: a computer rider's effort, the trainer under the player,
// or an online rider's server state. The rider controller asks its source each frame rather
// than asking who the rider is; the speed model that turns power into speed is the same for
// every source.
//
// Main thread only, like the per-frame steps that call it.
class RiderPowerSource {
public:
    enum class Kind { Effort, Trainer, Remote };

    virtual ~RiderPowerSource() = default;
    virtual Kind GetKind() const = 0;

    // Each frame, before the speed model reads the power.
    virtual void TakePower(RiderController& rider) const = 0;
    // Each frame, after every update: readings that came in during the frame, then the
    // template's overrides.
    virtual void TakeLatePower(RiderController& rider) const = 0;
    // The cadence the rider shows; by default the one modelled from its speed and the road.
    virtual float Cadence(const RiderController& rider) const;
    // The w/kg that drives the forward force, given the rider's power in w/kg.
    virtual float ForceWpkg(const RiderController& rider, float wpkg) const;
    // The game server places the rider: the local speed model, the body's physics step, the
    // lane, the avoidance push, the pull towards a partner and route changes leave it alone.
    virtual bool FollowsServer() const { return false; }

    // The kind the rider's data names: an online rider (Player.IsRemote) follows the server; a
    // rider that reads the trainer (the session's own rider, or one set to read it) rides on
    // the trainer; every other rider on its physiology.
    static Kind KindFor(const RiderController& rider);
    static std::unique_ptr<RiderPowerSource> Make(Kind kind);

protected:
    // One frame of the rider's physiology: its effort becomes the rider's power and its tank
    // steps. Nothing while the physiology is missing, disabled or set inactive.
    static void StepPhysiology(RiderController& rider);
    // A measured power cannot be scaled by the draft as a computer rider's is (its net watts):
    // the draft lightens the effort the force asks for instead.
    static float DraftedWpkg(const RiderController& rider, float wpkg);
};
