// UTF-8 as the client reads and repairs it. Every text the client sends, stores or shows is
// valid UTF-8; a byte that forms no UTF-8 sequence is taken as Latin-1. The secrets of a run
// are remembered in the repaired form too, so this sits below everything that hides them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zol {

// Length of the well-formed UTF-8 sequence at text[pos] (no overlong forms, surrogates or
// values past U+10FFFF), or 0 when the byte there starts none.
std::size_t utf8SequenceLength(std::string_view text, std::size_t pos);

// True when the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view text);

// Valid UTF-8 passes unchanged; every other byte is taken as Latin-1 and encoded. Stops at the
// first zero byte.
std::string repairedUtf8(std::string_view text);

}  // namespace zol
