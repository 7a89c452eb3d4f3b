/*
 * Registers the Notes component, which holds text and runs nothing.
 */
#include "Scripts/UI/Notes.h"

TAVRIN_REGISTER_COMPONENT(Notes);
