#pragma once

// Which side of the front end the player is on.
enum class GameMode {
    Campaign = 0,
    Multiplayer = 1,
};
