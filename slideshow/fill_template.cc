#include "slideshow/fill_template.h"

#include <cstring>

#include "base/errors.h"

namespace skivora {
namespace {

// An excerpt of a failing directive for its error message: its first 31
// bytes, without a trailing lead byte, up to its first NUL.
std::string Excerpt(std::string_view directive, const LeadBytes& lead) {
  std::string_view cut = directive.substr(0, 31);
  const size_t last = LastCharStart(cut, lead);
  if (last < cut.size() && lead.Contains(static_cast<unsigned char>(cut[last])) &&
      last + 1 == cut.size()) {
    cut.remove_suffix(1);
  }
  return std::string(cut.substr(0, cut.find('\0')));
}

class Filler {
 public:
  Filler(FillOutput& out, std::string_view tmpl, std::span<const Argument> args,
         const LeadBytes& lead)
      : out_(out), t_(tmpl), args_(args), lead_(lead) {}

  // The count of bytes made so far.
  size_t Size() const { return size_; }

  void Run() {
    size_t pos = 0;
    while (pos < t_.size()) {
      const void* hit = std::memchr(t_.data() + pos, '%', t_.size() - pos);
      const size_t pct = hit ? static_cast<const char*>(hit) - t_.data() : t_.size();
      Append(t_.substr(pos, pct - pos));
      if (pct + 1 >= t_.size()) return;  // no "%", or a "%" as the last byte: dropped
      if (t_[pct + 1] == '%') {
        Append("%");
        pos = pct + 2;
        continue;
      }
      if (!Directive(pct, &pos)) return;  // the template ended inside the directive
    }
  }

 private:
  // Fills the directive whose "%" is at `pct` and sets `*next` to the byte
  // after its type byte.  Returns false when the template ends before the
  // type byte.
  bool Directive(size_t pct, size_t* next) {
    size_t c = pct + 1;
    bool left = false;
    uint32_t number = 0;
    for (;;) {
      left = t_[c] == '-';
      if (left && ++c == t_.size()) return false;
      if (!ReadNumber(&c, &number)) return false;
      if (t_[c] != ':') break;
      index_ = number;
      if (++c == t_.size()) return false;
    }
    const uint32_t width = number;
    bool has_precision = false;
    uint32_t precision = 0;
    if (t_[c] == '.') {
      if (++c == t_.size()) return false;
      if (!ReadNumber(&c, &precision)) return false;
      has_precision = true;
    }
    char type = t_[c];
    *next = c + 1;
    const std::string_view directive = t_.substr(pct, c + 1 - pct);

    if (index_ >= args_.size()) throw EConvertError::ArgumentMissing(Excerpt(directive, lead_));
    const Argument& arg = args_[index_++];
    if (type >= 'a' && type <= 'z') type = static_cast<char>(type - 'a' + 'A');

    char digits[48];
    char* const end = digits + sizeof digits;
    std::string_view text;
    const GeneratedText* generated = nullptr;
    size_t length = 0;
    if (const int32_t* value = std::get_if<int32_t>(&arg);
        value && (type == 'D' || type == 'U' || type == 'X')) {
      const bool negative = type == 'D' && *value < 0;
      const uint32_t magnitude =
          negative ? 0u - static_cast<uint32_t>(*value) : static_cast<uint32_t>(*value);
      char* first = WriteDigits(magnitude, type == 'X' ? 16 : 10, end);
      if (has_precision && precision < 16) {
        while (end - first < static_cast<ptrdiff_t>(precision)) *--first = '0';
      }
      if (negative) *--first = '-';
      text = std::string_view(first, end - first);
      length = text.size();
    } else if (const std::string_view* s = std::get_if<std::string_view>(&arg); s && type == 'S') {
      text = *s;
      if (has_precision && precision < text.size()) text = text.substr(0, precision);
      length = text.size();
    } else if (const auto* g = std::get_if<const GeneratedText*>(&arg); g && type == 'S') {
      generated = *g;
      length = generated->Size();
      if (has_precision && precision < length) length = precision;
    } else {
      throw EConvertError::Mismatch(Excerpt(directive, lead_));
    }

    const size_t pad = width > length ? width - length : 0;
    Reserve(length + pad);
    if (!left && pad) out_.AppendSpaces(pad);
    if (generated) {
      out_.AppendGenerated(*generated, length);
    } else {
      out_.Append(text);
    }
    if (left && pad) out_.AppendSpaces(pad);
    return true;
  }

  // Reads a number at `*c`: "*" (the next argument's value) or a run of
  // digits.  Returns false when the template ends right after it.
  bool ReadNumber(size_t* c, uint32_t* number) {
    *number = 0;
    if (t_[*c] == '*') {
      if (index_ < args_.size()) {
        const int32_t* value = std::get_if<int32_t>(&args_[index_++]);
        *number = value ? static_cast<uint32_t>(*value) : 0;
      }
      return ++*c < t_.size();
    }
    bool any = false;
    while (*c < t_.size() && t_[*c] >= '0' && t_[*c] <= '9') {
      *number = *number * 10 + static_cast<uint32_t>(t_[*c] - '0');
      ++*c;
      any = true;
    }
    return !any || *c < t_.size();
  }

  // Counts `more` bytes against the bound before they are made.
  void Reserve(size_t more) {
    if (more > kMaxFilledSize - size_) throw EOutOfMemory();
    size_ += more;
  }

  void Append(std::string_view bytes) {
    Reserve(bytes.size());
    if (!bytes.empty()) out_.Append(bytes);
  }

  FillOutput& out_;
  size_t size_ = 0;
  std::string_view t_;
  std::span<const Argument> args_;
  const LeadBytes& lead_;
  uint32_t index_ = 0;
};

// Appends to a string.
class StringOutput final : public FillOutput {
 public:
  explicit StringOutput(std::string& out) : out_(out) {}
  void Append(std::string_view bytes) override { out_.append(bytes); }
  void AppendSpaces(size_t count) override { out_.append(count, ' '); }
  void AppendGenerated(const GeneratedText& text, size_t count) override {
    text.Produce(count, [this](std::string_view bytes) { out_.append(bytes); });
  }

 private:
  std::string& out_;
};

// Keeps nothing: a fill into it checks and measures.
class NoOutput final : public FillOutput {
 public:
  void Append(std::string_view) override {}
  void AppendSpaces(size_t) override {}
  void AppendGenerated(const GeneratedText&, size_t) override {}
};

}  // namespace

void AppendFilledTemplate(std::string& out, std::string_view tmpl, std::span<const Argument> args,
                          const LeadBytes& lead) {
  const size_t start = out.size();
  try {
    size_t expected = tmpl.size() + tmpl.size() / 4;
    for (const Argument& arg : args) {
      if (const auto* s = std::get_if<std::string_view>(&arg)) expected += s->size();
      if (const auto* g = std::get_if<const GeneratedText*>(&arg)) expected += (*g)->Size();
    }
    if (expected <= kMaxFilledSize) out.reserve(start + expected);
    StringOutput output(out);
    Filler(output, tmpl, args, lead).Run();
  } catch (...) {
    out.resize(start);
    throw;
  }
}

std::string FillTemplate(std::string_view tmpl, std::span<const Argument> args,
                         const LeadBytes& lead) {
  std::string out;
  AppendFilledTemplate(out, tmpl, args, lead);
  return out;
}

size_t FilledSize(std::string_view tmpl, std::span<const Argument> args, const LeadBytes& lead) {
  NoOutput output;
  Filler filler(output, tmpl, args, lead);
  filler.Run();
  return filler.Size();
}

void FillTemplateTo(FillOutput& out, std::string_view tmpl, std::span<const Argument> args,
                    const LeadBytes& lead) {
  Filler(out, tmpl, args, lead).Run();
}

}  // namespace skivora
