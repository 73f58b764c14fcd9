// The error texts of the Windows program: Japanese, shown as they are (in
// code page 932 on standard error, through the Unicode API in the box).  The
// write and read errors name no file there.
#include "base/message_texts.h"

namespace skivora::message {

const char* const kCannotOpen = "ファイル %s は開けません";
const char* const kCannotCreate = "ファイル %s を作成できません";
const char* const kCannotWrite = "ストリームへの書き込みエラー";
const char* const kCannotRead = "ストリームからの読み込みエラー";
const char* const kArgumentMissing = "書式文字列 '%s' の引数が見つかりません";
const char* const kArgumentMismatch = "書式文字列 '%s' は正しくないか引数の型と一致しません";
const char* const kOutOfMemory = "メモリが足りません";
const char* const kCannotMakeCopies = "%s の縮小画像を作成できません";
const char* const kPictureTooLarge = "必要なメモリが割り当て量を超えています";
const char* const kOtherPicturesFailed = "他に作れなかった画像: %s 枚";
const char* const kFullStop = "yes";

}  // namespace skivora::message
