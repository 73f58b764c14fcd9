#include "slideshow/errors.h"

#include <utility>

namespace skivora {

Exception::Exception(std::string_view text, std::string detail)
    : text_(text), detail_(std::move(detail)) {
  const size_t hole = text_.find("%s");
  message_ =
      hole == std::string::npos ? text_ : text_.substr(0, hole) + detail_ + text_.substr(hole + 2);
}

EFOpenError::EFOpenError(std::string path)
    : EStreamError("ファイル %s は開けません", std::move(path)) {}

EFCreateError::EFCreateError(std::string path)
    : EStreamError("ファイル %s を作成できません", std::move(path)) {}

EWriteError::EWriteError() : EStreamError("ストリームへの書き込みエラー") {}

EReadError::EReadError() : EStreamError("ストリームからの読み込みエラー") {}

EConvertError EConvertError::ArgumentMissing(std::string excerpt) {
  return EConvertError("書式文字列 '%s' の引数が見つかりません", std::move(excerpt));
}

EConvertError EConvertError::Mismatch(std::string excerpt) {
  return EConvertError("書式文字列 '%s' は正しくないか引数の型と一致しません", std::move(excerpt));
}

EOutOfMemory::EOutOfMemory() : Exception("メモリが足りません") {}

}  // namespace skivora
