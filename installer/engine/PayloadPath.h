// The rules for the names inside a payload: paths relative to the game's
// bundle folder, and the targets of its symbolic links.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A path relative to the bundle folder that names something inside it:
// components of 1 to 255 bytes joined by single '/', none "." or "..", valid
// UTF-8 without control characters, at most 4096 bytes.
bool IsSafePayloadPath(std::string_view path);

// A link target that, read from the folder that holds the link at
// linkPath, stays inside the bundle folder: relative, valid UTF-8 without
// control characters, and never climbing above the bundle with "..".
bool LinkStaysInside(std::string_view linkPath, std::string_view target);

// Valid UTF-8 (no overlong forms, no surrogates) without control characters.
bool IsCleanText(std::string_view text);

// The parts of text between each `separator` (an empty text is one part).
std::vector<std::string_view> SplitText(std::string_view text, char separator);

// The folder that holds a path ("" for a top-level one).
std::string_view ParentOf(std::string_view path);

// The path of `name` in the folder at `folder` ("" for the top).
std::string ChildPath(std::string_view folder, std::string_view name);

// Bytes outside '!'..'~', and '%' itself, written as %XX: a name with
// spaces, line breaks or any other byte stays one field of one line.
std::string PercentEncode(std::string_view bytes);
// False when the text is not in the form PercentEncode writes.
bool PercentDecode(std::string_view text, std::string* bytes);
