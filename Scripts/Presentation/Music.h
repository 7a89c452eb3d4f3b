#pragma once

#include <memory>
#include <vector>

#include "engine/Audio/AudioClip.h"
#include "engine/Core/RandomSource.h"
#include "engine/Engine.h"

namespace Engine {
class AudioSource;
}

enum class MusicalState { None = 0, Title = 1, Gameplay = 2, Podium = 3 };

// The soundtrack: title songs outside rides, gameplay songs during a ride, podium songs
// during the podium ceremony, one random song after another through the music mixer. A song
// plays to its end and is followed by another of the same state; a change of state cuts to a
// new song at once; asking again for the state that plays changes nothing.
class Music : public Engine::Component {
    TAVRIN_COMPONENT(Music, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<Music>& t);
    static Music* Instance() { return instance.Get(); }

    std::shared_ptr<Engine::AudioClip> mainTitleSong;
    std::vector<std::shared_ptr<Engine::AudioClip>> titleSongs, gameplaySongs, podiumSongs;
    bool playedMainTitleSong = false;

    MusicalState State() const { return state; }
    // Sets the state and applies it at once.
    void SetState(MusicalState value);
    // The start screen's call: the scene's music, when there is one, takes the state.
    static void SetMusicalState(MusicalState value);
    // A uniformly random clip of the list; none for an empty list.
    static std::shared_ptr<Engine::AudioClip> RandomClip(
        const std::vector<std::shared_ptr<Engine::AudioClip>>& clips, Engine::RandomSource& random);
    const Engine::AudioSource* Source() const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Apply();
    std::shared_ptr<Engine::AudioClip> NextTitleSong(const Engine::AudioClip* previous);

    static inline Engine::Handle<Music> instance;
    Engine::Handle<Engine::AudioSource> audioSource;
    MusicalState state = MusicalState::None, lastState = MusicalState::None;
    // A state with no song to play: not retried every frame until the state changes.
    MusicalState silentState = MusicalState::None;
    Engine::RandomSource random;
};
