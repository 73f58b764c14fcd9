// Command-line mode: the arguments become a file list, and the list one
// slideshow.
#ifndef SKIVORA_MAIN_COMMAND_LINE_H_
#define SKIVORA_MAIN_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "platform/platform.h"

namespace skivora {

// The argument's directory part, as typed, followed by the name of the first
// directory entry that its last component (which may hold * and ?) matches,
// as stored.  An argument that matches nothing comes back as typed.
std::string ResolveFileName(std::string argument, TDirectorySearch& search);

// Resolves each argument, in order, and makes one slideshow from the list.
// Returns the list.
TStringList GenerateFromArguments(TStringList arguments);

// Makes one slideshow from `files` with the templates beside the program
// file, on the system's disk.
void GenerateFromFiles(const TStringList& files);

// The template folder beside the program file.
std::string ProgramTemplateFolder();

class SmallCopyListener;
// Makes the small copies of the pictures of `files`, after their slideshow
// was made, that the templates beside the program file ask for, and returns
// when they are made; nothing at all when they ask for none.
void MakeSmallCopies(const TStringList& files, SmallCopyListener& listener);

}  // namespace skivora

#endif  // SKIVORA_MAIN_COMMAND_LINE_H_
