// The named entity references the library's reader keeps as written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/entity_uses.h"
#include "findings.h"

namespace {

using ostra_features::Finding;

using ostra_test::Messages;

// Only references the reader leaves unexpanded count: &amp;, &lt; and the character reference
// &#233; are in the text too and bring no finding. The names passed beside the text, here ver,
// decide between the two messages.
TEST(EntityUses, ReportsEachReferenceTheReaderKeepsAsWritten) {
  const std::string text =
      "<!DOCTYPE Features [<!ENTITY ver \"5.0\">]>\n"
      "<Features><Feature name='A &amp; B' enabled='1'>\n"
      "  <Properties><Property name='v' value='&ver;-&#233;-&lt;'/>"
      "<Property name='\xc3\xa9' value='&ver;&nbsp;'/></Properties>\n"
      "</Feature></Features>\n";
  const std::vector<Finding> findings = ostra_features::EntityFindings(text, {"ver"});
  // Columns count characters, not bytes: the two-byte letter in the second name='...' is one
  // column, which puts the next &ver; at 87 and, five characters on, &nbsp; at 92.
  EXPECT_EQ(Messages(findings),
            (std::vector<std::string>{
                "3:41 the entity reference '&ver;' is declared in the document's DTD, but the "
                "library's reader does not expand it: a host reads the text '&ver;'",
                "3:87 the entity reference '&ver;' is declared in the document's DTD, but the "
                "library's reader does not expand it: a host reads the text '&ver;'",
                "3:92 the entity reference '&nbsp;' is declared nowhere, so other XML tools "
                "refuse the document, and the library's reader keeps it as written: a host "
                "reads the text '&nbsp;'"}));
}

}  // namespace
