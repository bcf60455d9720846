// Formatting helpers: aligned tables, quoted values and JSON strings.
//
// Names and values come from documents byte for byte, so they may hold
// control characters and bytes that are not UTF-8. Every helper here keeps
// one item on one line and output that a terminal or a JSON parser reads
// as intended.

#ifndef OSTRA_TOOLS_OSTRA_FEATURES_CLI_TEXT_OUTPUT_H_
#define OSTRA_TOOLS_OSTRA_FEATURES_CLI_TEXT_OUTPUT_H_

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "ostra/feature_manager.h"

namespace ostra_features {

// Rows of cells printed with every column but the last padded to its widest
// cell and two spaces between columns; trailing blanks are dropped. Widths
// are counted in the columns a terminal gives the text (DisplayWidth).
// Cells are printed as given: pass names through ShowName first.
class Table {
 public:
  void AddRow(std::vector<std::string> cells);
  void Print(std::ostream& out) const;

 private:
  std::vector<std::vector<std::string>> rows_;
};

// The terminal columns `text` takes: one per UTF-8 character, two for East
// Asian wide and full-width characters, none for combining marks; a byte
// that is not UTF-8 counts one.
std::size_t DisplayWidth(const std::string& text);

// True when `text` holds a control character or a byte that is not part
// of a UTF-8 character, which a terminal would not show as it is.
bool NeedsEscapes(const std::string& text);

// `text` in double quotes, with '"' and '\' escaped, control characters as
// \n, \t, \r or \xHH, bytes that are not UTF-8 as \xHH, and characters a
// terminal shows as a blank or not at all (no-break and other spaces,
// zero-width marks, the byte-order mark) as \uXXXX.
std::string EscapedInQuotes(const std::string& text);

// True when a table or a message would show `text` as something else:
// a blank at either edge ("Cloud/Share " reads as "Cloud/Share"), a
// control character, a byte that is not UTF-8, or an invisible character.
// The one rule for when a path or name is shown quoted.
bool HiddenInTable(const std::string& text);

// A feature path or name for display: as it is, unless HiddenInTable, then
// EscapedInQuotes.
std::string ShowName(const std::string& text);

// A name in a message: 'name', or, for one HiddenInTable, ShowName's
// escaped double-quoted form alone, which is quoted already.
std::string Quoted(const std::string& text);

// `text` as is when it is a plain word, otherwise EscapedInQuotes, so that
// values with blanks or nothing at all stay visible.
std::string QuoteIfNeeded(const std::string& text);

// name=value pairs separated by one space, each through QuoteIfNeeded.
std::string FormatProperties(const ostra::FeaturePropertyList& properties);

// `text` as a JSON string literal: always valid JSON. '"', '\' and control
// characters are escaped (\n, \t, \r, \u00XX); each byte that is not part
// of a UTF-8 character becomes U+FFFD, the replacement character, written
// \ufffd; everything else passes through as UTF-8.
std::string JsonString(const std::string& text);

// A value in a GitHub Actions workflow command
// ("::warning file=F,line=L,col=C,title=T::MESSAGE"), escaped as the runner
// reads it back: '%', CR and LF always, and ':' and ',' too in a
// `property` (file=, title=), where they would end the value.
std::string GithubEscaped(const std::string& text, bool property);

}  // namespace ostra_features

#endif  // OSTRA_TOOLS_OSTRA_FEATURES_CLI_TEXT_OUTPUT_H_
