/*
 * Turns a list of timed messages into a stack of bubbles. AddChatMessage cleans and stores a
 * message, Update drops those whose time is up, and BuildChats then destroys the bubbles and makes
 * new ones, starting from the newest message. The bubbles keep no state that is read back:
 * chatMessages is the record, and a change to it shows only after a rebuild. Update also rebuilds
 * when the panels that narrow the bubbles appear or vanish.
 */
#include "Scripts/UI/Ingame/UIIngameChat.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/LeaderJerseys.h"
#include "Scripts/UI/Ingame/UIIngameWorkoutList.h"
#include "Scripts/World/RemotePlayer.h"
#include "Scripts/World/World.h"
#include "engine/Core/Singleton.h"
#include "engine/UI/Utf8.h"

TAVRIN_REGISTER_COMPONENT(UIIngameChat);
TAVRIN_SCREEN_CONTRACT(UIIngameChat);

namespace {

// LookUp pairs these paths with its array of handles by index, so both must keep the same order
// and length.
constexpr const char* CoveringButtons[] = {"Ingame/ControlButtons/ButtonClassification",
                                           "Ingame/ControlButtons/BackToRiderButton",
                                           "Ingame/ControlButtons/BackToStartRampButton"};

// A missing group counts as hidden, which leaves the bubbles at their open width.
bool Shown(const Engine::Handle<Engine::CanvasGroup>& group) {
    const Engine::CanvasGroup* g = group.Get();
    return g != nullptr && g->alpha > 0.0f;
}

template <typename T>
T* Part(Engine::GameObject& root, const char* path) {
    return ChildPart<T>(root, path).Get();
}

}  // namespace

void UIIngameChat::Reflect(Engine::TypeBuilder<UIIngameChat>& t) {
    t.Field("plainBubbleTemplate", &UIIngameChat::plainBubbleTemplate)
        .Field("userBubbleTemplate", &UIIngameChat::userBubbleTemplate)
        .Field("chatMessageLifespan", &UIIngameChat::chatMessageLifespan);
}

// The parts of a bubble are looked for under its template, not under this object. A template that
// is not set is reported by its field name in brackets, and its parts are then left out.
std::vector<ScreenPath> UIIngameChat::RequiredPaths(const UIIngameChat& chat) {
    std::vector<ScreenPath> paths;
    const Engine::GameObject* plain = chat.plainBubbleTemplate.Get();
    const Engine::GameObject* user = chat.userBubbleTemplate.Get();
    if (plain == nullptr)
        paths.push_back({"(plainBubbleTemplate)", nullptr, nullptr});
    if (user == nullptr)
        paths.push_back({"(userBubbleTemplate)", nullptr, nullptr});
    for (const Engine::GameObject* bubble : {plain, user}) {
        if (bubble == nullptr)
            continue;
        paths.push_back(Requires<Engine::Image>("", bubble));
        paths.push_back(Requires<Engine::Text>("Message", bubble));
    }
    if (user != nullptr) {
        paths.push_back(Requires<Engine::RectTransform>("User", user));
        for (const char* image : {"User/Flag", "User/Rank", "User/Cat"})
            paths.push_back(Requires<Engine::Image>(image, user));
        paths.push_back(Requires<Engine::Text>("User/Nametag", user));
    }
    return paths;
}

void UIIngameChat::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

void UIIngameChat::OnDestroy() {
    // Only the registered instance clears the handle; the end of a duplicate leaves the real one
    // in place.
    if (instance.Get() == this)
        instance = {};
}

void UIIngameChat::Start() {
    LookUp();
    ClearChats();
}

void UIIngameChat::LookUp() {
    lookedUp = true;
    rectTransform = GetComponent<Engine::RectTransform>();
    if (const UIIngameWorkoutList* workouts = UIIngameWorkoutList::Instance())
        workoutsCg = workouts->canvasGroup;
    GameUI* ui = GameUI::Instance();
    if (ui == nullptr)
        return;
    Engine::Handle<Engine::CanvasGroup>* buttons[] = {&cbClassification, &cbBackToRider,
                                                      &cbBackToRamp};
    for (int i = 0; i < 3; ++i)
        *buttons[i] = ChildPart<Engine::CanvasGroup>(*ui->gameObject, CoveringButtons[i]);
}

float UIIngameChat::Lifespan(std::string_view message, float baseLifespan) {
    // Counts characters, not bytes, and rounds down to whole seconds. With a base of 15, a message
    // of 23 characters adds floor(5.75) = 5 and stays 20 seconds; from 80 characters on the cap of
    // 35 applies.
    const float extra =
        std::floor(0.25f * static_cast<float>(Engine::Utf8::CodePointCount(message)));
    return std::clamp(baseLifespan + extra, 0.0f, MaxLifespan);
}

std::string UIIngameChat::Sanitised(std::string_view message, std::size_t maxLength) {
    // Decoded first, so that the cut falls between code points and never inside a UTF-8 sequence.
    std::u32string text = Engine::Utf8::Decode(message);
    const bool cut = text.size() > maxLength;
    if (cut)
        text.resize(maxLength);
    for (char32_t& c : text) {
        // Line breaks and tabs are among these, as are the Unicode line and paragraph separators,
        // so a sender cannot force new lines into a bubble.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029)
            c = U' ';
    }
    // Added on top of the limit: a message of 200 characters becomes 160 and the ellipsis, 161 in
    // all.
    if (cut)
        text += U'\u2026';
    return Engine::Utf8::Encode(text);
}

float UIIngameChat::ScaleFor(float chatSize) {
    // A setting of 0.3 gives 1.3. NaN would pass through the clamp and spoil the scale, so a value
    // that is not finite counts as 0.
    return 1.0f + (std::isfinite(chatSize) ? std::clamp(chatSize, 0.0f, 1.0f) : 0.0f);
}

bool UIIngameChat::IsCoveredOver() const {
    return Shown(workoutsCg) || Shown(cbClassification) || Shown(cbBackToRider) ||
           Shown(cbBackToRamp);
}

void UIIngameChat::AddChatMessage(int userId, std::string_view message, bool isDM) {
    ChatMessage record;
    record.UserId = userId;
    // Stored already cleaned, so the lifespan is reckoned from the cut text and not from what was
    // sent.
    record.Message = Sanitised(message);
    record.Date = Engine::DateTime::Now();
    record.addedAt = Engine::Time::UnscaledTime();
    record.IsDM = isDM;
    chatMessages.push_back(std::move(record));
    // The list runs from oldest to newest, so the surplus is taken from the front: the 41st
    // message pushes out the first.
    if (chatMessages.size() > MaxMessages)
        chatMessages.erase(
            chatMessages.begin(),
            chatMessages.begin() + static_cast<std::ptrdiff_t>(chatMessages.size() - MaxMessages));
    BuildChats();
}

void UIIngameChat::ClearChats() {
    for (int i = transform->ChildCount() - 1; i >= 0; --i) {
        Engine::GameObject& bubble = *transform->GetChild(i)->gameObject;
        // Destruction waits for the end of the frame: a bubble gone from view at once.
        bubble.SetActive(false);
        gameObject->Owner().Destroy(bubble);
    }
}

void UIIngameChat::Update() {
    if (!lookedUp)
        LookUp();
    const double now = Engine::Time::UnscaledTime();
    const std::size_t before = chatMessages.size();
    // The lifespan is worked out anew each frame, so a change of chatMessageLifespan also affects
    // messages already on view.
    std::erase_if(chatMessages, [&](const ChatMessage& m) {
        return now - m.addedAt > Lifespan(m.Message, chatMessageLifespan);
    });
    if (chatMessages.size() != before)
        BuildChats();
    const bool covered = IsCoveredOver();
    // The width is fixed when a bubble is built, so a change of cover needs a rebuild; comparing
    // with the last frame avoids one every frame.
    if (covered != lastIsCovered)
        BuildChats();
    lastIsCovered = covered;
    const World* world = World::Instance();
    const float scale = ScaleFor(world ? world->ChatSize : 0.3f);
    transform->SetLocalScale({scale, scale, scale});
}

void UIIngameChat::BuildChats() {
    if (!lookedUp)
        LookUp();
    ClearChats();
    const World* world = World::Instance();
    // Without a session the messages are dropped along with their bubbles, so none of them turns
    // up in the next ride.
    if (world == nullptr || !world->session) {
        chatMessages.clear();
        return;
    }
    const float width = MaxChatBubbleWidth();
    float y = 0;
    std::size_t shown = 0;
    // Walks from the newest message to the oldest. One that yields no bubble takes neither space
    // nor one of the MaxBubbles places, so an older message can move up. Heights of 55 and 85 put
    // the first three bubbles at y = 0, 60 and 150.
    for (auto it = chatMessages.rbegin(); it != chatMessages.rend() && shown < MaxBubbles; ++it) {
        const float height = BuildBubble(*it, width, y);
        if (height <= 0)
            continue;
        y += height + 5.0f;
        ++shown;
    }
}

float UIIngameChat::BuildBubble(const ChatMessage& message, float width, float y) {
    const World* world = World::Instance();
    Engine::Handle<RemotePlayer> sender = message.UserId != -1 && world
                                              ? world->GetRemotePlayerById(message.UserId)
                                              : Engine::Handle<RemotePlayer>();
    const Kelm::OnlinePlayer* online = sender ? sender->onlinePlayer.get() : nullptr;
    // A sender who has left the road: the message waits out its time unseen.
    if (message.UserId != -1 && online == nullptr)
        return 0;
    Engine::GameObject* bubbleTemplate = (online ? userBubbleTemplate : plainBubbleTemplate).Get();
    if (bubbleTemplate == nullptr)
        return 0;
    Engine::Handle<Engine::GameObject> bubble =
        gameObject->Owner().Scenes().Instantiate(*bubbleTemplate, transform);
    if (!bubble)
        return 0;
    bubble->name = online ? "UserBubble" : "Bubble";
    bubble->SetActive(true);
    bubble->transform.SetLocalPosition(Engine::Vector3::zero);
    Engine::GameObject& b = *bubble;
    if (message.IsDM) {
        if (auto* image = b.GetComponent<Engine::Image>().Get()) {
            const Vendor* store = Vendor::Instance();
            const Engine::Color friendColor =
                store ? store->friendColor : Engine::Color(0, 1, 0, 1);
            // The alpha is fixed at a quarter, whatever alpha friendColor carries.
            image->color = {friendColor.r, friendColor.g, friendColor.b, 0.25f};
        }
    }
    float userHeight = 0;
    if (online) {
        // The sender may have no rider yet: the flag then stays as in the template and the name is
        // empty.
        const Kelm::Rider* rider = online->rider.get();
        if (auto* flag = Part<Engine::Image>(b, "User/Flag"); flag && rider)
            GameUI::UpdateFlag(*flag, rider->country());
        if (auto* rank = Part<Engine::Image>(b, "User/Rank"))
            GameUI::UpdateRankBadge(*rank, online->Rank(), 128);
        if (auto* cat = Part<Engine::Image>(b, "User/Cat"))
            GameUI::UpdateCategoryIcon(*cat, online->CategoryLetter());
        if (auto* name = Part<Engine::Text>(b, "User/Nametag"))
            name->SetPlainText(rider ? rider->FullNameNatural() : std::string());
        if (auto* user = Part<Engine::RectTransform>(b, "User"))
            userHeight = user->sizeDelta.y;
    }
    Engine::Text* text = Part<Engine::Text>(b, "Message");
    Engine::RectTransform* textRect = Part<Engine::RectTransform>(b, "Message");
    float w = 300, h = 30;
    if (text != nullptr && textRect != nullptr) {
        // The order matters: the text is measured at the full permitted width and in Overflow
        // mode, so that the size is that of the whole message; Ellipsis returns only after
        // measuring.
        textRect->sizeDelta.x = width;
        text->overflow = Engine::TextOverflow::Overflow;
        text->SetPlainText(message.Message);
        w = std::min(text->PreferredTextWidth(), width);
        h = text->PreferredTextHeight();
        text->overflow = Engine::TextOverflow::Ellipsis;
        // The lower bounds keep short messages readable as bubbles: a text 120 wide gets 300,
        // while one 520 wide has already been limited to 444 when covered.
        w = std::clamp(w, 300.0f, 1000000.0f);
        h = std::clamp(h, 30.0f, 1000000.0f);
        textRect->sizeDelta = {w, h};
    }
    // Room for the sender's row, or a fixed margin without one. A plain text of 300 by 30 makes a
    // bubble of 330 by 55; with a sender's row 40 high it is 330 by 85.
    const float d = online ? userHeight + 5.0f : 15.0f;
    if (auto* rect = b.GetComponent<Engine::RectTransform>().Get()) {
        rect->sizeDelta = {w + 30.0f, h + 10.0f + d};
        rect->anchoredPosition = {0, y};
        return rect->sizeDelta.y;
    }
    // Without a rect the bubble still reports its height, so BuildChats counts it and stacks the
    // next one above.
    return h + 10.0f + d;
}
