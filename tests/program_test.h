// The fixture of the tests that run the built program as a process in
// command-line mode without a display (SKIVORA_PROGRAM and
// SKIVORA_CATALOGUES name the program and its catalogues).
#ifndef SKIVORA_TESTS_PROGRAM_TEST_H_
#define SKIVORA_TESTS_PROGRAM_TEST_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/run_program.h"
#include "tests/temp_dir.h"

namespace skivora::testing {

// The built program, run as a process: a copy of it with templates of the
// test's own and the build's message catalogues beside it.
class ProgramTest : public ::testing::Test {
 protected:
  // A copy of the program with templates of the test's own and the build's
  // message catalogues beside it.
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "bin");
    std::filesystem::copy_file(SKIVORA_PROGRAM, dir_ / "bin/skivora-copy",
                               std::filesystem::copy_options::none);
    std::filesystem::create_directory_symlink(SKIVORA_CATALOGUES, dir_ / "bin/locale");
    WriteFile(dir_ / "bin/template/frame.html", "first=%s");
    WriteFile(dir_ / "bin/template/ss.js", "var images = []; var n = %d;\n%s");
    WriteFile(dir_ / "bin/template/nav.html", "nav 100%");
    std::filesystem::create_directories(dir_ / "pics");
  }

  // Runs the copy in `cwd` in the C.UTF-8 locale (English messages), or with
  // the environment `locale`.
  ProgramResult Run(std::vector<std::string> args, const std::string& cwd = "/",
                    std::vector<std::string> locale = {"LANG=C.UTF-8"}) {
    args.insert(args.begin(), dir_ / "bin/skivora-copy");
    locale.push_back("PATH=/usr/bin:/bin");
    return testing::RunProgram(args, cwd, locale);
  }

  // The image lines of the generated ss.js, one name per line.
  std::string Images(const std::string& folder) {
    std::string script = ReadFile(folder + "ss.js");
    std::string names;
    std::istringstream lines(script.substr(script.find('\n') + 1));
    for (std::string line; std::getline(lines, line);) {
      const size_t open = line.find('"'), close = line.rfind('"');
      names += line.substr(open + 1, close - open - 1) + "|";
    }
    return names;
  }

  TempDir dir_;
};

}  // namespace skivora::testing

#endif  // SKIVORA_TESTS_PROGRAM_TEST_H_
