#include "slideshow/slideshow.h"

#include "base/errors.h"
#include "slideshow/fill_template.h"

namespace skivora {
namespace {

constexpr std::string_view kImageLine = "images[%d] = \"%s\";\r\n";

unsigned char Byte(std::string_view text, size_t i) { return static_cast<unsigned char>(text[i]); }

// Bytes that are escaped on every system.
bool IsSpecialAscii(unsigned char byte) { return byte == '"' || byte == '\\' || byte < 0x20; }

// Length of the valid UTF-8 sequence at text[i]; 0 when none begins there
// (a stray or missing continuation byte, an overlong form, a surrogate or a
// code point above U+10FFFF).
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  const unsigned char first = Byte(text, i);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (first < 0x80) return 1;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (length > text.size() - i) return 0;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = Byte(text, i + k);
    if (next < low || next > high) return 0;
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

// Writes a name as the content of a double-quoted script string.
class ScriptStringWriter {
 public:
  ScriptStringWriter(std::string& out, std::string_view name, const PathRules& rules)
      : out_(out), name_(name), lead_(rules.lead_bytes), utf8_pages_(rules.utf8_pages) {}

  void Run() {
    size_t i = 0;
    while (i < name_.size()) {
      const unsigned char byte = Byte(name_, i);
      if (byte == '"' || byte == '\\') {
        out_ += '\\';
        out_ += static_cast<char>(byte);
        ++i;
      } else if (byte < 0x20) {
        Escape("\\x", byte);
        ++i;
      } else if (byte < 0x80) {
        out_ += static_cast<char>(byte);
        ++i;
      } else if (!lead_.Empty()) {
        i += DoubleByte(i);
      } else if (utf8_pages_) {
        const size_t length = Utf8SequenceLength(name_, i);
        if (length == 0) {
          Escape("\\uDC", byte);
          ++i;
        } else {
          out_.append(name_.substr(i, length));
          i += length;
        }
      } else {
        out_ += static_cast<char>(byte);
        ++i;
      }
    }
  }

 private:
  // Writes the character at `i`, a lead byte or any byte of 0x80 and above
  // on a system with lead bytes; returns its length.  A byte that is not
  // copied as the first of a pair is escaped when an escape follows it, so
  // that no decoder taking it for a lead byte (browsers know more of them
  // than some locales) can take the escape's backslash for a second byte.
  size_t DoubleByte(size_t i) {
    const unsigned char byte = Byte(name_, i);
    if (lead_.Contains(byte) && Pairs(i)) {
      out_.append(name_.substr(i, 2));
      return 2;
    }
    if (lead_.Contains(byte) || EscapeAt(i + 1)) {
      Escape("\\x", byte);
    } else {
      out_ += static_cast<char>(byte);
    }
    return 1;
  }

  // Whether the byte at `i` is written as an escape.
  bool EscapeAt(size_t i) const {
    if (i >= name_.size()) return false;
    const unsigned char byte = Byte(name_, i);
    return IsSpecialAscii(byte) || (lead_.Contains(byte) && !Pairs(i));
  }

  // Whether the lead byte at `i` and the byte after it are written as one
  // character: the second byte must be 0x40 or above, and may be 0x5C only
  // where the pages read the system's code page (read as UTF-8, 0x5C is a
  // backslash that would escape what follows).
  bool Pairs(size_t i) const {
    if (i + 1 >= name_.size() || Byte(name_, i + 1) < 0x40) return false;
    return name_[i + 1] != '\\' || !utf8_pages_;
  }

  void Escape(std::string_view prefix, unsigned char byte) {
    out_.append(prefix);
    AppendHexByte(out_, byte);
  }

  std::string& out_;
  std::string_view name_;
  const LeadBytes& lead_;
  bool utf8_pages_;
};

// True when `name` can go into a script string as it is: printable ASCII
// without `"` and `\`.
bool IsPlain(std::string_view name) {
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsSpecialAscii(byte) || byte >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::string TemplateFolder(std::string_view program_path, const PathRules& rules) {
  std::string folder(DirectoryPart(program_path, rules));
  folder += "template";
  folder += rules.separator;
  return folder;
}

void AppendImageLine(std::string& table, int32_t position, std::string_view name,
                     const PathRules& rules) {
  std::string escaped;
  if (!IsPlain(name)) {
    escaped.reserve(name.size() + 16);
    ScriptStringWriter(escaped, name, rules).Run();
    name = escaped;
  }
  const Argument args[] = {position, name};
  AppendFilledTemplate(table, kImageLine, args, rules.lead_bytes);
}

void MakeSlideShow(const TStringList& files, const std::string& template_folder,
                   const PathRules& rules, DiskInterface& disk) {
  if (files.empty()) return;
  const LeadBytes& lead = rules.lead_bytes;
  const std::string output_folder(DirectoryPart(files[0], rules));

  {
    const std::string text = LoadTextFile(template_folder + "frame.html", disk);
    const Argument args[] = {NamePart(files[0], rules)};
    SaveTextFile(FillTemplate(text, args, lead), output_folder + "frame.html", disk);
  }
  {
    const std::string text = LoadTextFile(template_folder + "ss.js", disk);
    std::string table;
    table.reserve(files.size() * (kImageLine.size() + 24));
    int32_t position = 0;
    for (const std::string& file : files)
      AppendImageLine(table, position++, NamePart(file, rules), rules);
    const Argument args[] = {static_cast<int32_t>(files.size()), std::string_view(table)};
    std::string filled = FillTemplate(text, args, lead);
    std::string().swap(table);
    SaveTextFile(filled, output_folder + "ss.js", disk);
  }
  SaveTextFile(LoadTextFile(template_folder + "nav.html", disk), output_folder + "nav.html", disk);
}

std::string LoadTextFile(const std::string& path, DiskInterface& disk) {
  const std::unique_ptr<TStream> stream = disk.OpenRead(path);
  return ReadStreamText(*stream);
}

std::string ReadStreamText(TStream& stream) {
  const int64_t count = stream.Size() - stream.Position();
  if (count <= 0) return {};
  if (static_cast<uint64_t>(count) > kMaxFilledSize) throw EOutOfMemory();
  std::string text(static_cast<size_t>(count), '\0');
  if (stream.Read(text.data(), text.size()) != text.size()) throw EReadError();
  return text;
}

void SaveTextFile(std::string_view text, const std::string& path, DiskInterface& disk) {
  const std::unique_ptr<TStream> stream = disk.CreateReplacing(path);
  WriteStreamText(text, *stream);
  stream->Commit();
}

void WriteStreamText(std::string_view text, TStream& stream) {
  if (text.empty()) return;
  if (stream.Write(text.data(), text.size()) != text.size()) throw EWriteError();
}

}  // namespace skivora
