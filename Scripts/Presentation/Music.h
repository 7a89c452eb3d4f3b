#pragma once

enum class MusicalState { None = 0, Title = 1, Gameplay = 2, Podium = 3 };

// The music's state. So far a store of the state asked for; the songs come with the music
// player.
class Music {
public:
    static inline MusicalState State = MusicalState::None;
    static void SetMusicalState(MusicalState state) { State = state; }
};
