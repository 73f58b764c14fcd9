#include "slideshow/slideshow.h"

#include <limits>
#include <new>
#include <stdexcept>

#include "slideshow/errors.h"
#include "slideshow/fill_template.h"

namespace skivora {
namespace {

constexpr std::string_view kImageLine = "images[%d] = \"%s\";\r\n";

bool NeedsEscape(unsigned char byte) {
  return byte == '"' || byte == '\\' || byte < 0x20 || byte == 0x7F;
}

// `name` made safe inside a double-quoted script string.
std::string EscapeScriptString(std::string_view name, const LeadBytes& lead) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(name.size() + 8);
  for (size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (lead.Contains(byte) && i + 1 < name.size()) {
      escaped.append(name.substr(i, 2));
      ++i;
    } else if (byte == '"' || byte == '\\') {
      escaped += '\\';
      escaped += static_cast<char>(byte);
    } else if (NeedsEscape(byte)) {
      escaped += "\\x";
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 15];
    } else {
      escaped += static_cast<char>(byte);
    }
  }
  return escaped;
}

bool AnyNeedsEscape(std::string_view name) {
  for (const char c : name) {
    if (NeedsEscape(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

}  // namespace

std::string TemplateFolder(std::string_view program_path, const PathRules& rules) {
  std::string folder(DirectoryPart(program_path, rules));
  folder += "template";
  folder += rules.separator;
  return folder;
}

void AppendImageLine(std::string& table, int32_t position, std::string_view name,
                     const LeadBytes& lead) {
  std::string escaped;
  if (AnyNeedsEscape(name)) {
    escaped = EscapeScriptString(name, lead);
    name = escaped;
  }
  const Argument args[] = {position, name};
  AppendFilledTemplate(table, kImageLine, args, lead);
}

void MakeSlideShow(const TStringList& files) {
  const PathRules& rules = SystemPathRules();
  MakeSlideShow(files, TemplateFolder(ProgramFilePath(), rules), rules);
}

void MakeSlideShow(const TStringList& files, const std::string& template_folder,
                   const PathRules& rules) {
  if (files.empty()) return;
  const LeadBytes& lead = rules.lead_bytes;
  const std::string output_folder(DirectoryPart(files[0], rules));

  {
    const std::string text = LoadTextFile(template_folder + "frame.html");
    const Argument args[] = {NamePart(files[0], rules)};
    SaveTextFile(FillTemplate(text, args, lead), output_folder + "frame.html");
  }
  {
    const std::string text = LoadTextFile(template_folder + "ss.js");
    std::string table;
    try {
      table.reserve(files.size() * (kImageLine.size() + 24));
    } catch (const std::exception&) {
      throw EOutOfMemory();
    }
    int32_t position = 0;
    for (const std::string& file : files)
      AppendImageLine(table, position++, NamePart(file, rules), lead);
    const Argument args[] = {static_cast<int32_t>(files.size()), std::string_view(table)};
    std::string filled = FillTemplate(text, args, lead);
    std::string().swap(table);
    SaveTextFile(filled, output_folder + "ss.js");
  }
  SaveTextFile(LoadTextFile(template_folder + "nav.html"), output_folder + "nav.html");
}

std::string LoadTextFile(const std::string& path) {
  TFileStream stream = TFileStream::OpenRead(path);
  return ReadStreamText(stream);
}

std::string ReadStreamText(TFileStream& stream) {
  const int64_t count = stream.Size() - stream.Position();
  if (count <= 0) return {};
  std::string text;
  try {
    if (static_cast<uint64_t>(count) > std::numeric_limits<size_t>::max() / 2)
      throw std::bad_alloc();
    text.resize(static_cast<size_t>(count));
  } catch (const std::exception&) {
    throw EOutOfMemory();
  }
  if (stream.Read(text.data(), text.size()) != text.size()) throw EReadError();
  return text;
}

void SaveTextFile(std::string_view text, const std::string& path) {
  TFileStream stream = TFileStream::CreateReplacing(path);
  WriteStreamText(text, stream);
  stream.Commit();
}

void WriteStreamText(std::string_view text, TFileStream& stream) {
  if (text.empty()) return;
  if (stream.Write(text.data(), text.size()) != text.size()) throw EWriteError();
}

}  // namespace skivora
