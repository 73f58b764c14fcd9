// The error texts of the Linux program: English, and the keys by which its
// message catalogues (po/*.po) give them in the user's language.
#include "base/message_texts.h"

namespace skivora::message {

// TRANSLATORS: %s is a file that cannot be opened for reading (a template).
const char* const kCannotOpen = MessageText("cannot open %s");
// TRANSLATORS: %s is an output of the slideshow that cannot be created or replaced.
const char* const kCannotCreate = MessageText("cannot create %s");
// TRANSLATORS: %s is a file.
const char* const kCannotWrite = MessageText("error writing %s");
// TRANSLATORS: %s is a file.
const char* const kCannotRead = MessageText("error reading %s");
// TRANSLATORS: %s is a directive of a template, such as "%5d", quoted as it is
// written there.
const char* const kArgumentMissing = MessageText("no argument for the directive '%s'");
const char* const kArgumentMismatch =
    // TRANSLATORS: %s is a directive of a template, such as "%x", quoted as it
    // is written there.
    MessageText("the directive '%s' is invalid or does not fit its argument's type");
const char* const kOutOfMemory = MessageText("out of memory");
// TRANSLATORS: %s is a picture of the slideshow whose small copies (for the
// tiles and the screen) cannot be made; the reason follows after ": ".
const char* const kCannotMakeCopies = MessageText("cannot make small copies of %s");
// TRANSLATORS: why a picture's small copies cannot be made.
const char* const kPictureTooLarge = MessageText("it needs more memory than is set aside for it");
// TRANSLATORS: the last line of the window's box that names a picture whose
// small copies could not be made; %s is how many more pictures failed.
const char* const kOtherPicturesFailed = MessageText("other pictures that could not be made: %s");
// TRANSLATORS: "yes" where a message whose last character is a letter, a
// digit, ":" or any character beyond ASCII ends with a full stop "." (as
// Japanese ones do); anything else adds none (as English ones do).
const char* const kFullStop = MessageText("full stop", "no");

}  // namespace skivora::message
