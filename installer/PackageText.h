// A package's welcome or licence text as the window shows it. The files are
// plain text: a blank line ends a paragraph and the lines of a paragraph are
// joined, so that the text wraps to the width it is shown at; a line that
// starts with a blank or a list mark ("- ", "* ", "• ") starts a line of its
// own. Bytes that are not UTF-8 are shown as U+FFFD.
#pragma once

#include <string>

// The text of a file's bytes; empty when it is over 256 KiB.
std::string PackageText(std::string bytes);
// The joining of lines described above, on text already read.
std::string FlowText(const std::string& text);
