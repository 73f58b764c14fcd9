#include "main/command_line.h"

#include <deque>

#include "slideshow/slideshow.h"

namespace skivora {
namespace {

// The path `typed` stands for: `typed` itself when it names its entry as
// stored or matches none, otherwise its directory part followed by the
// entry's name, kept in `made`.
std::string_view Resolve(std::string_view typed, TDirectorySearch& search,
                         std::deque<std::string>& made) {
  const size_t name = NameStart(typed, SystemPathRules());
  const auto found = search.FindFirst(typed.substr(0, name), typed.substr(name));
  if (!found || *found == typed.substr(name)) return typed;
  std::string& path = made.emplace_back(typed.substr(0, name));
  path += *found;
  return path;
}

}  // namespace

std::string ResolveFileName(const std::string& argument, TDirectorySearch& search) {
  std::deque<std::string> made;
  return std::string(Resolve(argument, search, made));
}

void GenerateFromArguments(const std::vector<std::string>& arguments) {
  std::vector<const char*> typed;
  typed.reserve(arguments.size());
  for (const std::string& argument : arguments) typed.push_back(argument.c_str());
  GenerateFromArguments(std::span<const char* const>(typed));
}

void GenerateFromArguments(std::span<const char* const> arguments) {
  TDirectorySearch search;
  std::deque<std::string> made;
  // While every argument names its entry as stored, as a shell's *.jpg
  // does, the arguments themselves are the list: a long command line is
  // not copied.
  std::vector<const char*> files;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view path = Resolve(arguments[i], search, made);
    const bool same = path.data() == arguments[i];
    if (files.empty() && !same) {
      files.reserve(arguments.size());
      files.assign(arguments.begin(), arguments.begin() + static_cast<ptrdiff_t>(i));
    }
    if (!files.empty() || !same) files.push_back(path.data());
  }
  MakeSlideShow(files.empty() ? arguments : std::span<const char* const>(files));
}

void MakeSlideShow(std::span<const char* const> files) {
  if (files.empty()) return;
  const PathRules& rules = SystemPathRules();
  MakeSlideShow(files, TemplateFolder(ProgramFilePath(), rules), rules, SystemDisk());
}

void MakeSlideShow(const TStringList& files) {
  std::vector<const char*> paths;
  paths.reserve(files.size());
  for (const std::string& file : files) paths.push_back(file.c_str());
  MakeSlideShow(std::span<const char* const>(paths));
}

}  // namespace skivora
