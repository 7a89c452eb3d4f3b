#pragma once

// STAND-IN for the in-race main screen: whether other riders' name tags show, which the
// settings write, and the classification button a finish shows. The screen replaces it.
class UIIngameMenu {
public:
    static inline bool NametagsShow = true;
    // Path of the button that opens the classification, under the global menu container.
    static constexpr const char* ClassificationButtonPath = "GameUI/Ingame/ClassificationButton";

    // Shows the classification button (opaque and interactive); nothing without the button.
    static void ShowClassificationButton();
};
