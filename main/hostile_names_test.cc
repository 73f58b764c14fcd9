// Names no script may be broken by, written into ss.js by the built program
// and read back by a script engine (Node.js).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/program_test.h"

namespace skivora {
namespace {

using testing::ProgramResult;
using testing::ProgramTest;
using testing::ReadFile;
using testing::WriteFile;

// Runs a Node.js script with `args`; its output.
testing::ProgramResult Node(const std::string& script, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"/usr/bin/env", "node", "-e", script};
  argv.insert(argv.end(), args.begin(), args.end());
  return testing::RunProgram(argv, "/", {"PATH=/usr/local/bin:/usr/bin:/bin"});
}

std::string Hex(std::string_view bytes) {
  std::string hex;
  for (const unsigned char c : bytes) {
    char digits[3];
    snprintf(digits, sizeof digits, "%02x", c);
    hex += digits;
  }
  return hex;
}

// Any name Linux allows comes out of ss.js, read as UTF-8 as the pages read
// it, as its own bytes (a byte of no valid UTF-8 sequence as the lone
// surrogate U+DC00 + byte), and the script parses.
TEST_F(ProgramTest, HostileNamesCannotBreakTheScript) {
  const std::vector<std::string> names = {"a b.jpg",
                                          "100%.jpg",
                                          "%d%s.jpg",
                                          "日本語.jpg",
                                          "q\"uote.jpg",
                                          "back\\slash.jpg",
                                          "new\nline.jpg",
                                          "\";alert(1);x=\".jpg",
                                          "tab\t\x01\x7F.jpg",
                                          "\xE9t\xE9.jpg",
                                          "lt<gt>amp&.jpg",
                                          "\xE2\x80\xA8sep.jpg",
                                          "\x81\";alert(1);x=\".jpg",
                                          "\x81\\",
                                          "\xED\xA0\x80\xC0\xAF.jpg"};
  std::vector<std::string> args;
  std::string want_hex;
  for (const std::string& name : names) {
    WriteFile(dir_ / "pics/" + name, "");
    args.push_back(dir_ / "pics/" + name);
    want_hex += Hex(name) + "\n";
  }
  const ProgramResult r = Run(args);
  ASSERT_EQ(r.exit_code, 0) << r.err;

  const std::string script = dir_ / "pics/ss.js";
  const ProgramResult eval = Node(
      "let alerted = false;"
      "const images = new Function('alert', require('fs').readFileSync(process.argv[1], 'utf8')"
      "    + ';return images;')(() => { alerted = true; });"
      "if (alerted) throw new Error('alert ran');"
      "for (const n of images) {"
      "  const bytes = [];"
      "  for (const c of n) {"
      "    const u = c.codePointAt(0);"
      "    if (u >= 0xDC80 && u <= 0xDCFF) bytes.push(u & 0xFF);"
      "    else bytes.push(...Buffer.from(c, 'utf8'));"
      "  }"
      "  console.log(Buffer.from(bytes).toString('hex'));"
      "}",
      {script});
  EXPECT_EQ(eval.exit_code, 0) << eval.err;
  EXPECT_EQ(eval.out, want_hex);
}

// In a Shift-JIS locale the lead bytes come from the locale: a lead byte
// pairs only with a second byte of 0x40 or above, so no name ends the string
// early or leaves it open, read as UTF-8 (the pages' charset) or Shift_JIS.
TEST_F(ProgramTest, ShiftJisLocaleNamesCannotBreakTheScript) {
  // ja_JP.SJIS as scripts/deps.d/locale.sh makes it.
  const std::vector<std::string> names = {"\x81\";alert(1);x=\".jpg", "\x81\\", "\x81\n.jpg",
                                          "\x95\x5C\x82\xA0.jpg", "\x95\x5C\";alert(2);x=\""};
  std::vector<std::string> args;
  for (const std::string& name : names) {
    WriteFile(dir_ / "pics/" + name, "");
    args.push_back(dir_ / "pics/" + name);
  }
  args.insert(args.begin(), dir_ / "bin/skivora-copy");
  const ProgramResult r =
      testing::RunProgram(args, "/", {"LC_ALL=ja_JP.SJIS", "PATH=/usr/bin:/bin"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Images(dir_ / "pics/"),
            "\\x81\\\";alert(1);x=\\\".jpg|\\x81\\\\|\\x81\\x0A.jpg|\x95\x5C\x82\xA0.jpg|"
            "\\x95\\\\\\\";alert(2);x=\\\"|");

  const ProgramResult eval = Node(
      "const bytes = require('fs').readFileSync(process.argv[1]);"
      "for (const charset of ['utf-8', 'shift_jis']) {"
      "  let alerted = false;"
      "  const images = new Function('alert', new TextDecoder(charset).decode(bytes)"
      "      + ';return images;')(() => { alerted = true; });"
      "  console.log(charset, images.length, alerted);"
      "}",
      {dir_ / "pics/ss.js"});
  EXPECT_EQ(eval.exit_code, 0) << eval.err;
  EXPECT_EQ(eval.out, "utf-8 5 false\nshift_jis 5 false\n");
}

}  // namespace
}  // namespace skivora
