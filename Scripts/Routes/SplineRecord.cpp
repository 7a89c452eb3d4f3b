#include "Scripts/Routes/SplineRecord.h"

void SplineSegment::Describe(Engine::JsonFields<SplineSegment>& f) {
    f.Add("Position", &SplineSegment::Position)
        .Add("LocalPosition", &SplineSegment::LocalPosition)
        .Add("Distance", &SplineSegment::Distance)
        .Add("TF", &SplineSegment::TF)
        .Add("HandleIn", &SplineSegment::HandleIn)
        .Add("HandleInPosition", &SplineSegment::HandleInPosition)
        .Add("HandleOut", &SplineSegment::HandleOut)
        .Add("HandleOutPosition", &SplineSegment::HandleOutPosition)
        .Add("PrevCpLocalPos", &SplineSegment::PrevCpLocalPos)
        .Add("NextCpLocalPos", &SplineSegment::NextCpLocalPos)
        .Add("NextCpLocalPosFU", &SplineSegment::NextCpLocalPosFU)
        .Add("NextCpHandleIn", &SplineSegment::NextCpHandleIn)
        .Add("StartTension", &SplineSegment::StartTension)
        .Add("StartContinuity", &SplineSegment::StartContinuity)
        .Add("StartBias", &SplineSegment::StartBias)
        .Add("EndTension", &SplineSegment::EndTension)
        .Add("EndContinuity", &SplineSegment::EndContinuity)
        .Add("EndBias", &SplineSegment::EndBias);
}

void SplineData::Describe(Engine::JsonFields<SplineData>& f) {
    f.Add("Interpolation", &SplineData::Interpolation)
        .Add("Closed", &SplineData::Closed)
        .Add("Tension", &SplineData::Tension)
        .Add("Continuity", &SplineData::Continuity)
        .Add("Bias", &SplineData::Bias)
        .Add("Length", &SplineData::Length)
        .Add("BaseRoute", &SplineData::BaseRoute)
        .Add("Segments", &SplineData::Segments)
        .Add("ControlPoints", &SplineData::ControlPoints);
}
