#pragma once

namespace Engine {

// Whether a named message with no component answering it is an error.
enum class SendMessageOptions { DontRequireReceiver, RequireReceiver };

}  // namespace Engine
