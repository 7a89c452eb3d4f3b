// SCAFFOLD: the classification's owner replaces this file.
#include "Scripts/World/Session.h"
#include "Scripts/World/SessionRacing.h"

namespace Kelm {

bool Session::IsClassified(const Engine::Handle<Player>&) const {
    return false;
}
std::optional<SessionResult> Session::Classify(const Engine::Handle<Player>&, float, bool, bool) {
    return std::nullopt;
}
std::vector<SessionResult> Session::ResultsSorted() const {
    return results;
}
std::vector<TimeResult> Session::TimeResultsSorted() const {
    return {};
}
float Session::FastestClassifiedTime() const {
    return 0;
}
std::vector<TimeResult> Session::GenerateGCResults() const {
    return {};
}
std::vector<PointsResult> Session::GenerateSprintResults() const {
    return {};
}
std::vector<PointsResult> Session::GenerateKOMResults() const {
    return {};
}
std::vector<TimeResult> Session::GenerateYouthResults() const {
    return {};
}

void SessionRacing::ClassifyPoints(const Engine::Handle<Player>&, MiniClassificationType) {}
int SessionRacing::GetSprintPointsByRiderID(const std::string&) const {
    return 0;
}
int SessionRacing::GetKOMPointsByRiderID(const std::string&) const {
    return 0;
}

}  // namespace Kelm
