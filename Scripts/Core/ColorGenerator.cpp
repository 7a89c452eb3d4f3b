/*
 * Scales the first three digest bytes from 0..255 to 0..1 and sets full opacity.
 */
#include "Scripts/Core/ColorGenerator.h"

#include "engine/Services/Digest.h"

Engine::Color ColorGenerator::StringToColor(std::string_view input) {
    Engine::Digest::Md5Bytes digest = Engine::Digest::Md5(input);
    return Engine::Color(digest[0] / 255.0f, digest[1] / 255.0f, digest[2] / 255.0f, 1.0f);
}
