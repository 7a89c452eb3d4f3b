#include "Scripts/Routes/SplineRecord.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/Services/JsonReadContext.h"
#include "engine/Services/NumberFormat.h"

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

// ---- The record's text, written directly ----
//
// A route spline's record holds thousands of control points and is written whenever its
// checksum is needed, so it is written straight into one buffer instead of through a JSON
// tree. The text must stay identical to what the record writer of the JSON service gives
// with single-precision floats (Describe above): the checksum is the MD5 of these bytes.

namespace {

// Shortest round-trip text of a float as the JSON service writes it: plain for zero and
// magnitudes in [1e-4, 1e9), otherwise scientific with a capital E, a sign and at least two
// exponent digits; ".0" when the text has neither a point nor an exponent. Non-finite values
// have no JSON number form and are written as the service writes them, as strings.
void AppendFloat(std::string& out, float value) {
    if (!std::isfinite(value)) {
        out += '"';
        out += Engine::NumberFormat::RoundTrip(value);
        out += '"';
        return;
    }
    char buffer[32];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const char* p = buffer;
    const char* const end = result.ptr;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    char digits[16];
    int count = 0;
    for (; p < end && *p != 'e'; ++p) {
        if (*p != '.')
            digits[count++] = *p;
    }
    ++p;  // 'e'
    const bool negativeExponent = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    int exponent = 0;
    for (; p < end; ++p)
        exponent = exponent * 10 + (*p - '0');
    if (negativeExponent)
        exponent = -exponent;

    if (count == 1 && digits[0] == '0') {
        out += "0.0";
        return;
    }
    if (exponent >= -4 && exponent < 9) {
        if (exponent >= 0) {
            const int integerLength = exponent + 1;
            if (count <= integerLength) {
                out.append(digits, static_cast<std::size_t>(count));
                out.append(static_cast<std::size_t>(integerLength - count), '0');
                out += ".0";
            } else {
                out.append(digits, static_cast<std::size_t>(integerLength));
                out += '.';
                out.append(digits + integerLength, static_cast<std::size_t>(count - integerLength));
            }
        } else {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out.append(digits, static_cast<std::size_t>(count));
        }
        return;
    }
    out += digits[0];
    if (count > 1) {
        out += '.';
        out.append(digits + 1, static_cast<std::size_t>(count - 1));
    }
    out += exponent < 0 ? "E-" : "E+";
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10)
        out += '0';
    char exponentText[8];
    const std::to_chars_result written =
        std::to_chars(exponentText, exponentText + sizeof exponentText, magnitude);
    out.append(exponentText, written.ptr);
}

void AppendString(std::string& out, const std::string& text) {
    bool plain = true;
    for (char c : text) {
        if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') {
            plain = false;
            break;
        }
    }
    if (plain) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    out += Engine::JsonNode(text).dump(-1, ' ', false, Engine::JsonNode::error_handler_t::replace);
}

void AppendVector(std::string& out, const char* key, const Vector3Serialize& v) {
    out += key;
    out += "{\"x\":";
    AppendFloat(out, v.x);
    out += ",\"y\":";
    AppendFloat(out, v.y);
    out += ",\"z\":";
    AppendFloat(out, v.z);
    out += '}';
}

void AppendNumber(std::string& out, const char* key, float value) {
    out += key;
    AppendFloat(out, value);
}

void AppendSegment(std::string& out, const SplineSegment& s) {
    AppendVector(out, "{\"Position\":", s.Position);
    AppendVector(out, ",\"LocalPosition\":", s.LocalPosition);
    AppendNumber(out, ",\"Distance\":", s.Distance);
    AppendNumber(out, ",\"TF\":", s.TF);
    AppendVector(out, ",\"HandleIn\":", s.HandleIn);
    AppendVector(out, ",\"HandleInPosition\":", s.HandleInPosition);
    AppendVector(out, ",\"HandleOut\":", s.HandleOut);
    AppendVector(out, ",\"HandleOutPosition\":", s.HandleOutPosition);
    AppendVector(out, ",\"PrevCpLocalPos\":", s.PrevCpLocalPos);
    AppendVector(out, ",\"NextCpLocalPos\":", s.NextCpLocalPos);
    AppendVector(out, ",\"NextCpLocalPosFU\":", s.NextCpLocalPosFU);
    AppendVector(out, ",\"NextCpHandleIn\":", s.NextCpHandleIn);
    AppendNumber(out, ",\"StartTension\":", s.StartTension);
    AppendNumber(out, ",\"StartContinuity\":", s.StartContinuity);
    AppendNumber(out, ",\"StartBias\":", s.StartBias);
    AppendNumber(out, ",\"EndTension\":", s.EndTension);
    AppendNumber(out, ",\"EndContinuity\":", s.EndContinuity);
    AppendNumber(out, ",\"EndBias\":", s.EndBias);
    out += '}';
}

// The texts of segments [begin, end), each preceded by a comma unless it is the first.
void AppendSegments(std::string& out, const std::vector<SplineSegment>& segments,
                    std::size_t begin = 0) {
    for (std::size_t i = begin; i < segments.size(); ++i) {
        if (i > 0)
            out += ',';
        AppendSegment(out, segments[i]);
    }
}

// Whether the segments are the first control points, bit for bit (as a spline's segment
// starts are): then their text is a prefix of the control points' text.
bool IsPrefixOf(const std::vector<SplineSegment>& segments,
                const std::vector<SplineSegment>& points) {
    static_assert(sizeof(SplineSegment) == 38 * sizeof(float), "SplineSegment holds only floats");
    return segments.size() <= points.size() &&
           (segments.empty() || std::memcmp(segments.data(), points.data(),
                                            segments.size() * sizeof(SplineSegment)) == 0);
}

// About the text of one control point of a route spline (10 vectors, 8 numbers, the keys).
constexpr std::size_t SegmentTextEstimate = 800;

}  // namespace

std::string SplineData::ToText() const {
    std::string out;
    out.reserve(256 + (Segments.size() + ControlPoints.size()) * SegmentTextEstimate);
    out += "{\"Interpolation\":";
    AppendString(out, Interpolation);
    out += Closed ? ",\"Closed\":true" : ",\"Closed\":false";
    AppendNumber(out, ",\"Tension\":", Tension);
    AppendNumber(out, ",\"Continuity\":", Continuity);
    AppendNumber(out, ",\"Bias\":", Bias);
    AppendNumber(out, ",\"Length\":", Length);
    out += BaseRoute ? ",\"BaseRoute\":true" : ",\"BaseRoute\":false";
    out += ",\"Segments\":[";
    // Each control point is written once when the segments repeat the first control points:
    // the control points' text starts with a copy of the segments' text.
    if (IsPrefixOf(Segments, ControlPoints)) {
        const std::size_t first = out.size();
        AppendSegments(out, Segments);
        const std::size_t last = out.size();
        out += "],\"ControlPoints\":[";
        out.append(out, first, last - first);
        AppendSegments(out, ControlPoints, Segments.size());
    } else {
        AppendSegments(out, Segments);
        out += "],\"ControlPoints\":[";
        AppendSegments(out, ControlPoints);
    }
    out += ']';
    out += '}';
    return out;
}
