/*
 * Keeps two child labels showing the distance: Start looks them up once, and Update rewrites both
 * when the number differs from the one last written.
 */
#include "Scripts/Routes/DistSign.h"

#include <string>

namespace {

Engine::Handle<Engine::Text> ChildText(const Engine::GameObject& owner, const char* path) {
    Engine::Transform* child = owner.transform.Find(path);
    return child != nullptr ? child->gameObject->GetComponent<Engine::Text>()
                            : Engine::Handle<Engine::Text>();
}

}  // namespace

void DistSign::Reflect(Engine::TypeBuilder<DistSign>& t) {
    t.Field("distance", &DistSign::distance);
}

void DistSign::Start() {
    labelFront = ChildText(*gameObject, "Label");
    labelRear = ChildText(*gameObject, "LabelRear");
}

void DistSign::Update() {
    // The written flag forces the first write; without it a distance of 0 would equal the initial
    // lastDist and never reach the labels.
    if (written && distance == lastDist)
        return;
    const std::string text = std::to_string(distance) + " m";
    for (Engine::Text* label : {labelFront.Get(), labelRear.Get()}) {
        // A board lacking one of the labels still gets the other written.
        if (label != nullptr)
            label->SetText(text);
    }
    lastDist = distance;
    written = true;
}

TAVRIN_REGISTER_COMPONENT(DistSign);
