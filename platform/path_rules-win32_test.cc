// Run under Wine with the ANSI code page 932.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/wine/win_test_util.h"

namespace skivora {
namespace {

using testing::kHyo;
using testing::kSo;

TEST(Win32System, CodePage932LeadBytesAndSeparators) {
  ASSERT_EQ(GetACP(), 932u) << "run the tests with LC_ALL=ja_JP.UTF-8";
  const PathRules& rules = SystemPathRules();
  EXPECT_EQ(rules.separators, "\\:");
  EXPECT_EQ(rules.separator, '\\');
  for (unsigned b = 0; b < 256; ++b) {
    // Bytes 0xA0 to 0xDF lie between the two ranges and must not count as leads: 0x9F is one, 0xB1
    // is not.
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(rules.lead_bytes.Contains(static_cast<unsigned char>(b)), lead) << b;
  }
  // A double-byte character's second byte can equal "\"; taken for a separator inside the last
  // name, it would cut the expected result short.
  const std::string path = std::string("C:\\") + kHyo + "\\" + kSo + ".jpg";
  EXPECT_EQ(NamePart(path, rules), std::string(kSo) + ".jpg");
}

}  // namespace
}  // namespace skivora
