#include "main/command_line.h"

#include "slideshow/slideshow.h"

namespace skivora {

std::string ResolveFileName(const std::string& argument, TDirectorySearch& search) {
  const size_t name = NameStart(argument, SystemPathRules());
  const std::string directory = argument.substr(0, name);
  if (auto found = search.FindFirst(directory, argument.substr(name))) return directory + *found;
  return argument;
}

void GenerateFromArguments(const std::vector<std::string>& arguments) {
  TDirectorySearch search;
  TStringList files;
  files.reserve(arguments.size());
  for (const std::string& argument : arguments) files.push_back(ResolveFileName(argument, search));
  MakeSlideShow(files);
}

}  // namespace skivora
