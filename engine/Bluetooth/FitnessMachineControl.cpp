#include "engine/Bluetooth/FitnessMachineControl.h"

namespace Engine {

void FitnessMachineControl::Send(Bytes bytes, double now) {
    awaiting = true;
    inFlight = std::move(bytes);
    attempts = 1;
    sentAt = now;
    if (link.write)
        link.write(inFlight);
}

void FitnessMachineControl::SendPending(double now) {
    if (!pending || awaiting)
        return;
    if (state != State::Controlled) {
        state = State::Requesting;
        Send({RequestControl}, now);
        return;
    }
    Bytes next = std::move(*pending);
    pending.reset();
    Send(std::move(next), now);
}

void FitnessMachineControl::Write(const Bytes& command, double now) {
    Poll(now);
    if (command.empty())
        return;
    if (!indicationsOn) {
        indicationsOn = true;
        if (link.enableIndications)
            link.enableIndications();
    }
    if (command[0] == RequestControl) {
        pending.reset();
        state = State::Requesting;
        Send(command, now);
        return;
    }
    pending = command;
    SendPending(now);
}

void FitnessMachineControl::Poll(double now) {
    lastNow = now;
    if (!awaiting || now - sentAt <= ResponseTimeout)
        return;
    if (attempts < MaxAttempts) {
        // A write the link lost, or a response that never came: the same bytes again.
        ++attempts;
        sentAt = now;
        if (link.write)
            link.write(inFlight);
        return;
    }
    // Given up; the next command starts over with a request for control.
    awaiting = false;
    regaining = false;
    state = State::Unanswered;
    pending.reset();
}

void FitnessMachineControl::OnIndication(const Bytes& data) {
    if (data.size() < 3 || data[0] != ResponseCode || !awaiting || inFlight.empty() ||
        data[1] != inFlight[0])
        return;
    awaiting = false;
    const bool succeeded = data[2] == Success;
    if (data[1] == RequestControl) {
        state = succeeded ? State::Controlled : State::Refused;
        if (!succeeded) {
            pending.reset();
            regaining = false;
        }
    } else if (data[2] == ControlNotPermitted) {
        // The machine dropped control (a reset, another client): ask again, once per
        // command, and send the command again once it is granted.
        state = State::NoControl;
        if (!regaining) {
            regaining = true;
            if (!pending)
                pending = inFlight;
        } else {
            regaining = false;
        }
    } else {
        regaining = false;
    }
    SendPending(lastNow);
}

void FitnessMachineControl::Reset() {
    state = State::NoControl;
    indicationsOn = false;
    awaiting = false;
    regaining = false;
    attempts = 0;
    inFlight.clear();
    pending.reset();
}

}  // namespace Engine
