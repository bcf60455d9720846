// Every example document in docs/configuration.md, loaded and checked
// against the answers the page claims for it. Each ```xml block is followed
// by an ```answers block:
//
//   for platform=win64 language=en_US licensing=pro options=0:
//     PATH  on|off  [name=value ...]
//   rejected
//
// A "for" line names a host (keys left out are empty, options 0); the
// indented lines under it give the answer for a path and, for a path that is
// on, its whole property list. "rejected" claims that InitFeatureManager
// turns the document down.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ostra/feature_manager.h"

namespace {

// Cuts the configuration page into examples and replays the claims of each through the library's
// global manager. ReadExamples collects documents and answer lines, and CheckExample then works
// through the answers in order: a "for" line loads the document afresh for one host, and the
// indented lines after it go to CheckAnswer, which asks whichever manager is current. Answers
// therefore depend on the last "for" line above them. Page line numbers travel along so that a
// failure points at the text to correct.
struct Example {
  int line = 0;  // where the xml block starts in the page
  std::string document;
  std::vector<std::string> answers;
  int answersLine = 0;
  int answerBlocks = 0;
};

// Works as a small state machine over lines. An answers block belongs to the latest xml block, and
// blank answer lines are kept so that an index into answers still gives the page line.
std::vector<Example> ReadExamples(const std::string& page) {
  std::ifstream in(page);
  std::vector<Example> examples;
  std::string line;
  int number = 0;
  enum { kProse, kXml, kAnswers, kOther } state = kProse;
  while (std::getline(in, line)) {
    ++number;
    if (state == kProse) {
      if (line == "```xml") {
        examples.push_back({});
        examples.back().line = number;
        state = kXml;
      } else if (line == "```answers") {
        if (examples.empty()) ADD_FAILURE() << "answers before any example at line " << number;
        // ADD_FAILURE does not leave the function, so an empty example is added to keep the back()
        // calls below valid.
        if (examples.empty()) examples.push_back({});
        examples.back().answersLine = number;
        ++examples.back().answerBlocks;
        state = kAnswers;
      } else if (line.rfind("```", 0) == 0) {
        // Blocks in other languages need a state of their own; otherwise their closing fence would
        // be taken for the start of a new block.
        state = kOther;
      }
    } else if (line == "```") {
      state = kProse;
    } else if (state == kXml) {
      examples.back().document += line + "\n";
    } else if (state == kAnswers) {
      examples.back().answers.push_back(line);
    }
  }
  return examples;
}

struct Host {
  std::string platform;
  std::string language;
  std::string licensing;
  int options = 0;
};

Host ParseHost(const std::string& line) {
  // "for k=v k=v:"
  std::istringstream words(line.substr(4, line.size() - 5));
  // The line has lost its first four characters and the final colon, which the caller has checked.
  // "for platform=win64 options=0:" leaves two words, and "for any host:" leaves the defaults.
  Host host;
  std::string word;
  while (words >> word) {
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos) continue;  // "any", "host", ...
    const std::string key = word.substr(0, equals);
    const std::string value = word.substr(equals + 1);
    if (key == "platform") {
      host.platform = value;
    } else if (key == "language") {
      host.language = value;
    } else if (key == "licensing") {
      host.licensing = value;
    } else if (key == "options") {
      host.options = std::stoi(value);
    } else {
      // A misspelt key has to fail, or the example would silently be checked against an empty
      // value.
      ADD_FAILURE() << "unknown host key '" << key << "'";
    }
  }
  return host;
}

void CheckAnswer(const std::string& line) {
  std::istringstream words(line);
  std::string path;
  std::string state;
  words >> path >> state;
  ASSERT_TRUE(state == "on" || state == "off") << "state must be on or off";
  ostra::IFeatureManager* manager = ostra::GetFeatureManager();
  EXPECT_EQ(manager->IsFeatureEnabled(path), state == "on");
  ostra::FeaturePropertyList expected;
  std::string property;
  while (words >> property) {
    const std::size_t equals = property.find('=');
    expected.emplace_back(property.substr(0, equals), property.substr(equals + 1));
  }
  // The whole lists are compared, order included, so a property the page leaves out fails as well
  // as a wrong one.
  ostra::FeaturePropertyList actual;
  manager->GetFeatureProperties(path, actual);
  EXPECT_EQ(actual, expected);
}

void CheckExample(const Example& example) {
  bool initialised = false;
  for (std::size_t i = 0; i < example.answers.size(); ++i) {
    const std::string& line = example.answers[i];
    SCOPED_TRACE("configuration.md line " + std::to_string(example.answersLine + 1 + i) + ": " +
                 line);
    if (line.empty()) continue;
    if (line == "rejected") {
      std::istringstream stream(example.document);
      EXPECT_EQ(ostra::InitFeatureManager(stream, "", "", "", 0), ostra::kFeatureManagerErrParam);
      ostra::DeinitFeatureManager();
    } else if (line.rfind("for ", 0) == 0 && line.back() == ':') {
      // An earlier "for" line may have left a manager in place, and each host needs a fresh load.
      ostra::DeinitFeatureManager();
      const Host host = ParseHost(line);
      std::istringstream stream(example.document);
      ASSERT_EQ(ostra::InitFeatureManager(stream, host.platform, host.language, host.licensing,
                                          host.options),
                0);
      initialised = true;
    } else if (line[0] == ' ') {
      // ASSERT returns here, so CheckAnswer is not run before this example has loaded a manager.
      ASSERT_TRUE(initialised) << "an answer before any 'for' line";
      CheckAnswer(line);
    } else {
      ADD_FAILURE() << "not an answers line";
    }
  }
  ostra::DeinitFeatureManager();
}

TEST(ConfigurationPage, EveryExampleGivesTheAnswersItClaims) {
  const std::vector<Example> examples = ReadExamples(OSTRA_CONFIGURATION_DOC);
  // An unreadable page yields no examples, and the loop below would then pass without checking
  // anything.
  ASSERT_FALSE(examples.empty()) << "no examples found in " << OSTRA_CONFIGURATION_DOC;
  for (const Example& example : examples) {
    SCOPED_TRACE("example at configuration.md line " + std::to_string(example.line));
    EXPECT_EQ(example.answerBlocks, 1) << "each example needs exactly one answers block";
    EXPECT_FALSE(example.answers.empty());
    CheckExample(example);
  }
}

}  // namespace
