// The exported functions and the life cycle of the process-wide manager.

#include <fstream>
#include <ios>
#include <new>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>

#include "ostra/feature_manager.h"
#include "support/manager_fixture.h"

namespace {

using ostra_test::HostContext;
using ostra_test::ManagerTest;
using ostra_test::TempFile;

const char kToolsDocument[] =
    "<Features><Feature name='Tools' enabled='1'>"
    "<Properties><Property name='unit' value='mm'/></Properties>"
    "</Feature></Features>";
const char kOtherDocument[] = "<Features><Feature name='Other' enabled='1'/></Features>";

using BoundaryTest = ManagerTest;

TEST_F(BoundaryTest, ReturnCodesAreFourCharacterCodes) {
  EXPECT_EQ(ostra::kFeatureManagerErrParam, ('P' << 24) | ('A' << 16) | ('R' << 8) | 'M');
  EXPECT_EQ(ostra::kFeatureManagerErrCant, ('C' << 24) | ('A' << 16) | ('N' << 8) | 'T');
}

TEST_F(BoundaryTest, SecondInitKeepsTheFirstManagerAndLeavesItsStreamUnread) {
  ASSERT_EQ(InitFromString(kToolsDocument), 0);
  ostra::IFeatureManager* first = ostra::GetFeatureManager();

  std::istringstream second(kOtherDocument);
  EXPECT_EQ(ostra::InitFeatureManager(second, "mac64", "de", "", 1), 0);
  EXPECT_EQ(second.tellg(), 0) << "the second stream must stay unread";
  EXPECT_EQ(ostra::InitFeatureManager(std::string("no/such/file.xml"), "", "", "", 0), 0);

  EXPECT_EQ(ostra::GetFeatureManager(), first);
  EXPECT_TRUE(Enabled("Tools"));
  EXPECT_FALSE(Enabled("Other"));
  EXPECT_EQ(Properties("Tools"), (ostra::FeaturePropertyList{{"unit", "mm"}}));
}

TEST_F(BoundaryTest, GetBeforeInitCreatesTheDefaultManagerAndInitThenChangesNothing) {
  ostra::IFeatureManager* manager = ostra::GetFeatureManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(ostra::GetFeatureManager(), manager);
  EXPECT_FALSE(Enabled("Tools"));

  EXPECT_EQ(InitFromString(kToolsDocument), 0);
  EXPECT_EQ(ostra::GetFeatureManager(), manager);
  EXPECT_FALSE(Enabled("Tools")) << "the configuration of a later init is never read";
}

TEST_F(BoundaryTest, NoConfigurationEnablesEverythingButGivesNoProperties) {
  struct Case {
    const char* name;
    int (*init)();
  };
  const Case cases[] = {
      {"empty stream",
       [] {
         std::istringstream empty;
         return ostra::InitFeatureManager(empty, "win64", "en", "", 1);
       }},
      {"stream at its end",
       [] {
         std::istringstream consumed("<Features/>");
         consumed.seekg(0, std::ios::end);
         return ostra::InitFeatureManager(consumed, "win64", "en", "", 1);
       }},
      {"stream with only eofbit",
       [] {
         std::istringstream atEof;
         atEof.setstate(std::ios::eofbit);
         return ostra::InitFeatureManager(atEof, "win64", "en", "", 1);
       }},
      {"empty path", [] { return ostra::InitFeatureManager(std::string(), "win64", "en", "", 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.init(), 0);
    for (const char* path : {"", "Anything", "Deeply/Nested/Path", "/", "OnlineServices"}) {
      SCOPED_TRACE(path);
      EXPECT_TRUE(Enabled(path));
      EXPECT_TRUE(Properties(path).empty());
    }
    ostra::DeinitFeatureManager();
  }
}

// A stream that is already failed is rejected rather than read as "no
// configuration", so a configuration file that did not open cannot switch
// every feature on.
TEST_F(BoundaryTest, FailedStreamIsRejectedAndLeavesNoManager) {
  {
    std::ifstream missing("no/such/directory/features.xml");
    ASSERT_TRUE(missing.fail());
    EXPECT_EQ(ostra::InitFeatureManager(missing, "win64", "en", "", 0),
              ostra::kFeatureManagerErrParam);
  }
  for (std::ios::iostate state :
       {std::ios::failbit, std::ios::badbit, std::ios::failbit | std::ios::eofbit}) {
    SCOPED_TRACE(state);
    std::istringstream stream(kToolsDocument);
    stream.setstate(state);
    EXPECT_EQ(ostra::InitFeatureManager(stream, "win64", "en", "", 0),
              ostra::kFeatureManagerErrParam);
  }
  // No manager was left: the next call builds the default one.
  EXPECT_FALSE(Enabled("Anything"));
}

// A stream buffer holding `text` whose reading then fails the way a device
// or a network buffer does: its underflow throws `Failure`.
template <typename Failure>
class FailingBuffer : public std::streambuf {
 public:
  explicit FailingBuffer(std::string text) : text_(std::move(text)) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 protected:
  int_type underflow() override { throw Failure(); }

 private:
  std::string text_;
};

struct DeviceError : std::ios_base::failure {
  DeviceError() : std::ios_base::failure("device error") {}
};

template <typename Failure>
int InitFromFailingBuffer(const std::string& text) {
  FailingBuffer<Failure> buffer(text);
  std::istream stream(&buffer);
  return ostra::InitFeatureManager(stream, "win64", "en", "", 1);
}

// A read that fails is a configuration that cannot be read, not an absent
// one: were it taken for "no configuration", every feature would read
// enabled, the suppressible ones under bit 0 included. Only memory
// exhaustion keeps its own code.
TEST_F(BoundaryTest, StreamsAndFilesThatCannotBeReadGiveParm) {
  struct Case {
    const char* name;
    int (*init)();
    int code;
  };
  const Case cases[] = {
      {"buffer that fails at its first read", [] { return InitFromFailingBuffer<DeviceError>(""); },
       ostra::kFeatureManagerErrParam},
      {"buffer that fails after some characters",
       [] { return InitFromFailingBuffer<DeviceError>("<Features>"); },
       ostra::kFeatureManagerErrParam},
      {"buffer out of memory after some characters",
       [] { return InitFromFailingBuffer<std::bad_alloc>("<Features>"); },
       ostra::kFeatureManagerErrCant},
      // Opens on Linux and fails at the first read; does not open on Windows.
      {"ifstream on a directory",
       [] {
         std::ifstream directory(".");
         return ostra::InitFeatureManager(directory, "win64", "en", "", 1);
       },
       ostra::kFeatureManagerErrParam},
      {"path of a directory",
       [] { return ostra::InitFeatureManager(std::string("."), "win64", "en", "", 1); },
       ostra::kFeatureManagerErrParam},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.init(), c.code);
    // No manager was left: the next call builds the default one, in which
    // only the always-on features read enabled.
    EXPECT_FALSE(Enabled("Anything"));
    ostra::DeinitFeatureManager();
  }
}

TEST_F(BoundaryTest, RejectedConfigurationsGiveParmAndLeaveNoManager) {
  struct Case {
    const char* name;
    int (*init)();
  };
  const Case cases[] = {
      {"missing file",
       [] { return ostra::InitFeatureManager(std::string("no/such/file.xml"), "", "", "", 0); }},
      {"a path of one blank",
       [] { return ostra::InitFeatureManager(std::string(" "), "", "", "", 0); }},
      {"malformed stream", [] { return InitFromString("<Features><Feature name='A'>"); }},
      {"malformed file", [] { return InitFromFile("<Features>text</Features>trailing"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.init(), ostra::kFeatureManagerErrParam);
    // A rejected init leaves no manager, so a later init succeeds.
    EXPECT_EQ(InitFromString(kToolsDocument), 0);
    EXPECT_TRUE(Enabled("Tools"));
    ostra::DeinitFeatureManager();
  }
}

TEST_F(BoundaryTest, DeinitIsIdempotentAndInitStartsAfresh) {
  ostra::DeinitFeatureManager();
  ostra::DeinitFeatureManager();

  ASSERT_EQ(InitFromString(kToolsDocument), 0);
  ostra::GetFeatureManager()->SetFeatureEnabled("Runtime", true);
  ostra::DeinitFeatureManager();
  ostra::DeinitFeatureManager();

  HostContext mac;
  mac.platform = "mac64";
  ASSERT_EQ(InitFromFile(kOtherDocument, mac), 0);
  EXPECT_TRUE(Enabled("Other"));
  EXPECT_FALSE(Enabled("Tools"));
  EXPECT_FALSE(Enabled("Runtime")) << "nothing carries over from the destroyed manager";
}

// The interface's special members copy nothing and leave both objects
// working.
class Probe : public ostra::IFeatureManager {
 public:
  explicit Probe(bool answer) : answer_(answer) {}
  Probe(const Probe& other) = default;
  Probe& operator=(const Probe& other) {
    IFeatureManager::operator=(other);
    return *this;
  }
  bool IsFeatureEnabled(const std::string&) const override { return answer_; }
  void SetFeatureEnabled(const std::string&, bool) override {}
  void GetFeatureProperties(const std::string&, ostra::FeaturePropertyList& list) const override {
    list.clear();
  }

 private:
  bool answer_;
};

TEST(InterfaceTest, CopyingAnInterfaceCopiesNothing) {
  Probe yes(true);
  Probe no(false);
  ostra::IFeatureManager& base = no;
  EXPECT_EQ(&(base = yes), &base);
  EXPECT_FALSE(no.IsFeatureEnabled("x"));
  Probe copy(yes);
  EXPECT_TRUE(copy.IsFeatureEnabled("x"));
  EXPECT_TRUE(yes.IsFeatureEnabled("x"));
}

}  // namespace
