#include <gtest/gtest.h>

#include "console/failure.h"

namespace quobex {
namespace {

// The location a failure report shows must not move between builds: the code
// area depends on the file's base name only, the offset is the line. The
// areas below are the ones earlier builds reported.
TEST(CallSiteTest, AreaIsFixedByTheFileNameAlone) {
  constexpr CallSite inTree(0x6F, "/home/someone/quobex/src/calc/report.cpp");
  constexpr CallSite elsewhere(0x6F, "build/../src/calc/report.cpp");
  constexpr CallSite bare(0x6F, "report.cpp");
  EXPECT_EQ(inTree.text(), "660A:006F");
  EXPECT_EQ(elsewhere.text(), "660A:006F");
  EXPECT_EQ(bare.text(), "660A:006F");

  const CallSite here;
  EXPECT_EQ(here.area, 0x2AB7);
  EXPECT_EQ(here.offset, __LINE__ - 2);
}

// The default argument gives the caller's line, also through a member
// function and a template.
struct Service {
  CallSite call(CallSite site = {}) { return site; }
};
template <typename T>
CallSite templated(T, CallSite site = {}) {
  return site;
}

TEST(CallSiteTest, DefaultArgumentIsTheCallersLine) {
  Service service;
  const unsigned line = __LINE__;
  EXPECT_EQ(service.call().offset, line + 1);
  EXPECT_EQ(templated(1).offset, line + 2);
}

}  // namespace
}  // namespace quobex
