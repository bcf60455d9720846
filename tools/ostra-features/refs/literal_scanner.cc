#include "refs/literal_scanner.h"

#include <cstring>

namespace ostra_features {
namespace {

bool IsIdentifierByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c >= 0x80;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// A candidate for a generated C++ name: 'k' and a capital or a digit.
bool LooksLikeCppName(std::string_view name) {
  return name.size() >= 2 && name[0] == 'k' &&
         ((name[1] >= 'A' && name[1] <= 'Z') || (name[1] >= '0' && name[1] <= '9'));
}

// A candidate for a flat generated name: capitals, digits and '_' only.
bool LooksLikeFlatName(std::string_view name) {
  if (name.empty() || name[0] < 'A' || name[0] > 'Z') return false;
  for (const char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// What a byte starts, for the scan's one switch: most bytes of a source
// file start nothing and cost one table look-up.
enum ByteClass : unsigned char { kOther, kWord, kQuote, kSlash, kHash, kOpen, kClose };
struct ByteClasses {
  ByteClass of[256];
  ByteClasses() : of() {
    for (int c = 0; c < 256; ++c) {
      of[c] = IsIdentifierByte(static_cast<unsigned char>(c)) ? kWord : kOther;
    }
    Set("\"'`", kQuote);
    Set("/", kSlash);
    Set("#", kHash);
    Set("([{", kOpen);
    Set(")]}", kClose);
  }
  void Set(const char* bytes, ByteClass byteClass) {
    for (; *bytes != '\0'; ++bytes) of[static_cast<unsigned char>(*bytes)] = byteClass;
  }
};
const ByteClasses kClasses;

// The bytes the skipping scan stops at in one language: what may open a
// literal, a comment or a bracket there, and the first bytes of the words
// the byte-by-byte scan does anything with (a generated name's 'k' or
// capital; in C a digit too, since a number may hold a quote as a digit
// separator). A word that starts with any other byte is looked at by
// neither scan, so passing over it with the bytes around it changes
// nothing. '\0' stops the run as well: the text's terminator bounds it.
struct StopBytes {
  bool of[256];
  explicit StopBytes(SourceLanguage language) : of() {
    of[0] = true;
    Set("\"'([{)]}");
    for (int c = 'A'; c <= 'Z'; ++c) of[c] = true;
    if (language == SourceLanguage::kPython) {
      Set("#");
    } else {
      Set("/");
    }
    if (language == SourceLanguage::kScript) Set("`");
    if (language == SourceLanguage::kC) {
      Set("k");
      for (int c = '0'; c <= '9'; ++c) of[c] = true;
    }
  }
  void Set(const char* bytes) {
    for (; *bytes != '\0'; ++bytes) of[static_cast<unsigned char>(*bytes)] = true;
  }
};
// The bytes that end a run inside a literal quoted by one byte: the quote,
// a backslash, a line break, and '\0' for the terminator.
struct QuoteStops {
  bool of[256];
  explicit QuoteStops(char quote) : of() {
    of[0] = true;
    of[static_cast<unsigned char>('\\')] = true;
    of[static_cast<unsigned char>('\n')] = true;
    of[static_cast<unsigned char>(quote)] = true;
  }
};
const QuoteStops kDoubleQuoteStops('"');
const QuoteStops kSingleQuoteStops('\'');
const QuoteStops kBacktickStops('`');

const StopBytes kStopsC(SourceLanguage::kC);
const StopBytes kStopsCSharp(SourceLanguage::kCSharp);
const StopBytes kStopsScript(SourceLanguage::kScript);
const StopBytes kStopsPython(SourceLanguage::kPython);

const StopBytes& StopsOf(SourceLanguage language) {
  switch (language) {
    case SourceLanguage::kCSharp:
      return kStopsCSharp;
    case SourceLanguage::kScript:
      return kStopsScript;
    case SourceLanguage::kPython:
      return kStopsPython;
    default:
      return kStopsC;
  }
}

class Scanner {
 public:
  Scanner(const std::string& text, SourceLanguage language, const ScanTables& tables)
      : text_(text), language_(language), tables_(tables), positions_(text) {}

  // The scan that looks at every byte: the plain form, which Run must
  // match.
  ScanResult RunByteByByte() {
    skipping_ = false;
    const std::size_t size = text_.size();
    std::size_t i = 0;
    while (i < size) i = Step(i);
    return std::move(result_);
  }

  // The same scan, passing over the runs of bytes that start nothing in a
  // tight loop on the stop table. A run may end inside a word that began
  // with a byte passed over; such a word is neither a name nor a number,
  // so the rest of it is passed over too, as the byte-by-byte scan's Word
  // would, without a look-up.
  ScanResult Run() {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.c_str());
    const bool* stop = StopsOf(language_).of;
    const std::size_t size = text_.size();
    std::size_t i = 0;
    while (i < size) {
      const std::size_t from = i;
      while (!stop[bytes[i]]) {
        if (stop[bytes[i + 1]]) {
          i += 1;
          break;
        }
        if (stop[bytes[i + 2]]) {
          i += 2;
          break;
        }
        if (stop[bytes[i + 3]]) {
          i += 3;
          break;
        }
        i += 4;
      }
      if (i >= size) break;
      const ByteClass byteClass = kClasses.of[bytes[i]];
      if (byteClass == kWord && i > from && kClasses.of[bytes[i - 1]] == kWord) {
        while (kClasses.of[bytes[i]] == kWord) ++i;
      } else if (byteClass == kOpen) {  // the commonest stops, without a call
        open_.push_back(i++);
      } else if (byteClass == kClose) {
        if (!open_.empty()) open_.pop_back();
        ++i;
      } else {
        i = Step(i);
      }
    }
    return std::move(result_);
  }

 private:
  // What the byte at `i` starts; where the scan goes on.
  std::size_t Step(std::size_t i) {
    switch (kClasses.of[static_cast<unsigned char>(text_[i])]) {
      case kOther:
        return i + 1;
      case kWord:
        return Word(i);
      case kQuote:
        return Quote(i);
      case kSlash:
        return Slash(i);
      case kHash:
        return language_ == SourceLanguage::kPython ? LineEnd(i) : i + 1;
      case kOpen:
        open_.push_back(i);
        return i + 1;
      case kClose:
        if (!open_.empty()) open_.pop_back();
        return i + 1;
    }
    return i + 1;
  }

  std::size_t LineEnd(std::size_t from) const {
    const std::size_t end = text_.find('\n', from);
    return end == std::string::npos ? text_.size() : end;
  }

  std::size_t Slash(std::size_t at) {
    if (language_ == SourceLanguage::kPython || at + 1 == text_.size()) return at + 1;
    if (text_[at + 1] == '/') return LineEnd(at);
    if (text_[at + 1] != '*') return at + 1;
    const std::size_t end = text_.find("*/", at + 2);
    return end == std::string::npos ? text_.size() : end + 2;
  }

  // An identifier, keyword or number; a generated name is looked up.
  std::size_t Word(std::size_t at) {
    const std::size_t size = text_.size();
    std::size_t end = at + 1;
    const bool number = text_[at] >= '0' && text_[at] <= '9';
    while (end < size) {
      const auto c = static_cast<unsigned char>(text_[end]);
      if (kClasses.of[c] == kWord) {
        ++end;
      } else if (number && c == '\'' && language_ == SourceLanguage::kC && end + 1 < size &&
                 IsIdentifierByte(static_cast<unsigned char>(text_[end + 1]))) {
        end += 2;  // a digit separator: 1'000'000
      } else {
        break;
      }
    }
    const char first = text_[at];
    if (first == 'k' || (first >= 'A' && first <= 'Z')) {
      NameUse(at, std::string_view(text_.data() + at, end - at));
    }
    return end;
  }

  void NameUse(std::size_t at, std::string_view word) {
    if (language_ == SourceLanguage::kC && LooksLikeCppName(word) && !tables_.cppNames.empty()) {
      CppNameUse(at, word);
    } else if (LooksLikeFlatName(word) && !tables_.flatNames.empty()) {
      const auto found = tables_.flatNames.find(word);
      if (found != tables_.flatNames.end()) result_.mentioned.push_back(found->second);
    }
  }

  // `word` as the last name of a chain A::B::kC: the longest end of the
  // chain that names a path, since the outer namespaces may be written,
  // brought in by `using`, or both.
  void CppNameUse(std::size_t at, std::string_view word) {
    std::size_t start = at;
    std::vector<std::size_t> starts{at};
    while (start >= 3 && text_[start - 1] == ':' && text_[start - 2] == ':') {
      std::size_t before = start - 2;
      while (before > 0 && IsIdentifierByte(static_cast<unsigned char>(text_[before - 1]))) {
        --before;
      }
      if (before == start - 2) break;
      start = before;
      starts.push_back(start);
    }
    const std::size_t end = at + word.size();
    for (auto from = starts.rbegin(); from != starts.rend(); ++from) {
      const auto found = tables_.cppNames.find(std::string_view(text_.data() + *from, end - *from));
      if (found != tables_.cppNames.end()) {
        result_.mentioned.push_back(found->second);
        return;
      }
    }
  }

  // Where the word written right before the quote at `at` starts (its
  // prefix: "R", "u8", "rb", "f"), or `at` for none.
  std::size_t PrefixStart(std::size_t at) const {
    std::size_t start = at;
    while (start > 0 && kClasses.of[static_cast<unsigned char>(text_[start - 1])] == kWord) --start;
    return start;
  }

  // The last byte before `at` that is no blank, 'a' for a word's, '\0' at
  // the start. A comment between is not looked through.
  char SignificantBefore(std::size_t at) const {
    while (at > 0 && IsBlank(text_[at - 1])) --at;
    if (at == 0) return '\0';
    const char c = text_[at - 1];
    return kClasses.of[static_cast<unsigned char>(c)] == kWord ? 'a' : c;
  }

  // A literal that opens at `at`.
  std::size_t Quote(std::size_t at) {
    const char quote = text_[at];
    if (quote == '`' && language_ != SourceLanguage::kScript) return at + 1;
    const std::size_t prefixStart = PrefixStart(at);
    const std::string_view prefix(text_.data() + prefixStart, at - prefixStart);
    const char before = at > 0 ? text_[at - 1] : '\0';
    const char significantBefore = SignificantBefore(prefixStart);
    if (language_ == SourceLanguage::kC) {
      if (quote == '\'') return SkipQuoted(at + 1, '\'', true);
      if (!prefix.empty() && prefix.back() == 'R') return SkipRawString(at);
      return Literal(at, '"', significantBefore, true);
    }
    if (language_ == SourceLanguage::kCSharp) {
      if (quote == '\'') return SkipQuoted(at + 1, '\'', true);
      if (IsTriple(at)) return SkipRun(at, '"');
      const bool verbatim = before == '@' || (before == '$' && at >= 2 && text_[at - 2] == '@');
      const bool interpolated = before == '$' || (before == '@' && at >= 2 && text_[at - 2] == '$');
      if (verbatim) return SkipVerbatim(at + 1);
      if (interpolated) return SkipQuoted(at + 1, '"', true);
      return Literal(at, '"', significantBefore, true);
    }
    if (language_ == SourceLanguage::kPython) {
      bool raw = false;
      bool formatted = false;
      for (const char p : prefix) {
        raw = raw || p == 'r' || p == 'R';
        formatted = formatted || p == 'f' || p == 'F' || p == 'b' || p == 'B';
      }
      const char* triple = quote == '"' ? "\"\"\"" : "'''";
      if (IsTriple(at)) {
        const std::size_t end = text_.find(triple, at + 3);
        return end == std::string::npos ? text_.size() : end + 3;
      }
      if (formatted) return SkipQuoted(at + 1, quote, true);
      return Literal(at, quote, significantBefore, !raw);
    }
    if (quote == '`') {
      // A template without substitutions is a plain string.
      const std::size_t end = SkipTemplate(at + 1);
      if (text_.find("${", at) < end) return end;
      return Looked(at, end, quote, significantBefore, true);
    }
    return Literal(at, quote, significantBefore, true);
  }

  // Whether the quote at `at` is the first of three alike.
  bool IsTriple(std::size_t at) const {
    return at + 2 < text_.size() && text_[at + 1] == text_[at] && text_[at + 2] == text_[at];
  }

  // Past the closing `quote` of a literal whose text starts at `from`; a
  // backslash escapes the next byte; `lineBound` ends it at a line break
  // too, where an unclosed literal ends in every language that has one.
  std::size_t SkipQuoted(std::size_t from, char quote, bool lineBound) const {
    const std::size_t size = text_.size();
    if (skipping_ && lineBound) return SkipQuotedByRuns(from, quote);
    std::size_t i = from;
    while (i < size) {
      const char c = text_[i];
      if (c == '\\') {
        i += 2;
      } else if (c == quote) {
        return i + 1;
      } else if (c == '\n' && lineBound) {
        return i;
      } else {
        ++i;
      }
    }
    return size;
  }

  // SkipQuoted of a literal bound by its line, passing over the runs of
  // bytes that end nothing in a tight loop.
  std::size_t SkipQuotedByRuns(std::size_t from, char quote) const {
    const bool* stop = quote == '"'    ? kDoubleQuoteStops.of
                       : quote == '\'' ? kSingleQuoteStops.of
                                       : kBacktickStops.of;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.c_str());
    const std::size_t size = text_.size();
    std::size_t i = from;
    while (i < size) {
      while (!stop[bytes[i]]) ++i;
      if (i >= size) break;
      const char c = static_cast<char>(bytes[i]);
      if (c == quote) return i + 1;
      if (c == '\n') return i;
      i += c == '\\' ? 2 : 1;  // an escape, or a '\0' of the text's own
    }
    return size;
  }

  std::size_t SkipRun(std::size_t at, char quote) const {
    std::size_t run = 0;
    while (at + run < text_.size() && text_[at + run] == quote) ++run;
    const std::size_t end = text_.find(std::string(run, quote), at + run);
    return end == std::string::npos ? text_.size() : end + run;
  }

  std::size_t SkipVerbatim(std::size_t from) const {
    std::size_t i = from;
    while ((i = text_.find('"', i)) != std::string::npos) {
      if (i + 1 < text_.size() && text_[i + 1] == '"') {
        i += 2;
        continue;
      }
      return i + 1;
    }
    return text_.size();
  }

  // R"delim( ... )delim"
  std::size_t SkipRawString(std::size_t at) const {
    const std::size_t open = text_.find('(', at + 1);
    if (open == std::string::npos || open - at > 17) return SkipQuoted(at + 1, '"', true);
    const std::string close = ")" + text_.substr(at + 1, open - at - 1) + "\"";
    const std::size_t end = text_.find(close, open + 1);
    return end == std::string::npos ? text_.size() : end + close.size();
  }

  // `...${...}...`: substitutions nest braces, and may hold templates.
  std::size_t SkipTemplate(std::size_t from) const {
    const std::size_t size = text_.size();
    std::size_t i = from;
    while (i < size) {
      const char c = text_[i];
      if (c == '\\') {
        i += 2;
      } else if (c == '`') {
        return i + 1;
      } else if (c == '$' && i + 1 < size && text_[i + 1] == '{') {
        int depth = 1;
        i += 2;
        while (i < size && depth > 0) {
          if (text_[i] == '{') ++depth;
          if (text_[i] == '}') --depth;
          if (text_[i] == '`') i = SkipTemplate(i + 1) - 1;
          ++i;
        }
      } else {
        ++i;
      }
    }
    return size;
  }

  // A plain literal: read, then looked up. It is a path a host asks for
  // when it is a whole argument of a call to a query function.
  std::size_t Literal(std::size_t at, char quote, char significantBefore, bool escapes) {
    return Looked(at, SkipQuoted(at + 1, quote, true), quote, significantBefore, escapes);
  }

  // The literal from the quote at `at` to `end`, past its closing quote.
  std::size_t Looked(std::size_t at, std::size_t end, char quote, char significantBefore,
                     bool escapes) {
    if (end < at + 2 || text_[end - 1] != quote) return end;
    // Most literals hold no escape: their text is looked up where it lies.
    const std::string_view raw(text_.data() + at + 1, end - at - 2);
    std::string read;
    if (escapes && raw.find('\\') != std::string_view::npos && !ReadValue(raw, read)) return end;
    const std::string_view value = read.empty() ? raw : std::string_view(read);
    if (!value.empty() && tables_.pathScreen.Passes(value)) {
      const auto known = tables_.paths.find(value);
      if (known != tables_.paths.end()) {
        result_.mentioned.push_back(known->second);
        return end;
      }
    }
    if ((significantBefore == '(' || significantBefore == ',') && IsWholeArgument(end) &&
        InQueryCall()) {
      result_.unknown.push_back({std::string(value), positions_.At(at)});
    }
    return end;
  }

  // `raw` with its escapes read; false for an escape that is not a plain
  // character's.
  static bool ReadValue(std::string_view raw, std::string& value) {
    value.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '\\') {
        value += raw[i];
        continue;
      }
      if (++i == raw.size()) return false;
      const char e = raw[i];
      if (e == '\\' || e == '"' || e == '\'' || e == '/' || e == '`') {
        value += e;
      } else {
        return false;
      }
    }
    return true;
  }

  bool IsWholeArgument(std::size_t end) const {
    std::size_t i = end;
    while (i < text_.size() && IsBlank(text_[i])) ++i;
    return i < text_.size() && (text_[i] == ',' || text_[i] == ')');
  }

  // Whether the innermost open bracket is the '(' of a call to a query
  // function: the name written before it.
  bool InQueryCall() const {
    if (open_.empty() || text_[open_.back()] != '(') return false;
    std::size_t end = open_.back();
    while (end > 0 && IsBlank(text_[end - 1])) --end;
    std::size_t start = end;
    while (start > 0 && kClasses.of[static_cast<unsigned char>(text_[start - 1])] == kWord) --start;
    const std::string_view name(text_.data() + start, end - start);
    return !name.empty() && tables_.functionScreen.Passes(name) &&
           tables_.queryFunctions.count(name) != 0;
  }

  const std::string& text_;
  const SourceLanguage language_;
  const ScanTables& tables_;
  PositionCounter positions_;
  ScanResult result_;
  std::vector<std::size_t> open_;  // the brackets open, by offset
  bool skipping_ = true;           // false for the byte-by-byte scan
};

}  // namespace

SourceLanguage LanguageOfFile(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return SourceLanguage::kNone;
  }
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  static const std::unordered_map<std::string, SourceLanguage> kByExtension = {
      {"c", SourceLanguage::kC},        {"h", SourceLanguage::kC},
      {"cc", SourceLanguage::kC},       {"cpp", SourceLanguage::kC},
      {"cxx", SourceLanguage::kC},      {"hh", SourceLanguage::kC},
      {"hpp", SourceLanguage::kC},      {"hxx", SourceLanguage::kC},
      {"ipp", SourceLanguage::kC},      {"inl", SourceLanguage::kC},
      {"cs", SourceLanguage::kCSharp},  {"js", SourceLanguage::kScript},
      {"mjs", SourceLanguage::kScript}, {"cjs", SourceLanguage::kScript},
      {"jsx", SourceLanguage::kScript}, {"ts", SourceLanguage::kScript},
      {"mts", SourceLanguage::kScript}, {"cts", SourceLanguage::kScript},
      {"tsx", SourceLanguage::kScript}, {"py", SourceLanguage::kPython},
      {"pyi", SourceLanguage::kPython},
  };
  const auto found = kByExtension.find(extension);
  return found == kByExtension.end() ? SourceLanguage::kNone : found->second;
}

void ScanTables::Prepare() {
  functionScreen.Prepare(queryFunctions);
  pathScreen.Prepare(paths);
}

ScanResult ScanSource(const std::string& text, SourceLanguage language, const ScanTables& tables) {
  if (language == SourceLanguage::kNone) return {};
  return Scanner(text, language, tables).Run();
}

ScanResult ScanSourceByteByByte(const std::string& text, SourceLanguage language,
                                const ScanTables& tables) {
  if (language == SourceLanguage::kNone) return {};
  return Scanner(text, language, tables).RunByteByByte();
}

}  // namespace ostra_features
