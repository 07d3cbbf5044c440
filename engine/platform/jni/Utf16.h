// UTF-8 <-> UTF-16 text conversion for handing strings across JNI.
//
// JNI's own "UTF" functions speak modified UTF-8 (NUL as two bytes, characters beyond the BMP
// as two encoded surrogates), so the JNI backend builds Java strings from UTF-16 instead.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Decodes UTF-8; each malformed or truncated sequence, overlong form, encoded surrogate or
// value above U+10FFFF becomes one U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);

// Encodes UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);

}  // namespace engine
