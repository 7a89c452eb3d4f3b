#include "engine/Audio/AudioListener.h"

namespace Engine {

TAVRIN_REGISTER_COMPONENT(AudioListener);

}  // namespace Engine
