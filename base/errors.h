// The program's error classes.  Every failure is one of these, carrying one
// message text (base/message_texts.h), and for a failure of the system its reason;
// the application's error display is the one place that reports them.
#ifndef SKIVORA_BASE_ERRORS_H_
#define SKIVORA_BASE_ERRORS_H_

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace skivora {

class Exception : public std::exception {
 public:
  // `text` is the fixed text of the message, UTF-8, holding at most one "%s";
  // `detail` stands in its place: bytes in the system's code page (a path or
  // an excerpt of a template), passed through unchanged.  `reason` is the
  // system's error number (errno on Linux) when the system refused what the
  // program asked, 0 otherwise.
  explicit Exception(std::string_view text, std::string detail = {}, int reason = 0);

  const std::string& Text() const { return text_; }
  const std::string& Detail() const { return detail_; }
  int Reason() const { return reason_; }
  // Text with Detail in place of its "%s", untranslated and without the
  // reason; the error display says it in the user's language.
  const std::string& Message() const { return message_; }
  // Words that give the reason instead of a system's error number (a
  // picture decoder's own), "" for none.  They are looked up in the user's
  // language as the program's texts are, and said as they are otherwise.
  const std::string& ReasonWords() const { return reason_words_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string text_;
  std::string detail_;
  int reason_ = 0;
  std::string message_;

 protected:
  std::string reason_words_;
};

// A message text split where the detail stands: the text before its first
// "%s", and the text after that "%s" (none when the text has no "%s").
struct DetailHole {
  std::string_view before;
  std::optional<std::string_view> after;
};
DetailHole SplitAtDetail(std::string_view text);

// `text` with `detail` in place of its first "%s" (`text` alone when it has
// none).
std::string FillDetail(std::string_view text, std::string_view detail);

class EStreamError : public Exception {
  using Exception::Exception;
};

// In each stream error `path` names the file and `reason` is the system's
// error number, 0 when the program itself refused.

// A template cannot be opened for reading.
class EFOpenError : public EStreamError {
 public:
  explicit EFOpenError(std::string path, int reason = 0);
};

// An output cannot be created.
class EFCreateError : public EStreamError {
 public:
  explicit EFCreateError(std::string path, int reason = 0);
};

// Fewer bytes were written than the text holds, or they could not be
// flushed to the disk.
class EWriteError : public EStreamError {
 public:
  explicit EWriteError(std::string path, int reason = 0);
};

// Fewer bytes were read than the file holds.
class EReadError : public EStreamError {
 public:
  explicit EReadError(std::string path, int reason = 0);
};

// A template directive does not fit its arguments.
class EConvertError : public Exception {
 public:
  static EConvertError ArgumentMissing(std::string excerpt);
  static EConvertError Mismatch(std::string excerpt);

 private:
  using Exception::Exception;
};

// A small copy of a picture cannot be made: `path` names the picture,
// `words` say why (the decoder's words, or one of the program's texts).
// Never fatal: the slideshow shows the picture itself instead.
class EPictureError : public Exception {
 public:
  EPictureError(std::string path, std::string words);
};

// Memory for a result cannot be had.
class EOutOfMemory : public Exception {
 public:
  EOutOfMemory();
};

}  // namespace skivora

#endif  // SKIVORA_BASE_ERRORS_H_
