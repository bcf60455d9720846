// Documents that break in every way the format allows, and some that are
// odd but well formed. Each must give its code and leave either no manager
// or a whole one, whether it arrives as a stream or as a file.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ostra/feature_manager.h"
#include "state/feature_manager_impl.h"
#include "support/manager_fixture.h"

namespace {

using ostra::kFeatureManagerErrParam;
constexpr int kParm = kFeatureManagerErrParam;

const std::filesystem::path kBadInputDir = OSTRA_BAD_INPUT_DIR;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

enum class Form { kStream, kPath };
const char* FormName(Form form) { return form == Form::kStream ? "stream" : "path"; }

class BadInputTest : public ostra_test::ManagerTest {
 protected:
  static const ostra::FeatureManagerImpl& Impl() {
    return dynamic_cast<const ostra::FeatureManagerImpl&>(Manager());
  }

  // A failed call leaves no manager, so the one GetFeatureManager returns is
  // the default manager; a successful one leaves a manager whose built-in
  // lists, loaded last, are complete.
  static void ExpectNoManagerOrWholeOne(int code) {
    static const ostra::FeatureManagerImpl reference;
    if (code != 0) {
      EXPECT_TRUE(Impl().feature_states().empty());
      EXPECT_TRUE(Impl().feature_properties().empty());
      EXPECT_FALSE(Impl().no_configuration());
    }
    EXPECT_EQ(Impl().always_on_features(), reference.always_on_features());
    EXPECT_EQ(Impl().suppressible_features(), reference.suppressible_features());
  }

  static int Init(Form form, const std::string& document) {
    return form == Form::kStream ? InitFromString(document) : InitFromFile(document);
  }
};

struct BadFile {
  const char* name;
  int code;
  // A path that must read enabled afterwards, or null.
  const char* enabledPath = nullptr;
};

// 'A' stands for the one feature most files try to declare, enabled.
const BadFile kBadFiles[] = {
    // Text outside every element.
    {"text_before_root.xml", kParm},
    {"text_after_root.xml", kParm},
    {"bom_after_whitespace.xml", kParm},
    {"two_boms.xml", kParm},
    {"utf16_document.xml", kParm},
    {"stray_end_tag.xml", kParm},
    {"end_tag_at_top_level.xml", kParm},
    // Cut off inside something.
    {"unclosed_root.xml", kParm},
    {"unclosed_start_tag.xml", kParm},
    {"unclosed_end_tag.xml", kParm},
    {"unclosed_comment.xml", kParm},
    {"unclosed_cdata.xml", kParm},
    {"unclosed_declaration.xml", kParm},
    {"unclosed_processing_instruction.xml", kParm},
    {"unclosed_doctype.xml", kParm},
    {"lone_lt.xml", kParm},
    // Broken tags and attributes.
    {"empty_element_name.xml", kParm},
    {"missing_equals.xml", kParm},
    {"unquoted_value.xml", kParm},
    {"unterminated_value.xml", kParm},
    {"mismatched_quotes.xml", kParm},
    {"start_tag_without_gt.xml", kParm},
    {"attribute_without_name.xml", kParm},
    // Numeric references: up to U+10FFFF they become UTF-8, above it and
    // unterminated they are errors; unknown entities stay as written.
    {"reference_without_semicolon.xml", kParm},
    {"reference_above_max.xml", kParm},
    {"reference_above_max_decimal.xml", kParm},
    {"reference_far_above_max.xml", kParm},
    {"reference_in_text_above_max.xml", kParm},
    {"reference_not_hex.xml", kParm},
    {"reference_at_max.xml", 0, "\xF4\x8F\xBF\xBF"},
    {"reference_to_surrogate.xml", 0, "\xED\xA0\x80"},
    {"reference_to_nul.xml", 0, nullptr},
    {"reference_empty.xml", 0, nullptr},
    {"reference_unknown_entity.xml", 0, "A&nbsp;B"},
    // Bytes: a NUL ends the document, other bytes pass through unchecked.
    {"nul_in_value.xml", kParm},
    {"nul_after_root.xml", 0, "A"},
    {"nul_before_root.xml", 0},
    {"invalid_utf8.xml", 0, "\xC3\x28\xFF\xFE"},
    {"overlong_utf8.xml", 0, "\xC0\xAF"},
    {"bom_in_content.xml", 0, "A"},
    {"bom_in_value.xml", 0,
     "\xEF\xBB\xBF"
     "A"},
    {"control_characters.xml", 0, "\x01\x02\x1B"},
    // Odd but well formed.
    {"empty.xml", 0},
    {"whitespace_only.xml", 0},
    {"bom_only.xml", 0},
    {"comment_only.xml", 0},
    {"other_root.xml", 0},
    {"mismatched_end_tag.xml", 0, "A"},
    {"element_name_starting_with_lt.xml", 0},
    {"cdata_with_markup.xml", 0, "A"},
    {"doctype_with_subset.xml", 0, "A"},
};

TEST_F(BadInputTest, EveryFileGivesItsCodeInBothForms) {
  for (const BadFile& bad : kBadFiles) {
    const std::string document = ReadFile(kBadInputDir / bad.name);
    for (Form form : {Form::kStream, Form::kPath}) {
      SCOPED_TRACE(testing::Message() << bad.name << ", " << FormName(form) << " form");
      const int code = form == Form::kStream
                           ? InitFromString(document)
                           : ostra::InitFeatureManager((kBadInputDir / bad.name).string(), "win64",
                                                       "en_US", "pro", 0);
      EXPECT_EQ(code, bad.code);
      ExpectNoManagerOrWholeOne(code);
      if (bad.enabledPath != nullptr) {
        EXPECT_TRUE(Enabled(bad.enabledPath));
      }
      // Nothing of a rejected document, and nothing misread, switches 'B' on.
      if (!(form == Form::kStream && document.empty())) {
        EXPECT_FALSE(Enabled("B"));
      }
      ostra::DeinitFeatureManager();
    }
  }
}

TEST_F(BadInputTest, EveryFileInTheDirectoryHasAnExpectedCode) {
  std::set<std::string> listed;
  for (const BadFile& bad : kBadFiles) listed.insert(bad.name);
  for (const auto& entry : std::filesystem::directory_iterator(kBadInputDir)) {
    EXPECT_EQ(listed.count(entry.path().filename().string()), 1u)
        << entry.path().filename() << " has no row in kBadFiles";
  }
}

// Numeric references to NUL become a NUL byte inside the name, which then
// takes part in the path like any other byte.
TEST_F(BadInputTest, NulFromAReferenceStaysInTheName) {
  ASSERT_EQ(InitFromString(ReadFile(kBadInputDir / "reference_to_nul.xml")), 0);
  EXPECT_TRUE(Enabled(std::string("A\0B", 3)));
  EXPECT_FALSE(Enabled("A"));
}

const char kValidDocument[] = R"(<?xml version='1.0' encoding='utf-8'?>
<Features>
  <!-- comment -->
  <Feature name='Tools' enabled='1'>
    <Configs><Disable platform='mac-all'/></Configs>
    <Properties>
      <Property name='unit' value='cm &amp; mm'/>
    </Properties>
    <Features>
      <Feature name='Ruler' enabled='1'><![CDATA[ data ]]></Feature>
    </Features>
  </Feature>
</Features>
)";

// Cut after every byte. The prefixes that end between the declaration and
// the root element, or after the root's end tag, are whole documents; every
// other cut is inside markup and rejected.
TEST_F(BadInputTest, TruncationAtEveryByte) {
  const std::string document = kValidDocument;
  const std::size_t declarationEnd = document.find("?>") + 2;
  const std::size_t rootStart = document.find("<Features>");
  const std::size_t rootEnd = document.rfind("</Features>") + std::string("</Features>").size();
  for (Form form : {Form::kStream, Form::kPath}) {
    for (std::size_t length = 0; length <= document.size(); ++length) {
      SCOPED_TRACE(testing::Message() << FormName(form) << " form, first " << length << " bytes");
      const bool whole =
          length == 0 || (length >= declarationEnd && length <= rootStart) || length >= rootEnd;
      const int code = Init(form, document.substr(0, length));
      EXPECT_EQ(code, whole ? 0 : kParm);
      ExpectNoManagerOrWholeOne(code);
      EXPECT_EQ(Enabled("Tools/Ruler"),
                length >= rootEnd || (form == Form::kStream && length == 0));
      ostra::DeinitFeatureManager();
      if (HasFailure()) return;
    }
  }
}

std::string Repeat(const std::string& text, std::size_t times) {
  std::string result;
  result.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) result += text;
  return result;
}

// Built here rather than committed: too large, or systematic.
struct GeneratedCase {
  const char* name;
  std::string document;
  int code;
};

std::vector<GeneratedCase> GeneratedCases() {
  const std::string feature = "<Feature name='A' enabled='1'><Features>";
  const std::string featureEnd = "</Features></Feature>";
  std::vector<GeneratedCase> cases;
  cases.push_back(
      {"100,000 levels of plain elements", Repeat("<a>", 100000) + Repeat("</a>", 100000), kParm});
  cases.push_back({"100,000 levels, never closed", Repeat("<a>", 100000), kParm});
  cases.push_back(
      {"50,000 nested features (100,000 levels)",
       "<Features>" + Repeat(feature, 50000) + Repeat(featureEnd, 50000) + "</Features>", kParm});
  cases.push_back({"256 levels", Repeat("<a>", 256) + Repeat("</a>", 256), 0});
  cases.push_back({"257 levels", Repeat("<a>", 257) + Repeat("</a>", 257), kParm});
  cases.push_back(
      {"257 levels hidden in a comment", "<a><!--" + Repeat("<a>", 300) + "--></a>", 0});
  cases.push_back({"100,000 siblings",
                   "<Features>" + Repeat("<Feature name='A' enabled='1'/>", 100000) + "</Features>",
                   0});
  cases.push_back(
      {"100,000 comments", "<Features>" + Repeat("<!---->", 100000) + "</Features>", 0});
  return cases;
}

TEST_F(BadInputTest, GeneratedDocuments) {
  for (const GeneratedCase& generated : GeneratedCases()) {
    SCOPED_TRACE(generated.name);
    const int code = InitFromString(generated.document);
    EXPECT_EQ(code, generated.code);
    ExpectNoManagerOrWholeOne(code);
    ostra::DeinitFeatureManager();
  }
}

// The bound of 256 levels holds whatever markup stands before the nesting or
// inside its deepest element: the guard must skip each construct exactly as
// the reader does, neither counting elements inside it nor losing its place.
TEST_F(BadInputTest, NestingBoundHoldsAroundEveryConstruct) {
  struct Construct {
    const char* name;
    const char* before = "";      // at the top level, before the nesting
    const char* deepest = "<a>";  // the start tag of the deepest element
    const char* inside = "";      // the content of the deepest element
    const char* endTag = "</a>";  // every end tag
  };
  const Construct constructs[] = {
      {"declaration", "<?xml version='1.0'?>"},
      {"declaration in capitals", "<?XmL version='1.0'?>"},
      {"processing instructions", "<?target <a> ?>", "<a>", "<?target <a>?>"},
      {"comments", "<!-- <a> -->", "<a>", "<!-- <a><a> -->"},
      {"doctype with nested brackets", "<!DOCTYPE a [ [ <a> ] <!ELEMENT a ANY> ]>"},
      {"unknown declarations", "<!DOCTYPEa <a>", "<a>", "<!ELEMENT <a>"},
      {"CDATA", "", "<a>", "<![CDATA[ <a><a> ]]>"},
      {"text", "", "<a>", "text with > in it"},
      {"attribute values", "", "<a x='<a>' y=\"/>\" >"},
      {"end tags with blanks", "", "<a>", "", "</a  >"},
      {"byte-order mark", "\xEF\xBB\xBF"},
  };
  for (const Construct& construct : constructs) {
    for (std::size_t levels : {255u, 256u, 257u}) {
      SCOPED_TRACE(testing::Message() << construct.name << ", " << levels << " levels");
      const std::string document = construct.before + Repeat("<a>", levels - 1) +
                                   construct.deepest + construct.inside +
                                   Repeat(construct.endTag, levels);
      const int code = InitFromString(document);
      EXPECT_EQ(code, levels <= 256 ? 0 : kParm);
      ExpectNoManagerOrWholeOne(code);
      ostra::DeinitFeatureManager();
    }
  }
}

TEST_F(BadInputTest, TenMegabyteAttributeValuesArriveWhole) {
  const std::string big(10 * 1024 * 1024, 'v');
  ASSERT_EQ(InitFromString("<Features><Feature name='" + big +
                           "' enabled='1'><Properties><Property name='p' value='" + big +
                           "'/></Properties></Feature></Features>"),
            0);
  ExpectNoManagerOrWholeOne(0);
  EXPECT_TRUE(Enabled(big));
  const ostra::FeaturePropertyList properties = Properties(big);
  ASSERT_EQ(properties.size(), 1u);
  EXPECT_EQ(properties[0].second.size(), big.size());
}

TEST_F(BadInputTest, TenMegabyteValueCutOffIsRejected) {
  const std::string big(10 * 1024 * 1024, 'v');
  const int code = InitFromString("<Features><Feature name='A' enabled='1' x='" + big);
  EXPECT_EQ(code, kParm);
  ExpectNoManagerOrWholeOne(code);
}

// Arbitrary bytes, from a fixed generator so that a failure repeats.
TEST_F(BadInputTest, RandomBytes) {
  std::uint32_t state = 12345;
  auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  const std::string alphabet = "<>/='\"!?-[]&#;x0Features name enabled\n\xEF\xBB\xBF";
  for (int round = 0; round < 2000; ++round) {
    std::string document;
    const std::size_t length = next() % 200;
    for (std::size_t i = 0; i < length; ++i) {
      const std::uint32_t r = next() >> 8;
      document += (r & 1) ? static_cast<char>(r >> 1) : alphabet[(r >> 1) % alphabet.size()];
    }
    SCOPED_TRACE(testing::Message() << "round " << round);
    const int code = InitFromString(document);
    EXPECT_TRUE(code == 0 || code == kParm) << code;
    ExpectNoManagerOrWholeOne(code);
    ostra::DeinitFeatureManager();
    if (HasFailure()) return;
  }
}

}  // namespace
