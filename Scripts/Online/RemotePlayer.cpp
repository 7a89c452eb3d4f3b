/*
 * Registers the RemotePlayer component with the engine; its methods are inline.
 */
#include "Scripts/Online/RemotePlayer.h"

TAVRIN_REGISTER_COMPONENT(RemotePlayer);
