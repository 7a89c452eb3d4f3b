#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text that the servers or other players send (news, event names, rider names) as a screen
// shows it: at most a given number of characters, cut with "…", with no control characters
// but line breaks (and none of those in a one-line field). Set it through a plain-text
// setter, so no markup of theirs is ever interpreted.
namespace ServerText {

constexpr std::size_t NameLength = 40;
constexpr std::size_t EventNameLength = 60;
constexpr std::size_t NewsLength = 600;

std::string Capped(std::string_view text, std::size_t maxCharacters, bool keepLineBreaks = false);

}  // namespace ServerText
