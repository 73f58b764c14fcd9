// The program's error classes.  Every failure is one of these, carrying one
// message text; the application's error display is the one place that
// reports them.
#ifndef SKIVORA_BASE_ERRORS_H_
#define SKIVORA_BASE_ERRORS_H_

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace skivora {

class Exception : public std::exception {
 public:
  // `text` is the fixed text of the message, UTF-8, holding at most one "%s";
  // `detail` stands in its place: bytes in the system's code page (a path or
  // an excerpt of a template), passed through unchanged.
  explicit Exception(std::string_view text, std::string detail = {});

  const std::string& Text() const { return text_; }
  const std::string& Detail() const { return detail_; }
  // Text with Detail in place of its "%s".
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string text_;
  std::string detail_;
  std::string message_;
};

// The message of `error` made of converted parts: `convert_text` turns a
// piece of the fixed text (UTF-8) into a Result, `convert_detail` the detail
// (bytes in the system's code page).  With the identity for both it is
// error.Message().
template <typename Result, typename ConvertText, typename ConvertDetail>
Result ComposeMessage(std::string_view text, std::string_view detail, ConvertText convert_text,
                      ConvertDetail convert_detail) {
  const size_t hole = text.find("%s");
  if (hole == std::string_view::npos) return convert_text(text);
  Result message = convert_text(text.substr(0, hole));
  message += convert_detail(detail);
  message += convert_text(text.substr(hole + 2));
  return message;
}

template <typename Result, typename ConvertText, typename ConvertDetail>
Result ComposeMessage(const Exception& error, ConvertText convert_text,
                      ConvertDetail convert_detail) {
  return ComposeMessage<Result>(error.Text(), error.Detail(), std::move(convert_text),
                                std::move(convert_detail));
}

class EStreamError : public Exception {
  using Exception::Exception;
};

// A template cannot be opened for reading.
class EFOpenError : public EStreamError {
 public:
  explicit EFOpenError(std::string path);
};

// An output cannot be created.
class EFCreateError : public EStreamError {
 public:
  explicit EFCreateError(std::string path);
};

// Fewer bytes were written than the text holds.
class EWriteError : public EStreamError {
 public:
  EWriteError();
};

// Fewer bytes were read than the file holds.
class EReadError : public EStreamError {
 public:
  EReadError();
};

// A template directive does not fit its arguments.
class EConvertError : public Exception {
 public:
  static EConvertError ArgumentMissing(std::string excerpt);
  static EConvertError Mismatch(std::string excerpt);

 private:
  using Exception::Exception;
};

// Memory for a result cannot be had.
class EOutOfMemory : public Exception {
 public:
  EOutOfMemory();
};

}  // namespace skivora

#endif  // SKIVORA_BASE_ERRORS_H_
