#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/Services/DateTime.h"
#include "engine/UI/UI.h"

// The chat of an online ride as a stack of speech bubbles, the newest at the bottom. Every
// child of this object is a bubble; the two bubble templates live elsewhere in the layout.
// Bubbles expire after a time that grows with the message's length, narrow while other
// in-race panels take the space, and the stack scales with the player's chat-size setting.
//
// What other players write is shown as written: never as markup, cut to MaxMessageLength
// characters, control characters as blanks. At most MaxMessages are kept and MaxBubbles shown.
class UIIngameChat : public Engine::Component {
    TAVRIN_COMPONENT(UIIngameChat, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIIngameChat>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIIngameChat& chat);
    static UIIngameChat* Instance() { return instance.Get(); }

    static constexpr std::size_t MaxMessageLength = 160;  // characters
    static constexpr std::size_t MaxMessages = 40;
    static constexpr std::size_t MaxBubbles = 8;
    static constexpr float MaxLifespan = 35.0f;
    static constexpr float CoveredWidth = 444.0f;
    static constexpr float OpenWidth = 666.0f;

    struct ChatMessage {
        int UserId = -1;  // the sender's online player id; -1 for a message without a sender
        std::string Message;
        Engine::DateTime Date;  // local time it was added
        double addedAt = 0;     // the unscaled clock then: a paused ride still ages its chat
        bool IsDM = false;
    };

    Engine::Handle<Engine::GameObject> plainBubbleTemplate, userBubbleTemplate;
    std::vector<ChatMessage> chatMessages;  // oldest first
    float chatMessageLifespan = 15.0f;
    bool lastIsCovered = false;

    // A message from the game server; rebuilds the bubbles.
    void AddChatMessage(int userId, std::string_view message, bool isDM);
    // Destroys every bubble.
    void ClearChats();
    void BuildChats();
    bool IsCoveredOver() const;
    float MaxChatBubbleWidth() const { return IsCoveredOver() ? CoveredWidth : OpenWidth; }

    // Seconds a message of that text stays: the base lifespan and a quarter second per
    // character, at most MaxLifespan.
    static float Lifespan(std::string_view message, float baseLifespan);
    // Text from another player as a panel shows it: at most `maxLength` characters, control
    // characters as blanks, an ellipsis where it was cut.
    static std::string Sanitised(std::string_view message,
                                 std::size_t maxLength = MaxMessageLength);
    // The chat-size setting as the stack's scale: 1 .. 2.
    static float ScaleFor(float chatSize);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void LookUp();
    // Makes one bubble at height y; returns its height, or 0 when none was made.
    float BuildBubble(const ChatMessage& message, float width, float y);

    Engine::Handle<Engine::RectTransform> rectTransform;
    Engine::Handle<Engine::CanvasGroup> workoutsCg, cbClassification, cbBackToRider, cbBackToRamp;
    bool lookedUp = false;
    static inline Engine::Handle<UIIngameChat> instance;
};
