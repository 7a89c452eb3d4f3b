/*
 * Registers the AudioSource component through the engine's macro.
 */
#include "Scripts/Core/AudioSource.h"

TAVRIN_REGISTER_COMPONENT(AudioSource);
