#pragma once

#include <cstddef>
#include <cstdint>

// Small helpers over Shift-JIS (CP932) text and numbers. Text is walked as unsigned bytes.

inline constexpr std::size_t kFullWidthNumberSize = 21;

enum SjisByteKind : int { kSjisSingle = 0, kSjisLead = 1, kSjisTrail = 2 };

// Decimal digits of `value`; 1 for 0 and for every negative value.
std::int32_t CountDigits(std::int32_t value);

// Writes `value` in full-width digits ("０" to "９"), NUL-terminated, into `out`, which holds
// at least kFullWidthNumberSize bytes. Negative values are written as "０".
void FormatFullWidthNumber(char* out, std::int32_t value);

// Replaces in place every occurrence of `find` in `text` that starts a character (never one
// that begins on the trail byte of a double-byte character), left to right; text produced
// by a replacement is never searched again. `capacity` is the size of the buffer: the result is
// cut at a character boundary so that it and its NUL fit. An empty `find` changes nothing.
char* ReplaceAll(char* text, std::size_t capacity, const char* find, const char* repl);

template <std::size_t N> char* ReplaceAll(char (&text)[N], const char* find, const char* repl)
{
    return ReplaceAll(text, N, find, repl);
}

// Whether the byte at `pos` is a single-byte character, a lead byte or a trail byte;
// kSjisSingle at or past the terminating NUL (or for a negative position).
int GetSjisByteKind(const char* text, std::int32_t pos);

// The part of `path` after its last "/", or the whole path when it has none.
const char* GetFileNamePart(const char* path);

// Turns every "\\" that is a character of its own into "/"; the 0x5C trail byte of a
// double-byte character stays.
void ConvertBackslashesToSlashes(char* text);
