/*
 * Small text and number helpers: ASCII case-blind comparison, trimming at a NUL, half-to-even
 * rounding, UTF-8 character counting and cutting, and random digits. CutToCharacters and
 * CountCharacters both step by CharacterLength, so they agree on where characters start.
 */
#include "common/ModulePublicFunction.h"

#include <cmath>

namespace tarvelo::ModulePublicFunction {

namespace {

// Lowers only A to Z; every other byte, UTF-8 bytes included, compares as it is.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithIgnoringCase(a, b);
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
  }
  return true;
}

std::string TrimAtNull(std::string_view text) {
  const auto nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  // " ab \0zz" gives "ab"; text that is empty or all spaces before the NUL gives "".
  return std::string(text.substr(first, last - first + 1));
}

double RoundHalfEven(double value) {
  const double lower = std::floor(value);
  const double fraction = value - lower;
  if (fraction < 0.5) return lower;
  if (fraction > 0.5) return lower + 1.0;
  // Exact halves go to the even neighbour. 2.5 gives 2; for -2.5 the lower value is -3, which is
  // odd, so it gives -2.
  return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

std::size_t CharacterLength(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 1;
  // Lead bytes C2–DF, E0–EF and F0–F4 start 2-, 3- and 4-byte sequences. Any other byte counts as
  // one, a stray continuation byte included.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (i + length > text.size()) return 1;
  for (std::size_t k = 1; k < length; ++k) {
    // Each following byte must have the form 10xxxxxx: C3 A9 gives 2, while C3 41 gives 1.
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}


std::string CutToCharacters(std::string_view text, std::size_t maxChars) {
  std::size_t i = 0;
  for (std::size_t count = 0; count < maxChars && i < text.size(); ++count) {
    i += CharacterLength(text, i);
  }
  return std::string(text.substr(0, i));
}

std::size_t CountCharacters(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += CharacterLength(text, i)) ++count;
  return count;
}

std::string RandomDigits(std::int32_t count, std::mt19937& generator) {
  // Digits run from 2 to 8 inclusive; a count of 0 or less leaves the loop unrun.
  std::uniform_int_distribution<int> digit(2, 8);
  std::string digits;
  for (std::int32_t i = 0; i < count; ++i) digits += static_cast<char>('0' + digit(generator));
  return digits;
}

}  // namespace tarvelo::ModulePublicFunction
