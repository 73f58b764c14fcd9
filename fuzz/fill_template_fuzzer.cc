// Fuzzes the directive parser with the argument lists the generator passes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/errors.h"
#include "slideshow/fill_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace skivora;
  static const LeadBytes cp932 = LeadBytes::CodePage932();
  const std::string_view tmpl(reinterpret_cast<const char*>(data), size);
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
  return 0;
}
