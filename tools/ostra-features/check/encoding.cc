#include "check/encoding.h"

#include <boost/algorithm/string/predicate.hpp>

#include "cli/text_output.h"

namespace ostra_features {
namespace {

// "UTF-32" or "UTF-16" for a document in either, by its byte-order mark
// or by the zero bytes around its first '<'; empty otherwise. UTF-32 is
// asked first: its little-endian mark begins with UTF-16's.
std::string WideEncoding(const std::string& text) {
  using boost::algorithm::starts_with;
  // The explicit length 4 keeps the zero bytes, at which a plain C string would end.
  if (starts_with(text, std::string("\xFF\xFE\0\0", 4)) ||
      starts_with(text, std::string("\0\0\xFE\xFF", 4)) ||
      starts_with(text, std::string("<\0\0\0", 4)) ||
      starts_with(text, std::string("\0\0\0<", 4))) {
    return "UTF-32";
  }
  if (starts_with(text, "\xFE\xFF") || starts_with(text, "\xFF\xFE")) return "UTF-16";
  // Without a mark, one zero byte beside the '<' decides: "<\0?\0" is UTF-16, while "<\0\0\0" has
  // already returned as UTF-32 above.
  if (text.size() >= 2 &&
      ((text[0] == '<' && text[1] == '\0') || (text[0] == '\0' && text[1] == '<'))) {
    return "UTF-16";
  }
  return "";
}

// The encoding the XML declaration names, or empty.
std::string DeclaredEncoding(const std::string& text) {
  std::size_t start = boost::algorithm::starts_with(text, "\xEF\xBB\xBF") ? 3 : 0;
  if (text.compare(start, 5, "<?xml") != 0) return "";
  const std::size_t end = text.find("?>", start);
  // A declaration that is never closed is searched in its first 200 bytes, not through the whole
  // document.
  const std::string declaration = text.substr(start, end == std::string::npos ? 200 : end - start);
  const std::size_t key = declaration.find("encoding");
  if (key == std::string::npos) return "";
  const std::size_t quote = declaration.find_first_of("'\"", key);
  if (quote == std::string::npos) return "";
  // The value ends at the same kind of quote that opened it, so encoding='UTF-8' gives UTF-8 and a
  // double quote would not close it.
  const std::size_t close = declaration.find(declaration[quote], quote + 1);
  if (close == std::string::npos) return "";
  return declaration.substr(quote + 1, close - quote - 1);
}

bool NamesUtf8(const std::string& encoding) {
  // ASCII names pass too, since ASCII text has the same bytes in UTF-8.
  for (const char* name : {"UTF-8", "UTF8", "US-ASCII", "ASCII"}) {
    if (boost::algorithm::iequals(encoding, name)) return true;
  }
  return false;
}

}  // namespace

std::vector<Finding> EncodingFindings(const std::string& text) {
  const std::string wide = WideEncoding(text);
  if (!wide.empty()) {
    return {{Position{1, 1}, rules::kNotUtf8, "",
             "the document is in " + wide +
                 ", but the library reads every document as UTF-8 and transcodes nothing: save "
                 "it as UTF-8"}};
  }
  const std::string encoding = DeclaredEncoding(text);
  if (encoding.empty() || NamesUtf8(encoding)) return {};
  return {{Position{1, 1}, rules::kNotUtf8, "",
           "the XML declaration names the encoding '" + ShowName(encoding) +
               "', but the library reads every document as UTF-8 and transcodes nothing: a name "
               "or value with a character outside ASCII reaches a host as other bytes (save the "
               "document as UTF-8 and declare encoding=\"UTF-8\")"}};
}

}  // namespace ostra_features
