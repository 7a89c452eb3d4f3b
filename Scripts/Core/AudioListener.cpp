/*
 * Registers the AudioListener component through the engine's macro.
 */
#include "Scripts/Core/AudioListener.h"

TAVRIN_REGISTER_COMPONENT(AudioListener);
