/*
 * Fills the front and back boards of a start ramp each frame from the current session. Start looks
 * up the text objects once and Update hands the session to Refresh, which writes them. Refresh
 * settles the name on the ramp first, because an empty name blanks the countdown too. Both sides
 * get the same texts.
 */
#include "Scripts/Presentation/StartLineTT.h"

#include <cmath>

#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "engine/UI/Text.h"

namespace {

// Changes only the letters a to z. The bytes of an accented UTF-8 letter pass through, so "José"
// becomes "JOSé".
std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// A board whose text was not found is skipped, so a ramp model may lack some of them.
void Write(const Engine::Handle<Engine::Text>& text, const std::string& value) {
    if (Engine::Text* board = text.Get())
        board->SetPlainText(value);
}

}  // namespace

void StartLineTT::Start() {
    const auto find = [this](const std::string& side, const char* path) {
        Engine::Transform* child = transform->Find(side + "/" + path);
        return child != nullptr ? child->gameObject->GetComponent<Engine::Text>()
                                : Engine::Handle<Engine::Text>();
    };
    for (auto [side, name] : {std::pair{&front, "LEDsFront"}, std::pair{&back, "LEDsBack"}}) {
        side->left = find(name, "LEDLeft/Text");
        side->right = find(name, "LEDRight/Text");
        side->top = find(name, "LEDTop/Text");
        side->topSub = find(name, "LEDTop/TextSub");
    }
}

void StartLineTT::Update() {
    const World* world = World::Instance();
    if (const Kelm::Session* session = world != nullptr ? world->session.get() : nullptr)
        Refresh(*session);
}

std::string StartLineTT::Countdown(double secondsLeft, double sinceStart) {
    // 12.7 seconds left shows "12" and 0.4 shows "0". Just after a start "GO" wins even though the
    // time to the next rider is already positive.
    if (secondsLeft > 0 && sinceStart > GoSeconds)
        return std::to_string(static_cast<long long>(std::floor(secondsLeft)));
    return "GO";
}

void StartLineTT::Refresh(const Kelm::Session& session) {
    const std::string name = session.FullName();
    // Written before the race check, so the session's name appears for every kind of session.
    for (const Side* side : {&front, &back})
        Write(side->topSub, name);
    const auto* racing = dynamic_cast<const Kelm::SessionRacing*>(&session);
    // Outside a time trial the remaining texts are left as they are, not cleared.
    if (racing == nullptr || !racing->race || racing->race->format == Kelm::RaceFormat::Road)
        return;
    // Whoever is on the ramp, until a few seconds after its start ("GO"). A rider or team
    // long gone from the ramp, or a rider whose object is gone, leaves the boards blank
    // rather than showing a stale name.
    const double sinceStart = Engine::Time::TimeSinceStart() - session.lastStartedRamp;
    // A rider still waiting is shown however long ago the previous start was; the time limit
    // applies only once the one on the ramp has started.
    const bool stillShown = !session.playerOnRampStarted || sinceStart <= GoSeconds;
    std::string onRamp;
    if (racing->race->format == Kelm::RaceFormat::TeamTimeTrial) {
        if (session.teamOnRamp && stillShown)
            onRamp = session.teamOnRamp->name;
    } else if (const Player* rider = session.playerOnRamp.Get();
               rider != nullptr && rider->rider && stillShown) {
        onRamp = rider->rider->FullNameNatural();
    }
    // The empty string is still written below, which is what clears the previous rider's
    // countdown.
    const std::string countdown =
        onRamp.empty() ? "" : Countdown(session.SecsUntilNextRiderRamp(), sinceStart);
    for (const Side* side : {&front, &back}) {
        Write(side->left, countdown);
        Write(side->right, countdown);
        Write(side->top, Upper(onRamp));
    }
}

TAVRIN_REGISTER_COMPONENT(StartLineTT);
