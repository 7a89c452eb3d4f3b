/*
 * Keeps one audio source playing songs that fit the state of the game. Update derives the state
 * from World every frame and overwrites what SetState left there; both then go through Apply,
 * which alone starts and stops songs. Apply compares the state with lastState and silentState to
 * tell a song still playing from one that has ended or a state with nothing to play.
 */
#include "Scripts/Presentation/Music.h"

#include "Scripts/Presentation/Audio.h"
#include "Scripts/World/World.h"
#include "engine/Audio/AudioClipCodec.h"
#include "engine/Audio/AudioSource.h"

void Music::Reflect(Engine::TypeBuilder<Music>& t) {
    t.Field("mainTitleSong", &Music::mainTitleSong)
        .Field("titleSongs", &Music::titleSongs)
        .Field("gameplaySongs", &Music::gameplaySongs)
        .Field("podiumSongs", &Music::podiumSongs);
}

void Music::Awake() {
    if (!Engine::ClaimSingleton(instance, *this))
        return;
    // A fixed seed, so the sequence of random draws starts the same way in every run.
    random.Seed(0x6D757369ULL);
}

void Music::Start() {
    audioSource = GetComponent<Engine::AudioSource>();
    if (!audioSource)
        audioSource = gameObject->AddComponent<Engine::AudioSource>();
    audioSource->outputAudioMixerGroup = Audio::MusicMixer();
}

const Engine::AudioSource* Music::Source() const {
    return audioSource.Get();
}

void Music::SetMusicalState(MusicalState value) {
    if (Music* music = Instance())
        music->SetState(value);
}

// Before Start has found the audio source, Apply returns early and only the state is kept.
void Music::SetState(MusicalState value) {
    state = value;
    Apply();
}

std::shared_ptr<Engine::AudioClip> Music::RandomClip(
    const std::vector<std::shared_ptr<Engine::AudioClip>>& clips, Engine::RandomSource& random) {
    if (clips.empty())
        return nullptr;
    // The index must stay below the size, so this relies on the integer Range leaving out its
    // upper bound.
    return clips[static_cast<std::size_t>(random.Range(0, static_cast<int>(clips.size())))];
}

// Avoids playing a title song twice in a row: with A, B and C in the list and B just played, it
// draws from A and C. Empty entries are passed over.
std::shared_ptr<Engine::AudioClip> Music::NextTitleSong(const Engine::AudioClip* previous) {
    std::vector<std::shared_ptr<Engine::AudioClip>> others;
    for (const auto& song : titleSongs) {
        if (song && song.get() != previous)
            others.push_back(song);
    }
    // Only the song just played in the list: it plays again.
    return others.empty() ? RandomClip(titleSongs, random) : RandomClip(others, random);
}

void Music::Update() {
    const World* world = World::Instance();
    // The podium is tested first, so it wins even if the world still counts as in game.
    if (world != nullptr && world->PodiumActive)
        state = MusicalState::Podium;
    else if (world != nullptr && world->InGame())
        state = MusicalState::Gameplay;
    else
        state = MusicalState::Title;
    Apply();
}

void Music::Apply() {
    Engine::AudioSource* source = audioSource.Get();
    if (source == nullptr)
        return;
    if (state == MusicalState::None) {
        if (source->IsPlaying())
            source->Stop();
        return;
    }
    // The same state with nothing playing means the song has ended, so the code goes on to choose
    // another, unless this state is already known to have no song.
    if (state == lastState && (source->IsPlaying() || state == silentState))
        return;
    // Read before the clip is replaced: it still names the last song after that has ended, and
    // NextTitleSong needs it.
    const std::shared_ptr<Engine::AudioClip> previous = source->clip;
    // A looping song would never stop playing, and the test above would never see its end.
    source->loop = false;
    source->volume = 0.1f;
    std::shared_ptr<Engine::AudioClip> song;
    switch (state) {
        case MusicalState::Podium:
            source->volume = 0.5f;
            song = RandomClip(podiumSongs, random);
            break;
        case MusicalState::Gameplay:
            source->volume = 0.55f;
            song = RandomClip(gameplaySongs, random);
            break;
        default:
            // The main title song opens the title music once; later title songs come from the
            // list.
            if (!playedMainTitleSong && mainTitleSong) {
                song = mainTitleSong;
                playedMainTitleSong = true;
            } else {
                song = NextTitleSong(previous.get());
            }
            break;
    }
    lastState = state;
    source->clip = song;
    if (!song) {
        if (source->IsPlaying())
            source->Stop();
        silentState = state;
        return;
    }
    silentState = MusicalState::None;
    source->Play();
}

TAVRIN_REGISTER_COMPONENT(Music);
