// Where a rejected document is at fault: its line is 1 plus the line
// feeds before the fault in the document's bytes, its column 1 plus the
// code points between the line's start and the fault, whatever the reader
// counted. A table of planted faults of every kind the reader and the
// library's own checks raise, through every form that reports the place.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ostra/feature_manager_c.h"

namespace {

struct PlantedFault {
  const char* name;
  std::string document;
  const char* message;
  std::uint64_t line;
  std::uint64_t column;
};

std::string NestedLines(int depth) {
  std::string document;
  for (int i = 0; i < depth; ++i) document += "<a>\n";
  return document;
}

std::string ManyReferencesThenAFault() {
  std::string document = "<Features>\n";
  for (int i = 0; i < 300; ++i) document += "<a x='&#10;&#10;'\n/>\n";
  return document + "<b x=1/></Features>";
}

const std::vector<PlantedFault>& Faults() {
  static const std::vector<PlantedFault> faults = {
      {"line feed after an element name", "<Features><a\nx='1'/><b x=1/></Features>",
       "expected ' or \"", 2, 13},
      {"reference to a line feed", "<Features><a x='&#10;'/><b x=1/></Features>",
       "expected ' or \"", 1, 30},
      {"line feed after a reference", "<Features><a x='&amp;\n'/><b x=1/></Features>",
       "expected ' or \"", 2, 9},
      {"line feed inside text", "<Features>text\nmore<a x=1/></Features>", "expected ' or \"", 2,
       10},
      {"many references before the fault", ManyReferencesThenAFault(), "expected ' or \"", 602, 6},
      {"CR LF line ends", "<Features>\r\n<a x=1/></Features>", "expected ' or \"", 2, 6},
      {"columns count code points", "<Features><a n='\xC3\xA9\xC3\xA9' x=1/></Features>",
       "expected ' or \"", 1, 23},
      {"after an escaped ampersand", "<Features><a x='&#;' y=1/></Features>", "expected ' or \"", 1,
       24},
      {"expected >", "<Features>\n<a x='1' /x></Features>", "expected >", 2, 11},
      {"expected =", "<Features>\n  <a x '1'/></Features>", "expected =", 2, 8},
      {"expected element name", "<Features>\n< a/></Features>", "expected element name", 2, 2},
      {"expected <", "\n\n  x<Features/>", "expected <", 3, 3},
      {"unexpected end of data", "<Features>\n<a>\n", "unexpected end of data", 3, 1},
      {"expected ;", "<Features>\n<a x='&#65'/></Features>", "expected ;", 2, 11},
      {"reference above U+10FFFF", "<Features>\n\n<a x='&#x110000;'/></Features>",
       "invalid numeric character entity", 3, 7},
      {"reference to NUL", "<Features>\n<a x='&#0;'/></Features>",
       "numeric character reference to NUL", 2, 7},
      {"elements nested too deep", NestedLines(300), "elements nest deeper than 256 levels", 257,
       1},
      {"UTF-16", std::string("<\0F\0e\0a\0t\0u\0r\0e\0s\0/\0>\0", 22),
       "the document is UTF-16 text, and the reader reads UTF-8: save it as UTF-8", 1, 1},
      // Read as UTF-8, big-endian text ends at its first byte, an empty
      // document the reader would accept: the host would load nothing.
      {"UTF-16, big-endian", std::string("\0<\0F\0e\0a\0t\0u\0r\0e\0s\0/\0>", 22),
       "the document is UTF-16 text, and the reader reads UTF-8: save it as UTF-8", 1, 1},
  };
  return faults;
}

// Writes `bytes` to `name` in the working directory, exactly.
void WriteFile(const char* name, const std::string& bytes) {
  std::FILE* file = std::fopen(name, "wb");
  ASSERT_NE(file, nullptr) << name;
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
}

TEST(CRejectionPlaceTest, LineAndColumnFromTheBytesInEveryForm) {
  static const char kName[] = "rejection_place_test.xml";
  for (const PlantedFault& fault : Faults()) {
    SCOPED_TRACE(fault.name);
    WriteFile(kName, fault.document);
    const char* const data = fault.document.data();
    const size_t size = fault.document.size();

    // The 1.1 forms: the line.
    ostra_error error;
    ostra_manager* manager = nullptr;
    EXPECT_EQ(ostra_init_from_memory_ex(data, size, "", "", "", 0, &error), OSTRA_ERR_PARAM);
    EXPECT_EQ(error.line, fault.line) << "init_from_memory_ex";
    EXPECT_STREQ(error.message, fault.message);
    EXPECT_EQ(ostra_init_from_file_ex(kName, "", "", "", 0, &error), OSTRA_ERR_PARAM);
    EXPECT_EQ(error.line, fault.line) << "init_from_file_ex";
    EXPECT_EQ(ostra_manager_open_memory(data, size, "", "", "", 0, &manager, &error),
              OSTRA_ERR_PARAM);
    EXPECT_EQ(error.line, fault.line) << "open_memory";
    EXPECT_EQ(ostra_manager_open_file(kName, "", "", "", 0, &manager, &error), OSTRA_ERR_PARAM);
    EXPECT_EQ(error.line, fault.line) << "open_file";

    // The 1.2 forms: line, column and offset, strict or not.
    for (const uint32_t flags : {0u, static_cast<uint32_t>(OSTRA_OPEN_STRICT)}) {
      SCOPED_TRACE(flags);
      ostra_load_error full;
      full.struct_size = sizeof full;
      EXPECT_EQ(ostra_manager_open_memory_ex(data, size, "", "", "", 0, flags, &manager, &full),
                OSTRA_ERR_PARAM);
      EXPECT_EQ(full.line, fault.line) << "open_memory_ex";
      EXPECT_EQ(full.column, fault.column) << "open_memory_ex";
      EXPECT_STREQ(full.message, fault.message);
      EXPECT_EQ(ostra_manager_open_file_ex(kName, "", "", "", 0, flags, &manager, &full),
                OSTRA_ERR_PARAM);
      EXPECT_EQ(full.line, fault.line) << "open_file_ex";
      EXPECT_EQ(full.column, fault.column) << "open_file_ex";
    }
  }
  std::remove(kName);
}

}  // namespace
