/*
 * Binds the fields and handlers of Recorder to the names that scene data and messages use, and
 * registers the three test component types.
 */
#include "Recorder.h"

void Recorder::Reflect(Engine::TypeBuilder<Recorder>& t) {
    // journal is left out, so scene data cannot set it.
    t.Field("label", &Recorder::label);
    t.Field("count", &Recorder::count);
    t.Field("speed", &Recorder::speed);
    t.Field("offset", &Recorder::offset);
    t.Field("target", &Recorder::target);
    t.Field("peer", &Recorder::peer);
    t.Field("maybeTarget", &Recorder::maybeTarget);
    t.Field("words", &Recorder::words);
    t.Field("prefab", &Recorder::prefab);
    t.Message("OnPing", &Recorder::OnPing);
    t.Message("OnValue", &Recorder::OnValue);
    t.Message("OnThrow", &Recorder::OnThrow);
}

TAVRIN_REGISTER_COMPONENT(Recorder);
TAVRIN_REGISTER_COMPONENT(SecondReceiver);
TAVRIN_REGISTER_COMPONENT(DerivedRecorder);
