#include "main/usage.h"

#include <cerrno>
#include <cstdio>

#include "base/errors.h"
#include "base/message_texts.h"
#include "main/error_display.h"
#include "slideshow/slideshow.h"

#ifndef SKIVORA_VERSION
#error "SKIVORA_VERSION names the version the build makes"
#endif

namespace skivora {

std::optional<InformationRequest> ReadInformationRequest(std::span<const char* const> arguments,
                                                         TDirectorySearch& search) {
  if (arguments.size() != 1) return std::nullopt;
  const std::string_view argument = arguments[0];
  std::optional<InformationRequest> request;
  if (argument == "--help") request = InformationRequest::kUsage;
  if (argument == "--version") request = InformationRequest::kVersion;
  // A file that the argument would name keeps it a file name, as it always was.
  if (request && search.FindFirst("", argument)) return std::nullopt;
  return request;
}

std::string UsageText(std::string_view template_folder) {
  // One text a paragraph, each ending in a newline.
  const std::string usage = LocalText(
      "Usage: skivora FILE...\n"
      "       skivora\n"
      "       skivora --help | --version\n");
  // The template folder stands on a line of its own.
  const std::string what = LocalText(
      "Makes a browser slideshow of pictures: writes frame.html, ss.js and nav.html\n"
      "into the folder of the first FILE, filled in from the templates in\n"
      "  %s\n");
  const std::string modes = LocalText(
      "With FILE arguments the slideshow is written and the program ends.  Without\n"
      "arguments a small window opens, and every drop of files on it writes a\n"
      "slideshow beside the first dropped file.\n");
  const std::string wildcards = LocalText(
      "The last part of a FILE may hold * and ?: it then stands for the first\n"
      "matching name in its folder.  A lone --help or --version is taken as a file\n"
      "name when the current folder holds a file of that name.\n");
  const std::string status = LocalText(
      "Exit status: 0 on success; 1 when the slideshow could not be written or no\n"
      "window could be opened.  See skivora(1) for the templates.\n");
  return usage + "\n" + FillDetail(what, template_folder) + "\n" + modes + "\n" + wildcards + "\n" +
         status;
}

std::string VersionText() { return "skivora " SKIVORA_VERSION "\n"; }

std::optional<int> AnswerInformationRequest(std::span<const char* const> arguments) {
  TDirectorySearch search;
  const auto request = ReadInformationRequest(arguments, search);
  if (!request) return std::nullopt;
  const std::string text = *request == InformationRequest::kUsage
                               ? UsageText(TemplateFolder(ProgramFilePath(), SystemPathRules()))
                               : VersionText();
  const bool ok = RunReportingErrors(
      [&] {
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
            std::fflush(stdout) != 0) {
          const int reason = errno;
          throw Exception(MessageText("error writing standard output"), "", reason);
        }
      },
      [](const Exception& error) { PrintErrorLine(error); });
  return ok ? 0 : 1;
}

}  // namespace skivora
