#pragma once

// Text of reals without a stream.

// Writes v as printf's "%.<precision>g" writes it in the C locale (the form
// of std::to_chars with std::chars_format::general and that precision), 1 <=
// precision <= 17, and returns the end of the text, which has no terminating
// zero. `texte` must hold 32 characters.
//
// The usual magnitudes are written from exact integer arithmetic; the others
// (very small or large values, infinities, NaN) go to std::to_chars, so the
// text is always the same as that of std::to_chars.
char* ecritReelGeneral(char* texte, double v, int precision);
