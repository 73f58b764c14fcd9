#include "slideshow/fill_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"

namespace skivora {
namespace {

using Args = std::vector<Argument>;

const LeadBytes kCp932 = LeadBytes::CodePage932();

std::string Fill(std::string_view tmpl, const Args& args) {
  return FillTemplate(tmpl, args, kCp932);
}

// The message of the error a fill raises, or "" when it succeeds.
std::string ErrorOf(std::string_view tmpl, const Args& args, const LeadBytes& lead = kCp932) {
  try {
    FillTemplate(tmpl, args, lead);
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

std::string Missing(std::string_view excerpt) {
  return "no argument for the directive '" + std::string(excerpt) + "'";
}
std::string Mismatch(std::string_view excerpt) {
  return "the directive '" + std::string(excerpt) +
         "' is invalid or does not fit its argument's type";
}

struct Case {
  std::string_view tmpl;
  Args args;
  std::string_view want;
};

TEST(FillTemplate, Conversions) {
  const Case cases[] = {
      // Plain bytes, %% and NUL.
      {"", {}, ""},
      {"no directives", {}, "no directives"},
      {"100%%", {}, "100%"},
      {std::string_view("a\0b%%\0", 6), {}, std::string_view("a\0b%\0", 5)},
      // Integers.
      {"%d", {42}, "42"},
      {"%5d", {42}, "   42"},
      {"%-5d", {42}, "42   "},
      {"%05d", {42}, "   42"},
      {"%.4d", {42}, "0042"},
      {"%8.4d", {42}, "    0042"},
      {"%x|%X", {42, 42}, "2A|2A"},
      {"%.3x", {10}, "00A"},
      {"%D %U %X", {42, 42, 42}, "42 42 2A"},
      {"%d", {-42}, "-42"},
      {"%.4d", {-42}, "-0042"},
      {"%5.3d", {-42}, " -042"},
      {"%u %x", {-42, -42}, "4294967254 FFFFFFD6"},
      {"%u %x", {-1, -1}, "4294967295 FFFFFFFF"},
      {"%d", {INT32_MIN}, "-2147483648"},
      {"%.0d %.d", {0, 0}, "0 0"},
      {"%.15d", {5}, "000000000000005"},
      {"%.16d", {5}, "5"},
      // Strings.
      {"%s", {"abcdef"}, "abcdef"},
      {"%.3s", {"abcdef"}, "abc"},
      {"%8s|%-8s|%3s", {"abcdef", "abcdef", "abcdef"}, "  abcdef|abcdef  |abcdef"},
      {"%8.3s", {"abcdef"}, "     abc"},
      {"[%.s]", {"abcdef"}, "[]"},
      {"[%5s]", {""}, "[     ]"},
      {"%s", {"100%.jpg %d"}, "100%.jpg %d"},
      {"%S", {"x"}, "x"},
      // Index prefixes and "*".
      {"%1:s %0:d", {7, "abc"}, "abc 7"},
      {"%0:d %0:d", {7, "abc"}, "7 7"},
      {"%:d", {7, "abc"}, "7"},
      {"%-1:5s", {7, "abc"}, "  abc"},
      {"%1:-5s", {7, "abc"}, "abc  "},
      {"%1:0:d", {7, "abc"}, "7"},
      {"%*s", {5, "abc"}, "  abc"},
      {"%.*s", {2, "abc"}, "ab"},
      {"%*.*d", {6, 3, 7}, "   007"},
      {"%*:s", {1, "abc"}, "abc"},
      // "*" taking a string counts 0.
      {"[%*s|%0:.*s]", {"abc", "xyz"}, "[xyz|]"},
      // A number above 2^32 - 1 wraps: 4294967297 is 1.
      {"%4294967297:s", {7, "abc"}, "abc"},
      // Unfinished directives at the end are dropped.
      {"a%", {7}, "a"},
      {"a%5", {7}, "a"},
      {"a%-", {7}, "a"},
      {"a%0:", {7}, "a"},
      {"a%.", {7}, "a"},
      {"a%.3", {7}, "a"},
      {"a%*", {7}, "a"},
      {"a%1:*", {7, "abc"}, "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fill(c.tmpl, c.args), c.want) << "template: " << c.tmpl;
  }
}

TEST(FillTemplate, Errors) {
  const Args frame = {"a.jpg"};
  const Args script = {7, "abc"};
  const struct {
    std::string_view tmpl;
    const Args& args;
    std::string want;
  } cases[] = {
      {"%d", frame, Mismatch("%d")},
      {"%s%s", frame, Missing("%s")},
      {"%*s", frame, Missing("%*s")},
      {"%i", frame, Mismatch("%i")},
      {"%c", frame, Mismatch("%c")},
      {"%+d", frame, Mismatch("%+")},
      {"% d", frame, Mismatch("% ")},
      {"%#x", frame, Mismatch("%#")},
      {"%e %f %g %n %m %p", frame, Mismatch("%e")},
      {"%ld", frame, Mismatch("%l")},
      {"%5%", frame, Mismatch("%5%")},
      {"%--5d", script, Mismatch("%--")},
      {"%5-d", script, Mismatch("%5-")},
      {"50% off", frame, Mismatch("% ")},
      {"%s 50% off", frame, Missing("% ")},
      {"%1:s %s", script, Missing("%s")},
      {"%s", script, Mismatch("%s")},
      {"%1:d", script, Mismatch("%1:d")},
      {"%2:s", script, Missing("%2:s")},
      {"%x", {}, Missing("%x")},
      // Japanese right after "%": the lead byte leaves the excerpt.
      {"%\x95\x5C", frame, Mismatch("%")},
      {"%s%\x95\x5C", frame, Missing("%")},
      // 31 bytes at most; a lead byte cut in half is left out; NUL ends it.
      {"%000000000000000000000000000000000005d", frame,
       Mismatch("%000000000000000000000000000000")},
      {"%1:"
       "\x95\x5C\x95\x5C\x95\x5C\x95\x5C\x95\x5C\x95\x5C\x95\x5C\x95\x5C\x95\x5C\x95\x5C\x95\x5C"
       "\x95\x5C\x95\x5C\x95\x5C",
       script, Mismatch("%1:")},
      {std::string_view("%\0d", 3), frame, Mismatch("%")},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.tmpl, c.args), c.want) << c.tmpl;

  // 28 digits then a lead byte at byte 31: left out.
  EXPECT_EQ(ErrorOf("%0000000000000000000000000000\x95\x5C", frame),
            Mismatch("%0000000000000000000000000000"));
  // Without double-byte support the lead byte is an ordinary byte.
  EXPECT_EQ(ErrorOf("%\x95\x5C", frame, LeadBytes()), Mismatch("%\x95"));
  // The first failing directive decides.
  EXPECT_EQ(ErrorOf("%d%s%s", frame), Mismatch("%d"));
}

TEST(FillTemplate, ErrorIsConvertErrorAndLeavesOutputAlone) {
  std::string out = "kept";
  const Args args = {"a"};
  EXPECT_THROW(AppendFilledTemplate(out, "x%d", args, kCp932), EConvertError);
  EXPECT_EQ(out, "kept");
}

TEST(FillTemplate, ResultOverTheBoundFailsWithOutOfMemory) {
  const Case cases[] = {
      {"%4000000000s", {"x"}, ""},
      {"%*d", {-294967296, 1}, ""},  // "*" takes 4000000000 read as unsigned
      {"ab%268435455d", {1}, ""},    // one byte past the bound
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.tmpl, c.args), "out of memory") << c.tmpl;
  // Right at the bound the result is made whole.
  EXPECT_EQ(Fill("a%268435455d", {1}).size(), kMaxFilledSize);
}

}  // namespace
}  // namespace skivora
