#include "check/confusables.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace ostra_features {
namespace {

struct Confusable {
  std::uint32_t codePoint;
  char ascii;
};

// Cyrillic and Greek letters that most fonts draw like a Latin one.
constexpr Confusable kCyrillic[] = {
    {0x0405, 'S'}, {0x0406, 'I'}, {0x0408, 'J'}, {0x0410, 'A'}, {0x0412, 'B'}, {0x0415, 'E'},
    {0x041A, 'K'}, {0x041C, 'M'}, {0x041D, 'H'}, {0x041E, 'O'}, {0x0420, 'P'}, {0x0421, 'C'},
    {0x0422, 'T'}, {0x0423, 'Y'}, {0x0425, 'X'}, {0x0430, 'a'}, {0x0435, 'e'}, {0x043E, 'o'},
    {0x0440, 'p'}, {0x0441, 'c'}, {0x0443, 'y'}, {0x0445, 'x'}, {0x0455, 's'}, {0x0456, 'i'},
    {0x0458, 'j'}, {0x04BB, 'h'}, {0x0501, 'd'}, {0x051B, 'q'}, {0x051D, 'w'}};
constexpr Confusable kGreek[] = {{0x0391, 'A'}, {0x0392, 'B'}, {0x0395, 'E'}, {0x0396, 'Z'},
                                 {0x0397, 'H'}, {0x0399, 'I'}, {0x039A, 'K'}, {0x039C, 'M'},
                                 {0x039D, 'N'}, {0x039F, 'O'}, {0x03A1, 'P'}, {0x03A4, 'T'},
                                 {0x03A5, 'Y'}, {0x03A7, 'X'}, {0x03B9, 'i'}, {0x03BD, 'v'},
                                 {0x03BF, 'o'}, {0x03C1, 'p'}, {0x03C5, 'u'}};
// U+FF01 to U+FF5E are the full-width forms of '!' to '~'.
constexpr std::uint32_t kFullWidthFirst = 0xFF01;
constexpr std::uint32_t kFullWidthLast = 0xFF5E;
constexpr std::uint32_t kFullWidthOffset = 0xFEE0;

// One character of the text: its code point (the byte itself where the
// bytes are no UTF-8) and its bytes.
struct Character {
  std::uint32_t codePoint;
  std::size_t offset;
  std::size_t length;
};

std::vector<Character> Decode(const std::string& text) {
  std::vector<Character> characters;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80    ? 1
                         : lead >= 0xF0 ? 4
                         : lead >= 0xE0 ? 3
                         : lead >= 0xC0 ? 2
                                        : 1;
    std::uint32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
      if ((next & 0xC0) != 0x80) {
        length = 1;
        codePoint = lead;
        break;
      }
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    characters.push_back({codePoint, i, length});
    i += length;
  }
  return characters;
}

// The ASCII character `codePoint` looks like, with its script, or 0.
char AsciiLookAlike(std::uint32_t codePoint, const char*& script) {
  if (codePoint >= kFullWidthFirst && codePoint <= kFullWidthLast) {
    script = "full-width";
    return static_cast<char>(codePoint - kFullWidthOffset);
  }
  const auto find = [&](const auto& table, const char* name) -> char {
    const auto found = std::find_if(std::begin(table), std::end(table),
                                    [&](const Confusable& c) { return c.codePoint == codePoint; });
    if (found == std::end(table)) return 0;
    script = name;
    return found->ascii;
  };
  const char cyrillic = find(kCyrillic, "Cyrillic");
  return cyrillic != 0 ? cyrillic : find(kGreek, "Greek");
}

bool IsAsciiLetter(std::uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(std::uint32_t c) { return c >= '0' && c <= '9'; }

// ASCII characters other than letters and digits part words ('/' parts a
// path's components, '_' a language's parts); every other character is
// part of a word.
bool PartsWords(std::uint32_t c) { return c < 0x80 && !IsAsciiLetter(c) && !IsAsciiDigit(c); }

// Whether the look-alikes of the word characters[begin, end) count: where
// the word also holds an ASCII letter ("Rulеr"), or reads wholly as ASCII
// ("Рор") in a text that holds ASCII letters elsewhere. A word written in
// its own script among Latin ones ("Tools/Редактор") is no slip.
bool LookAlikesCount(const std::vector<Character>& characters, std::size_t begin, std::size_t end,
                     bool latinElsewhere) {
  bool asciiLetter = false;
  bool readsAsAscii = true;
  for (std::size_t i = begin; i < end; ++i) {
    const std::uint32_t c = characters[i].codePoint;
    const char* script = "";
    asciiLetter = asciiLetter || IsAsciiLetter(c);
    readsAsAscii = readsAsAscii && (c < 0x80 || AsciiLookAlike(c, script) != 0);
  }
  return asciiLetter || (readsAsAscii && latinElsewhere);
}

}  // namespace

LookAlike FindLookAlike(const std::string& text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) return {};
  const std::vector<Character> characters = Decode(text);
  const bool latin = std::any_of(characters.begin(), characters.end(),
                                 [](const Character& c) { return IsAsciiLetter(c.codePoint); });
  LookAlike found;
  std::string looks;
  std::size_t wordEnd = 0;
  bool wordCounts = false;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const Character& character = characters[i];
    if (i >= wordEnd && !PartsWords(character.codePoint)) {
      wordEnd = i;
      while (wordEnd < characters.size() && !PartsWords(characters[wordEnd].codePoint)) ++wordEnd;
      wordCounts = LookAlikesCount(characters, i, wordEnd, latin);
    }
    const char* script = "";
    const char ascii = AsciiLookAlike(character.codePoint, script);
    const bool counts =
        ascii != 0 && ((i < wordEnd && wordCounts) || std::string(script) == "full-width");
    if (!counts) {
      looks += text.substr(character.offset, character.length);
      continue;
    }
    looks += ascii;
    if (!found.description.empty()) continue;
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character.codePoint));
    found.description =
        "'" + text.substr(character.offset, character.length) + "' (" + code + ", " + script + ")";
  }
  if (!found.description.empty()) found.looksLike = looks;
  return found;
}

}  // namespace ostra_features
