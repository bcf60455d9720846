// Documents in another encoding than UTF-8.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/encoding.h"

namespace {

using ostra_features::Finding;

// A start is told by its byte-order mark or by the zero bytes around '<'. FF FE opens the
// little-endian mark of both encodings; two zero bytes after it decide for UTF-32.
TEST(CheckEncoding, NamesTheWideEncodingADocumentIsIn) {
  const struct {
    // Built with an explicit length, since a plain literal would end at its first zero byte.
    std::string start;
    const char* encoding;
  } cases[] = {
      {std::string("\xFF\xFE<\0F\0", 6), "UTF-16"},
      {std::string("\xFE\xFF\0<\0F", 6), "UTF-16"},
      {std::string("<\0F\0", 4), "UTF-16"},
      {std::string("\xFF\xFE\0\0<\0\0\0", 8), "UTF-32"},
      {std::string("\0\0\xFE\xFF\0\0\0<", 8), "UTF-32"},
      {std::string("<\0\0\0F\0\0\0", 8), "UTF-32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding + std::string(" ") + std::to_string(&c - cases));
    const std::vector<Finding> findings = ostra_features::EncodingFindings(c.start);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_NE(findings[0].message.find(std::string("is in ") + c.encoding + ","), std::string::npos)
        << findings[0].message;
  }
}

}  // namespace
