// A document gives the same answers whether a host hands over its bytes in
// memory, as a stream or as a file, on every platform: a file is read as
// bytes, so carriage returns and a 0x1A byte reach the reader as they stand.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "ostra/feature_manager.h"
#include "ostra/feature_manager_c.h"

namespace {

const char kFile[] = "file_bytes_test.xml";

// What a document yielded: whether it was accepted, and the value of the
// one property of feature 'F'.
struct Outcome {
  bool accepted = false;
  std::string value;
};

void WriteFile(const std::string& bytes) {
  std::FILE* file = std::fopen(kFile, "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
}

Outcome FromCxxManager(int result) {
  Outcome outcome;
  outcome.accepted = result == 0;
  if (outcome.accepted) {
    ostra::FeaturePropertyList properties;
    ostra::GetFeatureManager()->GetFeatureProperties("F", properties);
    if (properties.size() == 1) outcome.value = properties[0].second;
  }
  ostra::DeinitFeatureManager();
  return outcome;
}

Outcome CxxStream(const std::string& document) {
  std::istringstream stream(document);
  return FromCxxManager(ostra::InitFeatureManager(stream, "", "", "", 0));
}

Outcome CxxPath(const std::string& document) {
  WriteFile(document);
  return FromCxxManager(ostra::InitFeatureManager(std::string(kFile), "", "", "", 0));
}

void KeepValue(void* context, const char*, const char* value) {
  *static_cast<std::string*>(context) = value;
}

Outcome FromHandle(int result, ostra_manager* manager) {
  Outcome outcome;
  outcome.accepted = result == OSTRA_OK;
  if (outcome.accepted) {
    ostra_manager_get_feature_properties(manager, "F", KeepValue, &outcome.value, nullptr);
  }
  ostra_manager_close(manager);
  return outcome;
}

Outcome CMemory(const std::string& document) {
  ostra_manager* manager = nullptr;
  const int result =
      ostra_manager_open_memory(document.data(), document.size(), "", "", "", 0, &manager, nullptr);
  return FromHandle(result, manager);
}

Outcome CFile(const std::string& document) {
  WriteFile(document);
  ostra_manager* manager = nullptr;
  const int result = ostra_manager_open_file(kFile, "", "", "", 0, &manager, nullptr);
  return FromHandle(result, manager);
}

Outcome CInitFromFile(const std::string& document) {
  WriteFile(document);
  Outcome outcome;
  outcome.accepted = ostra_init_from_file(kFile, "", "", "", 0) == OSTRA_OK;
  if (outcome.accepted) ostra_get_feature_properties("F", KeepValue, &outcome.value, nullptr);
  ostra_deinit();
  return outcome;
}

std::string WithValue(const std::string& value) {
  return "<Features><Feature name='F' enabled='1'><Properties><Property name='p' value='" + value +
         "'/></Properties></Feature></Features>";
}

TEST(FileBytesTest, EveryFormReadsTheSameBytes) {
  const struct {
    const char* name;
    std::string document;
    bool accepted;
    std::string value;
  } cases[] = {
      {"CR LF inside a value", WithValue("a\r\nb"), true, "a\r\nb"},
      {"a lone CR inside a value", WithValue("a\rb"), true, "a\rb"},
      {"0x1A inside a value", WithValue(std::string("a\x1a") + "b"), true,
       "a\x1a"
       "b"},
      {"CR LF line endings", "<Features>\r\n" + WithValue("v").substr(10) + "\r\n", true, "v"},
      {"0x1A after the document", WithValue("v") + "\x1a", false, ""},
      {"0x1A as text inside the document", "<Features>\x1a</Features>", true, ""},
  };
  const struct {
    const char* name;
    Outcome (*read)(const std::string& document);
  } forms[] = {
      {"C++ stream", CxxStream},           {"C++ path", CxxPath},
      {"C memory handle", CMemory},        {"C file handle", CFile},
      {"C init from file", CInitFromFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& form : forms) {
      SCOPED_TRACE(form.name);
      const Outcome outcome = form.read(c.document);
      EXPECT_EQ(outcome.accepted, c.accepted);
      EXPECT_EQ(outcome.value, c.value);
    }
  }
  std::remove(kFile);
}

}  // namespace
