// Fuzzes the directive parser with the argument lists the generator passes,
// and checks that a string argument made on demand fills as the same string
// given whole.  The input, taken as a file name, also makes an image line,
// which must be the fill of the line's format, and a script string that no
// byte ends or breaks.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "slideshow/fill_template.h"
#include "slideshow/slideshow.h"

namespace {

using namespace skivora;

// A string argument handed out in pieces of three bytes.
class Pieces final : public GeneratedText {
 public:
  explicit Pieces(std::string_view text) : text_(text) {}
  size_t Size() const override { return text_.size(); }
  void Produce(size_t count, const std::function<void(std::string_view)>& sink) const override {
    for (size_t at = 0; at < count; at += 3)
      sink(text_.substr(at, std::min<size_t>(3, count - at)));
  }

 private:
  std::string_view text_;
};

// Collects a fill handed out in pieces.
class Collect final : public FillOutput {
 public:
  std::string text;
  void Append(std::string_view bytes) override { text += bytes; }
  void AppendSpaces(size_t count) override { text.append(count, ' '); }
  void AppendGenerated(const GeneratedText& generated, size_t count) override {
    generated.Produce(count, [this](std::string_view bytes) { text += bytes; });
  }
};

// The filled text, or the message of the error.
std::string Outcome(const std::function<std::string()>& fill) {
  try {
    return "ok:" + fill();
  } catch (const Exception& e) {
    return "error:" + e.Message();
  }
}

// Checks the image line of `name` against the fill of its format, and, for
// names read without lead bytes, that its script string holds no raw `"` and
// no control byte.
void CheckImageLine(std::string_view name, int32_t position, const PathRules& rules) {
  std::string line;
  AppendImageLine(line, position, name, rules);
  std::string escaped;
  AppendScriptString(escaped, name, rules);
  const Argument args[] = {position, std::string_view(escaped)};
  if (line != FillTemplate("images[%d] = \"%s\";\r\n", args, rules.lead_bytes)) __builtin_trap();
  if (!rules.lead_bytes.Empty()) return;
  for (size_t i = 0; i < escaped.size(); ++i) {
    const auto byte = static_cast<unsigned char>(escaped[i]);
    if (byte == '"' || byte < 0x20) __builtin_trap();
    if (byte == '\\') ++i;  // an escape's backslash and the byte it escapes
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const LeadBytes cp932 = LeadBytes::CodePage932();
  const std::string_view tmpl(reinterpret_cast<const char*>(data), size);
  static const PathRules linux_rules{LeadBytes(), "/", '/', true};
  static const PathRules windows_rules{cp932, "\\:", '\\', false};
  const int32_t position = static_cast<int32_t>(size * 2654435761u);  // of every length
  static const PathRules single_byte_rules{LeadBytes(), "\\:", '\\', false};
  for (const PathRules* rules : {&linux_rules, &windows_rules, &single_byte_rules}) {
    CheckImageLine(tmpl, position, *rules);
  }
  const Argument frame[] = {std::string_view("a.jpg")};
  const Argument script[] = {int32_t{3}, std::string_view("images[0] = \"a\";\r\n")};
  const Argument line[] = {int32_t{-7}, std::string_view("\x95\x5C%s")};
  for (const std::span<const Argument> args :
       {std::span<const Argument>(frame), std::span<const Argument>(script),
        std::span<const Argument>(line)}) {
    try {
      const std::string out = FillTemplate(tmpl, args, cp932);
      if (out.size() > kMaxFilledSize) __builtin_trap();
    } catch (const EConvertError& e) {
      // The excerpt is a piece of the template of at most 31 bytes.
      if (e.Detail().size() > 31 || tmpl.find(e.Detail()) == std::string_view::npos)
        __builtin_trap();
    } catch (const EOutOfMemory&) {
    }
  }

  // The table of "ss.js" made on demand fills as the same text given whole;
  // results over 1 MiB are left out to keep each run quick.
  const Pieces table(std::get<std::string_view>(script[1]));
  const Argument generated[] = {script[0], &table};
  size_t filled_size = 0;
  const std::string measured = Outcome([&] {
    filled_size = FilledSize(tmpl, generated, cp932);
    return std::string();
  });
  if (filled_size > (size_t{1} << 20)) return 0;
  const std::string whole = Outcome([&] { return FillTemplate(tmpl, script, cp932); });
  const std::string pieces = Outcome([&] {
    Collect out;
    FillTemplateTo(out, tmpl, generated, cp932);
    return out.text;
  });
  if (pieces != whole) __builtin_trap();
  if (whole.starts_with("ok:") ? measured != "ok:" || filled_size != whole.size() - 3
                               : measured != whole) {
    __builtin_trap();
  }
  return 0;
}
