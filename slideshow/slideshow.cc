#include "slideshow/slideshow.h"

#include <algorithm>
#include <vector>

#include "base/errors.h"
#include "slideshow/fill_template.h"

namespace skivora {
namespace {

// An image line is the fill of images[%d] = "%s";CR LF with its position and
// its name as a script string, written here piece by piece: filled with
// FillTemplate, a table of 100,000 lines took three times as long to make.
// The tests and the fuzz target compare the two.
constexpr std::string_view kImageLineStart = "images[", kImageLineMiddle = "] = \"",
                           kImageLineEnd = "\";\r\n";
constexpr size_t kImageLineFrame =
    kImageLineStart.size() + kImageLineMiddle.size() + kImageLineEnd.size();

unsigned char Byte(std::string_view text, size_t i) { return static_cast<unsigned char>(text[i]); }

// Bytes that are escaped on every system.
bool IsSpecialAscii(unsigned char byte) { return byte == '"' || byte == '\\' || byte < 0x20; }

// Writes a name as the content of a double-quoted script string.
class ScriptStringWriter {
 public:
  ScriptStringWriter(std::string& out, std::string_view name, const PathRules& rules)
      : out_(out), name_(name), lead_(rules.lead_bytes), utf8_pages_(rules.utf8_pages) {}

  void Run() {
    if (!lead_.Empty()) PlanDoubleByte();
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
        if (pairs_[i]) {
          out_.append(name_.substr(i, 2));
          i += 2;
          continue;
        }
        if (escaped_[i]) {
          Escape("\\x", byte);
        } else {
          out_ += static_cast<char>(byte);
        }
        ++i;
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
  // Decides, for a character beginning at each byte, whether a lead byte is
  // copied with the byte after it and whether the byte is written as an
  // escape, reading from the end (each answer depends on what follows):
  //  - a lead byte pairs with a following byte of 0x40 or above, which then
  //    is its second byte; a lead byte without one is written \xHH, so that
  //    it never takes an escape's backslash for its second byte;
  //  - a pair whose second byte is 0x5C is split when an escape follows it,
  //    and on Linux also at the end of the name: a decoder that does not
  //    take the pair (UTF-8, the Linux pages' charset) reads the 0x5C as a
  //    backslash, which would escape the escape's own backslash or the
  //    closing quote;
  //  - any other byte above 0x7F is written \xHH when an escape follows it:
  //    some decoder may take it for a lead byte (browsers know more of them
  //    than some locales do).
  // No name Windows allows has a pair or such a byte before an escape.
  void PlanDoubleByte() {
    const size_t n = name_.size();
    escaped_.assign(n + 1, false);  // the end of the name is no escape
    pairs_.assign(n, false);
    for (size_t i = n; i-- > 0;) {
      const unsigned char byte = Byte(name_, i);
      if (IsSpecialAscii(byte)) {
        escaped_[i] = true;
      } else if (lead_.Contains(byte)) {
        if (i + 1 < n && Byte(name_, i + 1) >= 0x40) {
          const bool end = i + 2 == n;
          pairs_[i] = name_[i + 1] != '\\' || !(escaped_[i + 2] || (end && utf8_pages_));
        }
        escaped_[i] = !pairs_[i];
      } else if (byte >= 0x80) {
        escaped_[i] = escaped_[i + 1];
      }
    }
  }

  void Escape(std::string_view prefix, unsigned char byte) {
    out_.append(prefix);
    AppendHexByte(out_, byte);
  }

  std::string& out_;
  std::string_view name_;
  const LeadBytes& lead_;
  bool utf8_pages_;
  std::vector<bool> escaped_, pairs_;  // by byte, with lead bytes
};

// True when `name` can go into a script string as it is: ASCII from 0x20 on
// without `"` and `\`.
bool IsPlain(std::string_view name) {
  return std::ranges::none_of(name, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || IsSpecialAscii(byte);
  });
}

// How many bytes an output is given at a time when a text is made as it is
// written.
constexpr size_t kChunk = 32 * 1024;

// How many bytes of image lines are made before they are handed on.  Small
// enough to come from memory the heap already has: with chunks of kChunk
// beside the output's, the heap grew and was cut back by system calls around
// each output (9 brk calls a run at 2,000 names instead of 5, and the whole
// program 2 % slower).
constexpr size_t kLineChunk = 4 * 1024;

// A line's position as %d writes it.
class Position {
 public:
  explicit Position(int32_t value) {
    char* const end = digits_ + sizeof digits_;
    const bool negative = value < 0;
    first_ = WriteDigits(
        negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value), 10, end);
    if (negative) *--first_ = '-';
  }
  std::string_view Text() const { return std::string_view(first_, digits_ + sizeof digits_); }

 private:
  char digits_[12];
  char* first_;
};

// Appends the image line of a name already written as a script string.
void AppendLine(std::string& table, int32_t position, std::string_view script_string) {
  const Position written(position);
  const std::string_view number = written.Text();
  const size_t at = table.size();
  table.resize(at + kImageLineFrame + number.size() + script_string.size());
  char* out = table.data() + at;
  for (const std::string_view piece :
       {kImageLineStart, number, kImageLineMiddle, script_string, kImageLineEnd}) {
    out = std::copy(piece.begin(), piece.end(), out);
  }
}

// The image table of a list: its length is counted first, and its lines are
// made, a chunk at a time, as the table is written.
class ImageTable final : public GeneratedText {
 public:
  ImageTable(const TStringList& files, const PathRules& rules) : files_(files), rules_(rules) {
    std::string escaped;
    int32_t position = 0;
    for (const std::string& file : files_) {
      const std::string_view name = NamePart(file, rules_);
      size_t name_size = name.size();
      if (!IsPlain(name)) {
        escaped.clear();
        ScriptStringWriter(escaped, name, rules_).Run();
        name_size = escaped.size();
      }
      size_ += kImageLineFrame + Position(position++).Text().size() + name_size;
    }
  }

  size_t Size() const override { return size_; }

  void Produce(size_t count, const std::function<void(std::string_view)>& sink) const override {
    std::string chunk;
    chunk.reserve(kLineChunk + 512);
    int32_t position = 0;
    for (const std::string& file : files_) {
      if (count == 0) return;
      AppendImageLine(chunk, position++, NamePart(file, rules_), rules_);
      if (chunk.size() >= kLineChunk) Pass(chunk, count, sink);
    }
    Pass(chunk, count, sink);
  }

 private:
  // Passes what `chunk` holds, at most `count` bytes, and empties it.
  static void Pass(std::string& chunk, size_t& count,
                   const std::function<void(std::string_view)>& sink) {
    const size_t n = std::min(count, chunk.size());
    if (n) sink(std::string_view(chunk).substr(0, n));
    count -= n;
    chunk.clear();
  }

  const TStringList& files_;
  const PathRules& rules_;
  size_t size_ = 0;
};

// Writes the bytes of a fill to an output, a chunk at a time.
class ChunkedOutput final : public FillOutput {
 public:
  explicit ChunkedOutput(OutputFile& output) : output_(output) { buffer_.reserve(kChunk); }

  void Append(std::string_view bytes) override {
    if (buffer_.size() + bytes.size() > kChunk) {
      Flush();
      if (bytes.size() >= kChunk) return WriteStreamText(bytes, output_);
    }
    buffer_.append(bytes);
  }
  void AppendSpaces(size_t count) override {
    while (count) {
      const size_t n = std::min(count, kChunk - buffer_.size());
      buffer_.append(n, ' ');
      count -= n;
      if (buffer_.size() == kChunk) Flush();
    }
  }
  void AppendGenerated(const GeneratedText& text, size_t count) override {
    text.Produce(count, [this](std::string_view bytes) { Append(bytes); });
  }
  // Writes what is still held.
  void Flush() {
    WriteStreamText(buffer_, output_);
    buffer_.clear();
  }

 private:
  OutputFile& output_;
  std::string buffer_;
};

}  // namespace

std::string TemplateFolder(std::string_view program_path, const PathRules& rules) {
  std::string folder(DirectoryPart(program_path, rules));
  folder += "template";
  folder += rules.separator;
  return folder;
}

void AppendScriptString(std::string& out, std::string_view name, const PathRules& rules) {
  if (IsPlain(name)) {
    out.append(name);
  } else {
    ScriptStringWriter(out, name, rules).Run();
  }
}

void AppendImageLine(std::string& table, int32_t position, std::string_view name,
                     const PathRules& rules) {
  if (IsPlain(name)) return AppendLine(table, position, name);
  std::string escaped;
  ScriptStringWriter(escaped, name, rules).Run();
  AppendLine(table, position, escaped);
}

void MakeSlideShow(const TStringList& files, const std::string& template_folder,
                   const PathRules& rules, DiskInterface& disk) {
  if (files.empty()) return;
  const LeadBytes& lead = rules.lead_bytes;
  const std::string output_folder(DirectoryPart(files[0], rules));

  // Each output is written whole before the next template is read, and all
  // three are put in place together at the end: a failure on the way leaves
  // the slideshow that was there.
  std::unique_ptr<OutputFile> frame, script, nav;
  {
    const std::string text = LoadTextFile(template_folder + "frame.html", disk);
    const Argument args[] = {NamePart(files[0], rules)};
    frame = SaveTextFile(FillTemplate(text, args, lead), output_folder + "frame.html", disk);
  }
  {
    // The filled text is checked whole before the output is created, then
    // made again as it is written: the image table is never held whole.
    const std::string text = LoadTextFile(template_folder + "ss.js", disk);
    const ImageTable table(files, rules);
    const Argument args[] = {static_cast<int32_t>(files.size()), &table};
    FilledSize(text, args, lead);
    script = disk.CreateOutput(output_folder + "ss.js");
    ChunkedOutput output(*script);
    FillTemplateTo(output, text, args, lead);
    output.Flush();
    script->Finish();
  }
  nav = SaveTextFile(LoadTextFile(template_folder + "nav.html", disk), output_folder + "nav.html",
                     disk);
  OutputFile* const outputs[] = {frame.get(), script.get(), nav.get()};
  disk.CommitAll(outputs);
}

std::string LoadTextFile(const std::string& path, DiskInterface& disk) {
  return disk.ReadFile(path, kMaxFilledSize);
}

std::unique_ptr<OutputFile> SaveTextFile(std::string_view text, const std::string& path,
                                         DiskInterface& disk) {
  std::unique_ptr<OutputFile> output = disk.CreateOutput(path);
  WriteStreamText(text, *output);
  output->Finish();
  return output;
}

void WriteStreamText(std::string_view text, OutputFile& output) {
  if (!text.empty()) output.Write(text);
}

}  // namespace skivora
