#include "platform/wildcard.h"

#include <gtest/gtest.h>

namespace skivora {
namespace {

TEST(MatchWildcard, Cases) {
  const LeadBytes none, cp932 = LeadBytes::CodePage932();
  const struct {
    std::string_view pattern, name;
    bool fold_case;
    const LeadBytes& lead;
    bool want;
  } cases[] = {
      {"*.jpg", "a.jpg", false, none, true},
      {"*.jpg", "a.JPG", false, none, false},
      {"*.jpg", "a.JPG", true, none, true},
      {"*", ".", false, none, true},
      {"a?c", "abc", false, none, true},
      {"a?c", "ac", false, none, false},
      {"*a*b*", "xxaxxbxx", false, none, true},
      {"*a*b", "xxaxxbxxa", false, none, false},
      {"**", "", false, none, true},
      {"?.jpg", "表.jpg", false, none, true},  // one UTF-8 character
      {"?.jpg", "\x95\x5C.jpg", false, cp932, true},
      {"?.jpg", "\x95\x5C.jpg", false, none, false},
      {"*\\.jpg", "\x95\x5C.jpg", false, cp932, false},  // 0x5C there is a second byte
      {"A?", "a\x95\x5C", true, cp932, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchWildcard(c.pattern, c.name, c.lead, c.fold_case), c.want)
        << c.pattern << " ~ " << c.name;
  }
}

}  // namespace
}  // namespace skivora
