#include "base/errors.h"

#include <utility>

namespace skivora {

Exception::Exception(std::string_view text, std::string detail)
    : text_(text), detail_(std::move(detail)) {
  const auto same = [](std::string_view part) { return std::string(part); };
  message_ = ComposeMessage<std::string>(text_, detail_, same, same);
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
