#pragma once

// The in-race menu. So far only whether other riders' name tags show, which the settings
// write; the menu that reads it comes with the ride screens.
class UIIngameMenu {
public:
    static inline bool NametagsShow = true;
};
