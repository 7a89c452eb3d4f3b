/*
 * Gives the interpolation modes their text names: SplineMaker writes a mode's name into a record
 * and looks it up here on reading, so renaming an entry makes records with the old name fail to
 * load.
 */
#pragma once

#include "Scripts/Core/EnumNames.h"
#include "engine/Spline/SplineInterpolation.h"

template <>
struct EnumNames<Engine::SplineInterpolation> {
    static constexpr std::array<std::pair<Engine::SplineInterpolation, std::string_view>, 5>
        members{{
            {Engine::SplineInterpolation::Linear, "Linear"},
            {Engine::SplineInterpolation::CatmullRom, "CatmullRom"},
            {Engine::SplineInterpolation::TCB, "TCB"},
            {Engine::SplineInterpolation::Bezier, "Bezier"},
            {Engine::SplineInterpolation::BSpline, "BSpline"},
        }};
};
