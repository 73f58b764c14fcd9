// The fixed texts of the error classes, in one table per program: the build
// picks message_texts-en.cc for the Linux program, whose English texts are the
// keys of its message catalogues (po/), and message_texts-ja.cc for the Windows
// program, whose Japanese texts it shows as they are.  Each text is UTF-8
// and holds at most one "%s", where the error's detail stands.
//
// Nothing here translates: the error display of the Linux program looks each
// text up in the user's language (LocalText in platform/platform.h).
#ifndef SKIVORA_BASE_MESSAGE_TEXTS_H_
#define SKIVORA_BASE_MESSAGE_TEXTS_H_

namespace skivora {

// Marks `text` as one of the message catalogue's keys (xgettext collects the
// texts passed to it) and returns it untranslated.
constexpr const char* MessageText(const char* text) { return text; }
// The same for a text that `context` tells apart from another of the same
// words ("msgctxt" in the catalogue).
constexpr const char* MessageText(const char* /*context*/, const char* text) { return text; }

namespace message {

extern const char* const kCannotOpen;        // EFOpenError: %s, the file
extern const char* const kCannotCreate;      // EFCreateError: %s, the output
extern const char* const kCannotWrite;       // EWriteError: %s, the file
extern const char* const kCannotRead;        // EReadError: %s, the file
extern const char* const kArgumentMissing;   // EConvertError: %s, the directive
extern const char* const kArgumentMismatch;  // EConvertError: %s, the directive
extern const char* const kOutOfMemory;       // EOutOfMemory
extern const char* const kCannotMakeCopies;  // EPictureError: %s, the picture
// The reasons of EPictureError that are the program's own.
extern const char* const kPictureTooLarge;
// The line under the first failed picture in a window's box: %s, how many
// more pictures failed.
extern const char* const kOtherPicturesFailed;

// "yes" where the table's messages end with a full stop "." after a last
// character that is a letter, a digit, ":" or any character beyond ASCII (the
// Japanese ones do), "no" where they add none (the English ones).  Its
// context in the catalogues is "full stop".
extern const char* const kFullStop;

}  // namespace message
}  // namespace skivora

#endif  // SKIVORA_BASE_MESSAGE_TEXTS_H_
