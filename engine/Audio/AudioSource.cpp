#include "engine/Audio/AudioSource.h"

namespace Engine {

TAVRIN_REGISTER_COMPONENT(AudioSource);

}  // namespace Engine
