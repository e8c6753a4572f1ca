#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The length of the well-formed UTF-8 sequence that starts at `at`, or 0 when the byte there
// starts none: no overlong forms, no surrogates, nothing above U+10FFFF, nothing cut off.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// The code point of the well-formed sequence of `length` bytes at `at`.
char32_t DecodeUtf8(std::string_view text, std::size_t at, std::size_t length);

// Appends the UTF-8 form of `codePoint`, which must be a scalar value.
void AppendUtf8(std::string& text, char32_t codePoint);
