// Template substitution: copies a template byte for byte and replaces each
// directive ("%" ... type byte) by one argument, converted and laid out as
// the directive asks.  The directives are the templates' users' interface:
// their syntax is told once, in the manual page (packaging/skivora.1.in,
// "Directive syntax").
#ifndef SKIVORA_SLIDESHOW_FILL_TEMPLATE_H_
#define SKIVORA_SLIDESHOW_FILL_TEMPLATE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base/bytes.h"

namespace skivora {

class GeneratedText;

// One item of an argument list: a signed 32-bit integer or a byte string,
// given whole or made on demand.
using Argument = std::variant<int32_t, std::string_view, const GeneratedText*>;

// A string argument made on demand: its length is known first and its bytes
// come in order as they are written, so that a large one (the image table
// of a big slideshow) is never held whole.
class GeneratedText {
 public:
  virtual ~GeneratedText() = default;
  virtual size_t Size() const = 0;
  // Passes the first `count` bytes (at most Size()), in pieces, to `sink`.
  virtual void Produce(size_t count, const std::function<void(std::string_view)>& sink) const = 0;
};

// Where the bytes of a fill go, in order.
class FillOutput {
 public:
  virtual ~FillOutput() = default;
  virtual void Append(std::string_view bytes) = 0;
  virtual void AppendSpaces(size_t count) = 0;
  // The first `count` bytes of `text`.
  virtual void AppendGenerated(const GeneratedText& text, size_t count) = 0;
};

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

// The length of the filled text, with the same errors: a fill that passes
// this check writes its whole text with FillTemplateTo.
size_t FilledSize(std::string_view tmpl, std::span<const Argument> args, const LeadBytes& lead);

// The same fill, its bytes handed to `out` as they are made.  Bytes of a
// directive before the one that fails have been handed on.
void FillTemplateTo(FillOutput& out, std::string_view tmpl, std::span<const Argument> args,
                    const LeadBytes& lead);

}  // namespace skivora

#endif  // SKIVORA_SLIDESHOW_FILL_TEMPLATE_H_
