/*
 * Turns arguments into file names and makes one slideshow from them; the small copies are a
 * separate, later call, which takes the list that GenerateFromArguments returns.
 */
#include "main/command_line.h"

#include <utility>

#include "main/small_copy_work.h"
#include "slideshow/slideshow.h"

namespace skivora {

std::string ResolveFileName(std::string argument, TDirectorySearch& search) {
  const size_t name = NameStart(argument, SystemPathRules());
  const std::string_view typed(argument);
  // For "pics/a*.jpg" the search gets "pics/" and "a*.jpg"; if it finds "a1.jpg", the argument
  // becomes "pics/a1.jpg".
  const auto found = search.FindFirst(typed.substr(0, name), typed.substr(name));
  if (found && *found != typed.substr(name)) argument.replace(name, std::string::npos, *found);
  return argument;
}

TStringList GenerateFromArguments(TStringList arguments) {
  TDirectorySearch search;
  for (std::string& argument : arguments) argument = ResolveFileName(std::move(argument), search);
  GenerateFromFiles(arguments);
  return arguments;
}

void GenerateFromFiles(const TStringList& files) {
  if (files.empty()) return;
  const PathRules& rules = SystemPathRules();
  MakeSlideShow(files, ProgramTemplateFolder(), rules, SystemDisk());
}

std::string ProgramTemplateFolder() { return TemplateFolder(ProgramFilePath(), SystemPathRules()); }

void MakeSmallCopies(const TStringList& files, SmallCopyListener& listener) {
  SmallCopyWork work;
  // The work is local, so a started one is waited for before it goes out of scope.
  if (work.Start(files, ProgramTemplateFolder(), listener)) work.Wait();
}

}  // namespace skivora
