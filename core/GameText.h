// Conversion between the game character set (one byte a character) and
// UTF-8, through the character map.
#pragma once

#include <string>

// Every byte through the character map to its code point, encoded as UTF-8.
std::string GameTextToUtf8(const std::string& game);
// Every code point of the UTF-8 text to one game byte; a malformed sequence
// counts as U+FFFD, a code point above U+FFFF as its two UTF-16 units.
std::string Utf8ToGameText(const std::string& utf8);
