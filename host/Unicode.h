// UTF-8 and UTF-16 helpers shared by strings, URLs and the strings-table parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// True when the bytes are well-formed UTF-8: no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool IsValidUTF8(std::string_view bytes);
// The length of the longest well-formed UTF-8 prefix.
size_t ValidUTF8Prefix(std::string_view bytes);
// The length of the well-formed UTF-8 sequence at `offset`, or 0 when the
// bytes there are none.
size_t UTF8SequenceLength(std::string_view bytes, size_t offset);
// Decodes one code point from well-formed UTF-8 at `offset`, advancing it.
char32_t DecodeUTF8(std::string_view bytes, size_t& offset);
// Decodes one code point from any bytes: a byte that starts no well-formed
// sequence is U+FFFD, and only it is passed over.
char32_t DecodeUTF8Lenient(std::string_view bytes, size_t& offset);
void AppendUTF8(std::string& out, char32_t codePoint);
// Code points and UTF-16 units in well-formed UTF-8.
size_t CountCodePoints(std::string_view utf8);
size_t CountUTF16Units(std::string_view utf8);
// UTF-16 (without its BOM) to UTF-8; stops at an odd trailing byte or an
// unpaired surrogate, and says whether it read everything.
bool UTF16ToUTF8(std::string_view bytes, bool bigEndian, std::string& out);

}  // namespace host
