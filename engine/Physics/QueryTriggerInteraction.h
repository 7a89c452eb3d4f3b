#pragma once

namespace Engine {

// Whether a query reports trigger volumes.
enum class QueryTriggerInteraction { Collide, Ignore };

}  // namespace Engine
