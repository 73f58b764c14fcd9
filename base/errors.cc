/*
 * Builds an error's whole message at construction, so later reads only return stored strings.
 * Derived constructors choose the text and pass any path or excerpt to Exception, which fills it
 * through FillDetail and SplitAtDetail.
 */
#include "base/errors.h"

#include <utility>

#include "base/message_texts.h"

namespace skivora {

// The message is built from the members because `detail` has been moved from; text_ and detail_
// must stay declared before message_.
Exception::Exception(std::string_view text, std::string detail, int reason)
    : text_(text),
      detail_(std::move(detail)),
      reason_(reason),
      message_(FillDetail(text_, detail_)) {}

DetailHole SplitAtDetail(std::string_view text) {
  const size_t hole = text.find("%s");
  if (hole == std::string_view::npos) return {text, std::nullopt};
  // "cannot open %s" gives "cannot open " and an empty, still present, rest; both view the
  // caller's text.
  return {text.substr(0, hole), text.substr(hole + 2)};
}

std::string FillDetail(std::string_view text, std::string_view detail) {
  const DetailHole parts = SplitAtDetail(text);
  std::string filled(parts.before);
  // Without a "%s" the detail is dropped here, though Detail() keeps it.
  if (parts.after) filled.append(detail).append(*parts.after);
  return filled;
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

EPictureError::EPictureError(std::string path, std::string words)
    : Exception(message::kCannotMakeCopies, std::move(path)) {
  // Assigned here since a base's member cannot be in the initializer list.
  reason_words_ = std::move(words);
}

EOutOfMemory::EOutOfMemory() : Exception(message::kOutOfMemory) {}

}  // namespace skivora
