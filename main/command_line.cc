#include "main/command_line.h"

#include "slideshow/slideshow.h"

namespace skivora {

std::string ResolveFileName(const std::string& argument, TDirectorySearch& search) {
  const std::string_view typed = argument;
  const size_t name = NameStart(typed, SystemPathRules());
  auto found = search.FindFirst(typed.substr(0, name), typed.substr(name));
  if (!found || *found == typed.substr(name)) return argument;
  found->insert(0, typed.substr(0, name));
  return std::move(*found);
}

void GenerateFromArguments(const std::vector<std::string>& arguments) {
  TDirectorySearch search;
  TStringList files;
  files.reserve(arguments.size());
  for (const std::string& argument : arguments) files.push_back(ResolveFileName(argument, search));
  MakeSlideShow(files);
}

void MakeSlideShow(const TStringList& files) {
  if (files.empty()) return;
  const PathRules& rules = SystemPathRules();
  MakeSlideShow(files, TemplateFolder(ProgramFilePath(), rules), rules, SystemDisk());
}

}  // namespace skivora
