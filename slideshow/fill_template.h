// Template substitution: copies a template byte for byte and replaces each
// directive ("%" ... type byte) by one argument, converted and laid out as
// the directive asks.
//
//   %[index:][-][width][.precision]type
//
// index, width and precision are decimal numbers (unsigned 32-bit, wrapping
// modulo 2^32 when written larger) or "*", which takes the next argument;
// index prefixes may repeat.  Types: d u x (integers), s (strings), in either
// case.  "%%" is a literal "%".  A template that ends inside a directive
// loses that directive and is no error.
#ifndef SKIVORA_SLIDESHOW_FILL_TEMPLATE_H_
#define SKIVORA_SLIDESHOW_FILL_TEMPLATE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base/bytes.h"

namespace skivora {

// One item of an argument list: a signed 32-bit integer or a byte string.
using Argument = std::variant<int32_t, std::string_view>;

// The largest result FillTemplate makes (256 MiB).  A longer one, such as a
// width of 4000000000, fails with EOutOfMemory instead of returning a cut text.
inline constexpr size_t kMaxFilledSize = size_t{1} << 28;

// Returns the filled text.  Raises EConvertError for the first directive that
// does not fit its argument (its message quotes the directive, read with
// `lead`), and EOutOfMemory for a result over the bound.  When memory runs
// out, std::bad_alloc goes to the error display, which shows it as
// EOutOfMemory.
std::string FillTemplate(std::string_view tmpl, std::span<const Argument> args,
                         const LeadBytes& lead);

// The same, appending the filled text to `out`.  On an error `out` is left
// as it was.
void AppendFilledTemplate(std::string& out, std::string_view tmpl, std::span<const Argument> args,
                          const LeadBytes& lead);

}  // namespace skivora

#endif  // SKIVORA_SLIDESHOW_FILL_TEMPLATE_H_
