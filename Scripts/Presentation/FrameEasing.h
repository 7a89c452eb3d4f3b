#pragma once

namespace FrameEasing {

// The share of the way to its goal that an easing of `rate` x the frame time a frame covers
// in `elapsed` seconds of frames of `frameTime`: what a drawn frame that stands for several
// frames eases by. Exactly one frame's clamped share when the two times are equal.
float Share(float rate, float frameTime, float elapsed);

}  // namespace FrameEasing
