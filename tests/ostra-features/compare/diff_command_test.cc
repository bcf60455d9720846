// diff's Markdown for a pull-request comment: within its size, every kind
// of change and both sides of a rename kept when the table is cut short.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "cli/commands.h"

namespace {

// 600 features, each moving from one language to the next: 1,200 lines
// of changes over 100 contexts, each in 10 of them.
std::string MovingFeatures(int shift) {
  std::string text = "<Features>";
  for (int i = 0; i < 600; ++i) {
    text += "<Feature name='Feature" + std::to_string(i) + "'><Configs><Enable language='l" +
            std::to_string((i + shift) % 10) + "'/></Configs></Feature>";
  }
  return text + "</Features>";
}

TEST(DiffMarkdown, FitsInAPullRequestComment) {
  const std::string before = ::testing::TempDir() + "markdown-old.xml";
  const std::string after = ::testing::TempDir() + "markdown-new.xml";
  std::ofstream(before) << MovingFeatures(0);
  std::ofstream(after) << MovingFeatures(1);
  std::ostringstream out;
  EXPECT_EQ(ostra_features::RunDiff(
                {before, after, "--platforms", "p0,p1,p2,p3,p4,p5,p6,p7,p8,p9", "--languages",
                 "l0,l1,l2,l3,l4,l5,l6,l7,l8,l9", "--format", "markdown"},
                out),
            1);
  const std::string comment = out.str();
  // A comment holds 65,536 characters; a byte is at most one of them.
  EXPECT_LT(comment.size(), 65536u);
  EXPECT_NE(comment.find("more lines; `ostra-features diff` prints them all."), std::string::npos);
  EXPECT_NE(comment.find("more changes."), std::string::npos);
  EXPECT_NE(comment.find("</details>"), std::string::npos);
}

TEST(DiffMarkdown, KeepsEveryKindOfChangeWhenItCutsTheTableShort) {
  // Far more state changes than a comment holds, declared before the one
  // property change and the one removal, and the additions last of all: a
  // table cut in document order would show the state changes alone.
  const auto document = [](bool after) {
    std::string text = "<Features>";
    for (int i = 0; i < 1500; ++i) {
      text += "<Feature name='AFeatureWhoseStateFlipsInThisPullRequest" + std::to_string(i) +
              "' enabled='" + (after ? "0" : "1") + "'/>";
    }
    text +=
        std::string("<Feature name='Props' enabled='1'><Properties><Property name='size' value='") +
        (after ? "A5" : "A4") + "'/></Properties></Feature>";
    if (!after) text += "<Feature name='Gone' enabled='1'/>";
    for (int i = 0; after && i < 800; ++i) {
      text += "<Feature name='Added" + std::to_string(i) + "' enabled='1'/>";
    }
    return text + "</Features>";
  };
  const std::string before = ::testing::TempDir() + "kinds-old.xml";
  const std::string after = ::testing::TempDir() + "kinds-new.xml";
  std::ofstream(before) << document(false);
  std::ofstream(after) << document(true);
  std::ostringstream out;
  ostra_features::RunDiff({before, after, "--platforms", "win64", "--format", "markdown"}, out);
  const std::string comment = out.str();
  EXPECT_LT(comment.size(), 65536u);
  for (const char* kept : {"| `AFeatureWhoseStateFlipsInThisPullRequest0` | `on → off` |",
                           "| `Props` | `on, size=A4 → size=A5` |",
                           "| `Gone` | `removed, was on` |", "| `Added0` | `added, on` |"}) {
    SCOPED_TRACE(kept);
    EXPECT_NE(comment.find(kept), std::string::npos);
  }
  // What is left out is said, by kind.
  const std::size_t note = comment.find("more lines; `ostra-features diff` prints them all.");
  ASSERT_NE(note, std::string::npos) << comment.substr(comment.size() - 2000);
  const std::string said = comment.substr(note, comment.find('\n', note) - note);
  EXPECT_NE(said.find(" state changes"), std::string::npos) << said;
  EXPECT_NE(said.find(" added"), std::string::npos) << said;
}

TEST(DiffMarkdown, KeepsBothSidesOfARenameWhenItCutsTheTableShort) {
  // Hundreds of removals and additions come first, on both sides; the
  // renamed subtree comes last, and would read as gone, or not at all.
  const auto document = [](bool after) {
    std::string text = "<Features>";
    for (int i = 0; i < 800; ++i) {
      text += std::string("<Feature name='") + (after ? "AddedAndOff" : "RemovedWhileOn") +
              std::to_string(i) + "' enabled='" + (after ? "0" : "1") + "'/>";
    }
    return text + "<Feature name='" + (after ? "Modern" : "Legacy") +
           "' enabled='1'><Features><Feature name='A' enabled='1'/>"
           "<Feature name='B' enabled='1'/></Features></Feature></Features>";
  };
  const std::string before = ::testing::TempDir() + "rename-cut-old.xml";
  const std::string after = ::testing::TempDir() + "rename-cut-new.xml";
  std::ofstream(before) << document(false);
  std::ofstream(after) << document(true);
  std::ostringstream out;
  ostra_features::RunDiff({before, after, "--platforms", "win64", "--format", "markdown"}, out);
  const std::string comment = out.str();
  ASSERT_NE(comment.find("more lines; `ostra-features diff` prints them all."), std::string::npos);
  for (const char* kept : {"| `Legacy` | `removed, was on` |", "| `Modern` | `added, on` |"}) {
    SCOPED_TRACE(kept);
    EXPECT_NE(comment.find(kept), std::string::npos);
  }
}

}  // namespace
