// The two things a command line may ask for instead of a slideshow: the
// usage ("--help") and the version ("--version").
#ifndef SKIVORA_MAIN_USAGE_H_
#define SKIVORA_MAIN_USAGE_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace skivora {

enum class InformationRequest { kUsage, kVersion };

// What `arguments` ask for besides files: a lone "--help" asks for the usage
// and a lone "--version" for the version, unless an entry of the current
// folder goes by that name (found as a file argument is, letter case aside);
// then it stays a file name.  Nothing for every other command line.
std::optional<InformationRequest> ReadInformationRequest(std::span<const char* const> arguments,
                                                         TDirectorySearch& search);

// The usage, naming the template folder the program reads.
std::string UsageText(std::string_view template_folder);
// "skivora " and the version, one line.
std::string VersionText();

// Answers a command line that asks for the usage or the version: prints the
// text to standard output and returns the exit code (1 when it cannot be
// written).  Returns nothing when the arguments are file names.
std::optional<int> AnswerInformationRequest(std::span<const char* const> arguments);

}  // namespace skivora

#endif  // SKIVORA_MAIN_USAGE_H_
