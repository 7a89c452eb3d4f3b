/*
 * Reads the tuning curves once, when a RiderMotion is built, and then turns a rider's power,
 * weight and slope into a speed for each step. The object keeps no rider state: the caller holds
 * the last speed and the terms and passes them in again. Bad numbers are stopped on the way in and
 * on the way out.
 */
#include "tools/gameserver/RiderMotion.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Scripts/Content/Curves.h"
#include "engine/Curves/CurveJson.h"

namespace GameServer {

namespace {

// The curves the speed model reads, from the template the game loads them from.
void ReadCurves(const std::filesystem::path& contentDir, Kelm::Curves& curves) {
    std::ifstream file(contentDir / "templates" / "TuningCurves.json");
    if (!file) {
        throw std::runtime_error("The tuning curves are missing from " + contentDir.string());
    }
    std::stringstream text;
    text << file.rdbuf();
    const auto tree = Engine::CurveJson::Json::parse(text.str());
    for (const auto& object : tree.at("objects")) {
        for (const auto& component : object.at("components")) {
            // A component without a type reads as an empty string and is skipped. The first Curves
            // component ends the search, so later ones are ignored.
            if (component.value("type", "") != "Curves") {
                continue;
            }
            const auto& fields = component.at("fields");
            const std::pair<const char*, Engine::AnimationCurve*> wanted[] = {
                {"descentCoeffCurve", &curves.descentCoeffCurve},
                {"gravityCoeffCurve", &curves.gravityCoeffCurve},
                {"windPenaltyCurve", &curves.windPenaltyCurve},
                {"carriedMomentumCurve", &curves.carriedMomentumCurve},
            };
            for (const auto& [name, curve] : wanted) {
                *curve = Engine::CurveJson::CurveFromJson(fields.at(name));
            }
            return;
        }
    }
    throw std::runtime_error("The tuning curves template holds no curves");
}

}  // namespace

RiderMotion::RiderMotion(const std::filesystem::path& contentDir)
    : curves(std::make_shared<Kelm::Curves>()) {
    ReadCurves(contentDir, *curves);
}

RiderMotion::~RiderMotion() = default;

float RiderMotion::Step(float watts, float weightKg, float gradAngle, float lastSpeedMph, float dt,
                        RiderSpeedModel::Terms& terms) const {
    // NaN or infinite power counts as 0 and negative power is raised to 0, so -50 W rides like 0
    // W.
    const float power = std::isfinite(watts) ? std::max(watts, 0.0f) : 0.0f;
    RiderSpeedModel::Inputs in;
    in.wpkg = power / weightKg;
    in.netWatts = power;
    in.weightKgTotal = weightKg;
    in.gradAngle = gradAngle;
    in.dt = dt;
    in.lastSpeedMph = lastSpeedMph;
    in.remote = true;
    const float speed = RiderSpeedModel::Step(*curves, tuning, in, terms);
    // The terms carry over into the next step, so they are cleared with the speed; otherwise one
    // bad result could spoil the steps after it.
    if (!std::isfinite(speed)) {
        terms = {};
        return 0;
    }
    return speed;
}

}  // namespace GameServer
