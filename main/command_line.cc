#include "main/command_line.h"

#include <deque>

#include "slideshow/slideshow.h"

namespace skivora {
namespace {

// The name of the entry `typed` stands for, when it is not the name typed;
// nothing when `typed` names its entry as stored or matches none.
// `*name_start` gets where the last component of `typed` begins.
std::optional<std::string_view> OtherName(std::string_view typed, TDirectorySearch& search,
                                          size_t* name_start) {
  const size_t name = NameStart(typed, SystemPathRules());
  *name_start = name;
  const auto found = search.FindFirst(typed.substr(0, name), typed.substr(name));
  if (!found || *found == typed.substr(name)) return std::nullopt;
  return found;
}

}  // namespace

std::string ResolveFileName(const std::string& argument, TDirectorySearch& search) {
  size_t name = 0;
  const auto other = OtherName(argument, search, &name);
  if (!other) return argument;
  return argument.substr(0, name).append(*other);
}

void GenerateFromArguments(PathList arguments) {
  TDirectorySearch search;
  std::deque<std::string> made;
  // While every argument names its entry as stored, as a shell's *.jpg
  // does, the arguments themselves are the list: a long command line is
  // not copied.
  std::vector<std::string_view> files;
  for (size_t i = 0; i < arguments.size(); ++i) {
    size_t name = 0;
    const auto other = OtherName(arguments[i], search, &name);
    if (!other) {
      if (!files.empty()) files.push_back(arguments[i]);
      continue;
    }
    if (files.empty()) {
      files.reserve(arguments.size());
      files.assign(arguments.begin(), arguments.begin() + static_cast<ptrdiff_t>(i));
    }
    std::string& path = made.emplace_back(arguments[i].substr(0, name));
    path += *other;
    files.push_back(path);
  }
  GenerateFromFiles(files.empty() ? arguments : PathList(files));
}

void GenerateFromFiles(PathList files) {
  if (files.empty()) return;
  const PathRules& rules = SystemPathRules();
  MakeSlideShow(files, TemplateFolder(ProgramFilePath(), rules), rules, SystemDisk());
}

}  // namespace skivora
