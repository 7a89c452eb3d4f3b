#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"

// Test components that write every engine call they receive into one shared journal.
struct Journal {
    std::vector<std::string> entries;
    void Add(std::string entry) { entries.push_back(std::move(entry)); }
    void Clear() { entries.clear(); }
};

class Recorder : public Engine::Component {
    TAVRIN_COMPONENT(Recorder, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<Recorder>& t);

    // Recorders made from scene data write to this journal.
    static inline Journal* sceneJournal = nullptr;
    Journal* journal = sceneJournal;
    std::string label = "r";
    int count = 0;
    float speed = 1.0f;
    Engine::Vector3 offset;
    Engine::Handle<Engine::GameObject> target;
    Engine::Handle<Recorder> peer;
    std::optional<Engine::Handle<Engine::GameObject>> maybeTarget;
    std::vector<std::string> words;
    Engine::TemplateRef prefab;

    void OnPing() { Note("OnPing"); }
    void OnValue(int value) { Note("OnValue " + std::to_string(value)); }
    void OnThrow() { throw std::runtime_error("handler failed"); }

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const std::string& what) {
        if (journal != nullptr)
            journal->Add(label + "." + what);
    }
};

// Answers one message that Recorder answers too, to show several receivers of one name.
class SecondReceiver : public Engine::Component {
    TAVRIN_COMPONENT(SecondReceiver, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<SecondReceiver>& t) {
        t.Message("OnPing", &SecondReceiver::OnPing);
    }
    int pings = 0;
    void OnPing() { ++pings; }
};

// A derived recorder: inherits the fields and messages, overrides one handler.
class DerivedRecorder : public Recorder {
    TAVRIN_COMPONENT(DerivedRecorder, Recorder)
public:
    static void Reflect(Engine::TypeBuilder<DerivedRecorder>& t) {
        t.Field("extra", &DerivedRecorder::extra);
        t.Message("OnPing", &DerivedRecorder::OnDerivedPing);
    }
    int extra = 0;
    int derivedPings = 0;
    void OnDerivedPing() { ++derivedPings; }
};
