// The one scan that the nesting bound and the reference checks listen to:
// which element starts and numeric references it reports, where, and where
// it stops.

#include <sstream>
#include <string>

#include <gtest/gtest.h>

// The reader's own tables, which the library does not include: a newer
// Boost may move them, and then this test is what needs changing.
#include <boost/property_tree/detail/rapidxml.hpp>

#include "config/depth_guard.h"
#include "config/document_scanner.h"
#include "config/xml_characters.h"
#include "support/depth_scan.h"

namespace {

// Writes each event as "E<offset>:<depth>" or "R<offset>+<length>:<value>"
// ("-" for a value that is no number), separated by blanks; with names, an
// element start carries its name in quotes and end tags are written too, as
// "/<offset>:<depth>'<name>'".
class EventLog final : public ostra::DocumentScanListener {
 public:
  EventLog(const std::string& text, bool withNames) : text_(text), withNames_(withNames) {}

  bool OnElementStart(std::size_t offset, std::size_t nameLength, int depth) override {
    log_ << " E" << offset << ":" << depth;
    if (withNames_) log_ << "'" << text_.substr(offset + 1, nameLength) << "'";
    return true;
  }
  bool OnElementEnd(std::size_t offset, std::size_t nameLength, int depth) override {
    if (withNames_) {
      log_ << " /" << offset << ":" << depth << "'" << text_.substr(offset + 2, nameLength) << "'";
    }
    return true;
  }
  bool OnNumericReference(const ostra::NumericReference& reference) override {
    log_ << " R" << reference.offset << "+" << reference.length << ":";
    if (reference.isNumber) {
      log_ << reference.value;
    } else {
      log_ << "-";
    }
    return true;
  }
  std::string str() const { return log_.str(); }

 private:
  const std::string& text_;
  bool withNames_;
  std::ostringstream log_;
};

std::string Scan(const std::string& text, bool withNames = false) {
  EventLog log(text, withNames);
  ostra::ScanDocument(text.c_str(), log);
  return log.str();
}

// The scan cuts names, whitespace and references where the reader does only
// while its character classes are the reader's: compared on every byte
// value, looked up as the reader looks each class up.
TEST(XmlCharactersTest, AgreeWithTheReadersTablesOnEveryByte) {
  namespace reader = boost::property_tree::detail::rapidxml::internal;
  using Tables = reader::lookup_tables<0>;
  namespace ours = ostra::xml_characters;
  for (int value = 0; value < 256; ++value) {
    const char c = static_cast<char>(value);
    SCOPED_TRACE(value);
    const std::size_t named = reader::get_index(c);
    EXPECT_EQ(ours::InClass(c, ours::kWhitespace), Tables::lookup_whitespace[named] != 0);
    EXPECT_EQ(ours::InClass(c, ours::kElementName), Tables::lookup_node_name[named] != 0);
    EXPECT_EQ(ours::InClass(c, ours::kAttributeName), Tables::lookup_attribute_name[named] != 0);
    EXPECT_EQ(ours::DigitValue(c), Tables::lookup_digits[static_cast<unsigned char>(c)]);
  }
}

TEST(DocumentScannerTest, ReportsTagNamesAndEndTagsAsWritten) {
  struct Case {
    const char* text;
    const char* events;
  };
  const Case cases[] = {
      {"<a><bc/></a >", " E0:1'a' E3:2'bc' /8:1'a'"},
      // End tags are not compared with their elements.
      {"<Feature></Featrue>", " E0:1'Feature' /9:1'Featrue'"},
      {"<a><b x='1'></a></b>", " E0:1'a' E3:2'b' /12:2'a' /16:1'b'"},
      // An end tag with no name still closes the innermost element.
      {"<a></>", " E0:1'a' /3:1''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Scan(c.text, true), c.events);
  }
}

TEST(DocumentScannerTest, ReportsElementStartsAndReferencesInDocumentOrder) {
  struct Case {
    const char* text;
    const char* events;
  };
  const Case cases[] = {
      {"<a x='&#233;'><b/>&#x41;</a>", " E0:1 R6+6:233 E14:2 R18+6:65"},
      {"<a><b></b><c><d/></c></a>", " E0:1 E3:2 E10:2 E13:3"},
      // Held just past U+10FFFF, however many digits.
      {"<a>&#x10000000000000041;&#99999999999999999999;</a>", " E0:1 R3+21:1114112 R24+23:1114112"},
      // Decoded by the reader, but no number in the reference's base.
      {"<a b='&#;&#x;&#1a;' c=\"&amp;&#x10FFFF;\"/>", " E0:1 R6+3:- R9+4:- R13+5:- R28+10:1114111"},
      // Nothing inside comments, CDATA, processing instructions or a
      // document type declaration.
      {"<!DOCTYPE a [<!ENTITY e '&#0;'>]><a><!-- &#0;<b> --><![CDATA[&#0;<c>]]><?p &#0;<d>?></a>",
       " E33:1"},
      // The scan ends where the reader rejects the text: a reference that ';'
      // does not close, text outside every element, a broken tag.
      {"<a>&#65<b/></a>", " E0:1"},
      {"<a x='&#65'><b/></a>", " E0:1"},
      {"text<a>&#65;</a>", ""},
      {"<a x=1>&#65;</a>", " E0:1"},
      {"\xEF\xBB\xBF<a>&#65;</a>", " E3:1 R6+5:65"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Scan(c.text), c.events);
  }
}

// Writes each named reference as "<offset>+<length>'<text>'", and whether
// the reader expands it ("x") or keeps it ("k").
class NamedReferenceLog final : public ostra::DocumentScanListener {
 public:
  explicit NamedReferenceLog(const std::string& text) : text_(text) {}
  bool OnElementStart(std::size_t, std::size_t, int) override { return true; }
  bool OnElementEnd(std::size_t, std::size_t, int) override { return true; }
  bool OnNumericReference(const ostra::NumericReference&) override { return true; }
  bool OnNamedReference(std::size_t offset, std::size_t length) override {
    const std::string name = text_.substr(offset + 1, length - 2);
    log_ << " " << offset << "+" << length << "'" << text_.substr(offset, length) << "'"
         << (ostra::IsExpandedNamedReference(name.data(), name.size()) ? "x" : "k");
    return true;
  }
  std::string str() const { return log_.str(); }

 private:
  const std::string& text_;
  std::ostringstream log_;
};

TEST(DocumentScannerTest, ReportsNamedReferencesAndWhichTheReaderExpands) {
  struct Case {
    const char* text;
    const char* events;
  };
  const Case cases[] = {
      {"<a x='&amp;&ver;'>&lt;&nbsp;&#65;&gt;</a>",
       " 6+5'&amp;'x 11+5'&ver;'k 18+4'&lt;'x 22+6'&nbsp;'k 33+4'&gt;'x"},
      // An ampersand that starts no reference, and none inside markup.
      {"<a x='a & b &;'><!-- &c; --><![CDATA[&d;]]>&e f;</a>", ""},
      {"<a>&amp</a>", ""},
      {"<a>&AMP;&ampx;</a>", " 3+5'&AMP;'k 8+6'&ampx;'k"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = c.text;
    NamedReferenceLog log(text);
    ostra::ScanDocument(text.c_str(), log);
    EXPECT_EQ(log.str(), c.events);
  }
}

// Writes each run of text as "<offset>:<depth>".
class TextLog final : public ostra::DocumentScanListener {
 public:
  bool OnElementStart(std::size_t, std::size_t, int) override { return true; }
  bool OnElementEnd(std::size_t, std::size_t, int) override { return true; }
  bool OnNumericReference(const ostra::NumericReference&) override { return true; }
  bool OnText(std::size_t offset, int depth) override {
    log_ << " " << offset << ":" << depth;
    return true;
  }
  std::string str() const { return log_.str(); }

 private:
  std::ostringstream log_;
};

TEST(DocumentScannerTest, ReportsEachRunOfTextAtItsFirstCharacterThatIsNotBlank) {
  struct Case {
    const char* text;
    const char* events;
  };
  const Case cases[] = {
      {"<a>\n  x<b> />\n</b>\n</a>", " 6:1 11:2"},
      // Blanks alone and comments are no run of text; a CDATA section is one
      // of its own, as the reader keeps it, and splits the text around it.
      {"<a> \t\r\n<!-- x --><b/> </a>", ""},
      {"<a>x<![CDATA[<y>]]>z<b><![CDATA[]]></b></a>", " 3:1 4:1 19:1 23:2"},
      // Text outside every element ends the scan.
      {"<a/>x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextLog log;
    ostra::ScanDocument(c.text, log);
    EXPECT_EQ(log.str(), c.events);
  }
}

TEST(DocumentScannerTest, DepthGuardFindsTheFirstElementBeyondItsBound) {
  struct Case {
    const char* text;
    int maxDepth;
    std::size_t offset;
  };
  const Case cases[] = {
      {"<a><b/></a>", 1, 3},
      {"<a><b/></a>", 2, ostra::kNoOffset},
      {"<a><!--<b>--></a>", 1, ostra::kNoOffset},
      {"<a x='&#1a;'><b/></a>", 1, 13},
      // The reader rejects an unterminated reference before it descends.
      {"<a x='&#65'><b/></a>", 1, ostra::kNoOffset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " deeper than " << c.maxDepth);
    EXPECT_EQ(ostra_test::FindElementDeeperThan(c.text, c.maxDepth), c.offset);
  }
}

}  // namespace
