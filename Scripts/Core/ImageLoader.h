#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/UI/RawImage.h"

// Puts a picture fetched from a web address into an interface image.
class ImageLoader {
public:
    // Pictures larger than this are not received.
    static constexpr std::size_t MaximumImageBytes = std::size_t{8} * 1024 * 1024;

    // Fetches the PNG at an http or https address and, once it has arrived and decoded,
    // shows it in the image (and sets the ratio of an aspect-ratio fitter on its object to
    // the picture's width / height). Any failure is logged once and leaves the image as it
    // was. Start it as a routine; it ends early when the image goes away.
    static Engine::Routine LoadImageAsync(std::string url, Engine::RawImage& rawImage);

    // Pictures the game servers name are smaller and come only from where the game trusts.
    static constexpr std::size_t MaximumServerImageBytes = std::size_t{2} * 1024 * 1024;
    static constexpr float ServerImageTimeoutSeconds = 10.0f;
    // An https address, or one under the web service's own base address; nothing else.
    static bool IsServerImageAddress(std::string_view url);
    // As LoadImageAsync, for a picture a server names: refused unless IsServerImageAddress,
    // at most MaximumServerImageBytes, given up after ServerImageTimeoutSeconds.
    static Engine::Routine LoadServerImageAsync(std::string url, Engine::RawImage& rawImage);

private:
    static Engine::Routine Load(std::string url, Engine::RawImage& rawImage, std::size_t maxBytes,
                                float timeoutSeconds);
};
