#pragma once
// Control characters in text written for other programs or a terminal, where they would break
// a line of fields or move the cursor: which they are, and how they are written instead.
#include <QString>

namespace tv {

// The C0 controls, DEL and the C1 controls (Unicode's category Cc).
constexpr bool isControlCharacter(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}
// The marks, embeddings, overrides and isolates of bidirectional text (U+061C, U+200E, U+200F,
// U+202A-U+202E, U+2066-U+2069): on a terminal they reorder what follows them, so that a word
// or an address can show reversed or as something else.
constexpr bool isBidiControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}
// "\xHH" for a control character (HH in lower-case hexadecimal), "\uHHHH" for one above U+00FF.
QString controlEscape(char16_t c);

} // namespace tv
