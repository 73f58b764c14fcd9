#include "base/errors.h"

#include <utility>

#include "base/message_texts.h"

namespace skivora {

Exception::Exception(std::string_view text, std::string detail, int reason)
    : text_(text), detail_(std::move(detail)), reason_(reason) {
  const auto same = [](std::string_view part) { return std::string(part); };
  message_ = ComposeMessage<std::string>(text_, detail_, same, same);
}

EFOpenError::EFOpenError(std::string path, int reason)
    : EStreamError(message::kCannotOpen, std::move(path), reason) {}

EFCreateError::EFCreateError(std::string path, int reason)
    : EStreamError(message::kCannotCreate, std::move(path), reason) {}

EWriteError::EWriteError(std::string path, int reason)
    : EStreamError(message::kCannotWrite, std::move(path), reason) {}

EReadError::EReadError(std::string path, int reason)
    : EStreamError(message::kCannotRead, std::move(path), reason) {}

EConvertError EConvertError::ArgumentMissing(std::string excerpt) {
  return EConvertError(message::kArgumentMissing, std::move(excerpt));
}

EConvertError EConvertError::Mismatch(std::string excerpt) {
  return EConvertError(message::kArgumentMismatch, std::move(excerpt));
}

EOutOfMemory::EOutOfMemory() : Exception(message::kOutOfMemory) {}

}  // namespace skivora
