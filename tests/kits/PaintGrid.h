/*
 * Turns a pixel buffer into lines of characters, so tests can compare small pictures as text and
 * failures can be read by eye. The buffer must hold width * height pixels, bottom row first.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/Math/Color.h"

// A picture as text, top row first: '.' white, '#' black, 'r' red, '_' transparent, '?' else.
inline std::vector<std::string> PaintGrid(const std::vector<Engine::Color32>& pixels, int width,
                                          int height) {
    std::vector<std::string> rows;
    for (int row = height - 1; row >= 0; --row) {
        std::string line;
        for (int column = 0; column < width; ++column) {
            const Engine::Color32 p = pixels[static_cast<std::size_t>(row * width + column)];
            // Tested before the colours, so a pixel with zero alpha prints as '_' whatever its
            // red, green and blue hold.
            if (p.a == 0)
                line += '_';
            else if (p == Engine::Color32(255, 255, 255, 255))
                line += '.';
            else if (p == Engine::Color32(0, 0, 0, 255))
                line += '#';
            else if (p == Engine::Color32(255, 0, 0, 255))
                line += 'r';
            else
                line += '?';
        }
        rows.push_back(line);
    }
    return rows;
}

// Being inline, these can sit in a header that several test sources include.
inline const Engine::Color32 White{255, 255, 255, 255};
inline const Engine::Color32 Black{0, 0, 0, 255};
inline const Engine::Color32 Red{255, 0, 0, 255};
