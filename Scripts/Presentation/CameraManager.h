#pragma once

// The race cameras' registry. So far only the render distance the settings write (0..1);
// the cameras that read it come with the broadcast director.
class CameraManager {
public:
    static inline float FarClipPlane = 0.8f;
};
