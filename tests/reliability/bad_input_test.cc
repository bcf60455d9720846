// What the XML reader accepts and rejects, in one table: the documents of
// the bad-input corpus (tests/data/bad), which break in every way the format
// allows or are odd but well formed, documents built here because they are
// large or systematic, and how numeric character references arrive in names
// and in text. Each must give its code and leave either no manager or a
// whole one, whether it arrives as a stream or as a file.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ostra/feature_manager.h"
#include "state/feature_manager_impl.h"
#include "support/manager_fixture.h"

namespace {

using ostra::kFeatureManagerErrParam;
using ostra_test::kBothSources;
using ostra_test::ManagerImpl;
using ostra_test::Source;
constexpr int kParm = kFeatureManagerErrParam;

const std::filesystem::path kBadInputDir = OSTRA_BAD_INPUT_DIR;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string Repeat(const std::string& text, std::size_t times) {
  std::string result;
  result.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) result += text;
  return result;
}

class BadInputTest : public ostra_test::ManagerTest {
 protected:
  // A failed call leaves no manager, so the one GetFeatureManager returns is
  // the default manager; a successful one leaves a manager whose built-in
  // lists, loaded last, are complete.
  static void ExpectNoManagerOrWholeOne(int code) {
    static const ostra::FeatureManagerImpl reference;
    if (code != 0) {
      EXPECT_TRUE(ManagerImpl().feature_states().empty());
      EXPECT_TRUE(ManagerImpl().feature_properties().empty());
      EXPECT_FALSE(ManagerImpl().no_configuration());
    }
    EXPECT_EQ(ManagerImpl().always_on_features(), reference.always_on_features());
    EXPECT_EQ(ManagerImpl().suppressible_features(), reference.suppressible_features());
  }
};

// 'A' stands for the one feature most documents try to declare, enabled;
// 'B' for one that nothing may switch on.
struct ReaderCase {
  std::string name;  // the corpus file, or what the document shows
  std::string document;
  int code;
  // A path that must read enabled afterwards; without one, 'A' reads
  // disabled.
  std::optional<std::string> enabledPath = std::nullopt;
  // The text inside the top-level Features element, as the reader delivers
  // it.
  std::optional<std::string> text = std::nullopt;
};

ReaderCase FromCorpus(const char* file, int code, std::optional<std::string> enabledPath = {}) {
  return {file, ReadFile(kBadInputDir / file), code, std::move(enabledPath), {}};
}

// How a numeric or named reference arrives: the bytes it stands for, or
// nothing when it rejects the document.
struct Reference {
  const char* written;
  std::optional<std::string> delivered;
};

const Reference kReferences[] = {
    // References the reader decodes.
    {"&#233;", std::string("\xC3\xA9")},
    {"&#0065;", std::string("A")},
    {"&#x41;", std::string("A")},
    {"&#x10FFFF;", std::string("\xF4\x8F\xBF\xBF")},
    {"&#xD800;", std::string("\xED\xA0\x80")},
    {"&amp;", std::string("&")},
    {"&lt;", std::string("<")},
    {"&gt;", std::string(">")},
    {"&apos;", std::string("'")},
    {"&quot;", std::string("\"")},
    // An ampersand that starts no reference stays as written, with the
    // text after it.
    {"&nbsp;", std::string("&nbsp;")},
    {"&#;", std::string("&#;")},
    {"&#x;", std::string("&#x;")},
    {"&#1a;", std::string("&#1a;")},
    {"&#abc;", std::string("&#abc;")},
    {"&#18446744073709551681a;", std::string("&#18446744073709551681a;")},
    {"&amp;#65;", std::string("&#65;")},
    // Above U+10FFFF, however many digits, and references to NUL.
    {"&#x110000;", std::nullopt},
    {"&#1114112;", std::nullopt},
    {"&#x100000041;", std::nullopt},
    {"&#x10000000000000041;", std::nullopt},
    {"&#18446744073709551681;", std::nullopt},
    {"&#0;", std::nullopt},
    {"&#x0;", std::nullopt},
    {"&#x0000;", std::nullopt},
    // Not closed by ';'.
    {"&#65", std::nullopt},
    {"&#X41;", std::nullopt},
};

// Each reference between 'A' and 'B' in a feature's name, and between 'x'
// and 'y' in text.
void AddReferenceCases(std::vector<ReaderCase>& cases) {
  for (const Reference& reference : kReferences) {
    const std::string written = reference.written;
    const int code = reference.delivered ? 0 : kParm;
    std::optional<std::string> name, text;
    if (reference.delivered) {
      name = "A" + *reference.delivered + "B";
      text = "x" + *reference.delivered + "y";
    }
    cases.push_back({"name A" + written + "B",
                     "<Features><Feature name='A" + written + "B' enabled='1'/></Features>",
                     code,
                     name,
                     {}});
    cases.push_back({"text x" + written + "y",
                     "<Features><Feature name='A' enabled='1'/>x" + written + "y</Features>", code,
                     reference.delivered ? std::optional<std::string>("A") : std::nullopt, text});
  }
}

std::string NestedElements(std::size_t depth) {
  return Repeat("<a>", depth) + Repeat("</a>", depth);
}

// `levels` feature elements, each in a Features element of its own: twice
// as many element levels.
std::string NestedFeatures(std::size_t levels) {
  return Repeat("<Features><Feature name='f' enabled='1'>", levels) +
         Repeat("</Feature></Features>", levels);
}

std::vector<ReaderCase> ReaderCases() {
  std::vector<ReaderCase> cases = {
      // Text outside every element.
      FromCorpus("text_before_root.xml", kParm),
      FromCorpus("text_after_root.xml", kParm),
      FromCorpus("bom_after_whitespace.xml", kParm),
      FromCorpus("two_boms.xml", kParm),
      FromCorpus("utf16_document.xml", kParm),
      FromCorpus("stray_end_tag.xml", kParm),
      FromCorpus("end_tag_at_top_level.xml", kParm),
      // Cut off inside something.
      FromCorpus("unclosed_root.xml", kParm),
      FromCorpus("unclosed_start_tag.xml", kParm),
      {"cut off after the root's name", "<Features", kParm},
      {"cut off inside a value", "<Features><Feature name='A", kParm},
      FromCorpus("unclosed_end_tag.xml", kParm),
      FromCorpus("unclosed_comment.xml", kParm),
      FromCorpus("unclosed_cdata.xml", kParm),
      FromCorpus("unclosed_declaration.xml", kParm),
      FromCorpus("unclosed_processing_instruction.xml", kParm),
      FromCorpus("unclosed_doctype.xml", kParm),
      FromCorpus("lone_lt.xml", kParm),
      // Broken tags and attributes.
      {"'<>' at the top level", "<>", kParm},
      FromCorpus("empty_element_name.xml", kParm),
      FromCorpus("missing_equals.xml", kParm),
      FromCorpus("unquoted_value.xml", kParm),
      FromCorpus("unterminated_value.xml", kParm),
      FromCorpus("mismatched_quotes.xml", kParm),
      FromCorpus("start_tag_without_gt.xml", kParm),
      FromCorpus("attribute_without_name.xml", kParm),
      // Numeric references (more in kReferences).
      FromCorpus("reference_without_semicolon.xml", kParm),
      FromCorpus("reference_above_max.xml", kParm),
      FromCorpus("reference_above_max_decimal.xml", kParm),
      FromCorpus("reference_far_above_max.xml", kParm),
      FromCorpus("reference_in_text_above_max.xml", kParm),
      FromCorpus("reference_not_hex.xml", kParm),
      FromCorpus("reference_to_nul.xml", kParm),
      FromCorpus("reference_at_max.xml", 0, "\xF4\x8F\xBF\xBF"),
      FromCorpus("reference_to_surrogate.xml", 0, "\xED\xA0\x80"),
      FromCorpus("reference_empty.xml", 0, "&#;"),
      FromCorpus("reference_unknown_entity.xml", 0, "A&nbsp;B"),
      // Bytes: a NUL ends the document, other bytes pass through unchecked.
      FromCorpus("nul_in_value.xml", kParm),
      FromCorpus("nul_after_root.xml", 0, "A"),
      FromCorpus("nul_before_root.xml", 0),
      FromCorpus("invalid_utf8.xml", 0, "\xC3\x28\xFF\xFE"),
      FromCorpus("overlong_utf8.xml", 0, "\xC0\xAF"),
      FromCorpus("bom_in_content.xml", 0, "A"),
      FromCorpus("bom_in_value.xml", 0,
                 "\xEF\xBB\xBF"
                 "A"),
      FromCorpus("control_characters.xml", 0, "\x01\x02\x1B"),
      // Odd but well formed; the first ones hold no feature.
      FromCorpus("empty.xml", 0),
      FromCorpus("whitespace_only.xml", 0),
      {"one blank", " ", 0},
      {"one line break", "\n", 0},
      FromCorpus("bom_only.xml", 0),
      FromCorpus("comment_only.xml", 0),
      {"only a declaration", "<?xml version='1.0'?>", 0},
      FromCorpus("other_root.xml", 0),
      {"root 'features'", "<features><Feature name='A' enabled='1'/></features>", 0},
      FromCorpus("mismatched_end_tag.xml", 0, "A"),
      FromCorpus("element_name_starting_with_lt.xml", 0),
      FromCorpus("cdata_with_markup.xml", 0, "A"),
      FromCorpus("doctype_with_subset.xml", 0, "A"),
      // Nesting is bounded at 256 levels before the reader sees the text,
      // since the reader recurses once per level.
      {"256 levels", NestedElements(256), 0},
      {"257 levels", NestedElements(257), kParm},
      {"128 feature levels (256 elements)", NestedFeatures(128), 0},
      {"129 feature levels", NestedFeatures(129), kParm},
      {"100,000 levels", NestedElements(100000), kParm},
      {"100,000 levels, never closed", Repeat("<a>", 100000), kParm},
      {"50,000 feature levels (100,000 elements)", NestedFeatures(50000), kParm},
      {"257 levels hidden in a comment", "<a><!--" + Repeat("<a>", 300) + "--></a>", 0},
      {"100,000 siblings",
       "<Features>" + Repeat("<Feature name='A' enabled='1'/>", 100000) + "</Features>", 0, "A"},
      {"100,000 comments", "<Features>" + Repeat("<!---->", 100000) + "</Features>", 0},
  };
  AddReferenceCases(cases);
  return cases;
}

TEST_F(BadInputTest, EveryDocumentGivesItsCodeFromAStreamAndFromAFile) {
  for (const ReaderCase& c : ReaderCases()) {
    for (Source source : kBothSources) {
      SCOPED_TRACE(c.name + ostra_test::Describe(source));
      const int code = InitFrom(source, c.document);
      EXPECT_EQ(code, c.code);
      ExpectNoManagerOrWholeOne(code);
      if (source == Source::kStream && c.document.empty()) {
        EXPECT_TRUE(Enabled("B")) << "a stream without characters is no configuration";
      } else {
        // Nothing of a rejected document, and nothing misread, switches 'B'
        // on; a configuration was read, so nothing defaults on.
        EXPECT_FALSE(Enabled("B"));
        EXPECT_EQ(Enabled("A"), c.enabledPath == "A");
      }
      if (c.enabledPath) {
        EXPECT_TRUE(Enabled(*c.enabledPath));
      }
      ostra::DeinitFeatureManager();
    }
    if (c.text) {
      SCOPED_TRACE(c.name);
      const boost::property_tree::ptree tree = ostra_test::ReadTree(c.document);
      EXPECT_EQ(tree.get_child("Features").get<std::string>("<xmltext>"), *c.text);
    }
  }
}

TEST_F(BadInputTest, EveryFileInTheCorpusHasARow) {
  std::set<std::string> listed;
  for (const ReaderCase& c : ReaderCases()) listed.insert(c.name);
  for (const auto& entry : std::filesystem::directory_iterator(kBadInputDir)) {
    EXPECT_EQ(listed.count(entry.path().filename().string()), 1u)
        << entry.path().filename() << " has no row in ReaderCases";
  }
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
  for (Source source : kBothSources) {
    for (std::size_t length = 0; length <= document.size(); ++length) {
      SCOPED_TRACE(testing::Message()
                   << "first " << length << " bytes" << ostra_test::Describe(source));
      const bool whole =
          length == 0 || (length >= declarationEnd && length <= rootStart) || length >= rootEnd;
      const int code = InitFrom(source, document.substr(0, length));
      EXPECT_EQ(code, whole ? 0 : kParm);
      ExpectNoManagerOrWholeOne(code);
      EXPECT_EQ(Enabled("Tools/Ruler"),
                length >= rootEnd || (source == Source::kStream && length == 0));
      ostra::DeinitFeatureManager();
      if (HasFailure()) return;
    }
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
