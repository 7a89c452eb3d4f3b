#include "engine/Bluetooth/FitnessMachineControl.h"

namespace Engine {

void FitnessMachineControl::Send(const Bytes& bytes, double now) {
    awaiting = true;
    sentAt = now;
    if (link.write)
        link.write(bytes);
}

void FitnessMachineControl::Write(const Bytes& command, double now) {
    lastNow = now;
    if (command.empty())
        return;
    if (awaiting && now - sentAt > ResponseTimeout) {
        awaiting = false;
        if (state == State::Requesting)
            state = State::NoControl;
    }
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
    if (awaiting)
        return;
    if (state != State::Controlled) {
        state = State::Requesting;
        Send({RequestControl}, now);
        return;
    }
    Bytes next = std::move(*pending);
    pending.reset();
    Send(next, now);
}

void FitnessMachineControl::OnIndication(const Bytes& data) {
    if (data.size() < 3 || data[0] != ResponseCode)
        return;
    awaiting = false;
    const bool succeeded = data[2] == Success;
    if (data[1] == RequestControl) {
        state = succeeded ? State::Controlled : State::Refused;
        if (!succeeded)
            pending.reset();
    } else if (data[2] == ControlNotPermitted) {
        // The machine dropped control (a reset, another client): ask again next time.
        state = State::NoControl;
    }
    if (pending && state == State::Controlled) {
        Bytes next = std::move(*pending);
        pending.reset();
        Send(next, lastNow);
    }
}

void FitnessMachineControl::Reset() {
    state = State::NoControl;
    indicationsOn = false;
    awaiting = false;
    pending.reset();
}

}  // namespace Engine
