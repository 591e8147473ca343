// Reading the scripted user's steps.
#include "backends/headless/Script.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Unicode.h"

namespace {

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// The quotes and exactly four bytes between them, packed with the first byte highest: 'ok  '
// becomes 0x6F6B2020. Blanks inside the quotes count, so a code of two letters needs two more
// blanks to fill it.
bool ParseCode(const std::string& text, UInt32* code) {
  if (text.size() != 6 || text.front() != '\'' || text.back() != '\'') return false;
  UInt32 value = 0;
  for (size_t i = 1; i < 5; ++i) value = (value << 8) | static_cast<unsigned char>(text[i]);
  *code = value;
  return true;
}

// Base 0 lets strtol read the prefix: 0x10 is 16, 010 is 8 and -50 is decimal. The whole text must
// be used up, so 12a is refused.
bool ParseNumber(const std::string& text, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtol(text.c_str(), &end, 0);
  return end != nullptr && *end == '\0';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Text a user can type: well-formed UTF-8 without control characters.
bool IsTypable(const std::string& text) {
  if (text.empty() || !host::IsValidUTF8(text)) return false;
  // The bytes are taken as unsigned, so those of a multi-byte character, 0x80 and above, do not
  // compare as less than 0x20.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

// The words of a line, split at blanks as a stream would split them.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t\n\v\f\r", at);
    if (at == std::string::npos) break;
    size_t end = line.find_first_of(" \t\n\v\f\r", at);
    words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end;
  }
  return words;
}

// The code argument keeps its blanks: it is everything after the verb.
std::string AfterVerb(const std::string& line, const std::string& verb) {
  // Relies on the line being trimmed and starting with the verb: it cuts by the verb's length
  // without comparing.
  return Trim(line.substr(verb.size()));
}

// Words separated by blanks, each bare or "quoted" as a path is.
bool SplitArguments(const std::string& text, std::vector<std::string>* out) {
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ' || text[at] == '\t') {
      ++at;
      continue;
    }
    size_t end = at;
    if (text[at] == '"') {
      // A backslash takes the next character with it, so \" does not end the word. This can carry
      // end past the text's size, which the check below treats as a missing closing quote.
      for (end = at + 1; end < text.size() && text[end] != '"'; ++end) {
        if (text[end] == '\\') ++end;
      }
      if (end >= text.size()) return false;
      ++end;
    } else {
      while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    }
    std::string word;
    if (!Unquoted(text.substr(at, end - at), &word)) return false;
    out->push_back(word);
    at = end;
  }
  return true;
}

// One step, its verb taken off the line already; false when it cannot be read.
bool ParseStep(const std::string& line, const std::string& verb, ScriptStep& step,
               const std::vector<std::string>& ownVerbs) {
  std::vector<std::string> words = Words(line);
  std::string rest = AfterVerb(line, verb);
  step.verb = verb;
  if (verb == "busy") {
    // The step after it, taken while the program is at work.
    std::vector<std::string> inner = Words(rest);
    std::string innerVerb = inner.empty() ? std::string() : inner.front();
    // The rest is itself a trimmed line that starts with its verb, so it goes through ParseStep
    // again and fills the same step: busy press 'ok  ' ends with verb "press" and kind kPress, and
    // the flag set below tells it from a plain press. A second busy is refused.
    if (innerVerb.empty() || innerVerb == "busy" || !ParseStep(rest, innerVerb, step, ownVerbs))
      return false;
    step.busy = true;
    return step.kind == ScriptStep::kPress || step.kind == ScriptStep::kCommand ||
           step.kind == ScriptStep::kClose || step.kind == ScriptStep::kKey ||
           step.kind == ScriptStep::kType || step.kind == ScriptStep::kLook ||
           step.kind == ScriptStep::kOwn;
  }
  if (verb == "press" || verb == "command") {
    step.kind = verb == "press" ? ScriptStep::kPress : ScriptStep::kCommand;
    // Takes rest and not the words, which would break a code at its blanks.
    return ParseCode(rest, &step.code);
  }
  if (verb == "close" || verb == "menus" || verb == "cancel" || verb == "look") {
    step.kind = verb == "close"   ? ScriptStep::kClose
                : verb == "menus" ? ScriptStep::kMenus
                : verb == "look"  ? ScriptStep::kLook
                                  : ScriptStep::kCancel;
    return rest.empty();
  }
  if (verb == "key") {
    step.kind = ScriptStep::kKey;
    return ParseKeyName(rest, &step.key);
  }
  if (verb == "type") {
    step.kind = ScriptStep::kType;
    // The check runs on the decoded text, so type "a\n" is refused although its escape is valid,
    // and type "" is refused as empty.
    return Unquoted(rest, &step.argument) && IsTypable(step.argument);
  }
  if (verb == "alert") {
    step.kind = ScriptStep::kAlert;
    return ParseNumber(rest, &step.number);
  }
  if (verb == "choose") {
    step.kind = ScriptStep::kChoose;
    return Unquoted(rest, &step.argument);
  }
  if (verb == "opener") {
    // opener real [SCRIPT [TRANSCRIPT]]: the opened program's own.
    step.kind = ScriptStep::kOpenerReal;
    std::vector<std::string> arguments;
    if (!SplitArguments(rest, &arguments) || arguments.empty() || arguments.size() > 3 ||
        arguments[0] != "real")
      return false;
    if (arguments.size() > 1) step.argument = arguments[1];
    if (arguments.size() > 2) step.transcript = arguments[2];
    return true;
  }
  // Comes after the shared verbs above, which therefore keep their meaning if a front end lists
  // the same name.
  if (std::find(ownVerbs.begin(), ownVerbs.end(), verb) != ownVerbs.end()) {
    step.kind = ScriptStep::kOwn;
    return rest.empty() || Unquoted(rest, &step.argument);
  }
  if (verb == "fail") {
    step.kind = ScriptStep::kFail;
    auto word = [&](size_t index) { return index < words.size() ? words[index] : std::string(); };
    std::string name = word(1), status = word(2), count = word(3), skip = word(4);
    std::string extra = word(5);
    step.argument = name;
    // A sixth word makes the step unreadable. COUNT and SKIP left out keep the defaults -1 and 0:
    // fail NAME -50 2 gives number -50, count 2, skip 0.
    return !name.empty() && extra.empty() && ParseNumber(status, &step.number) &&
           (count.empty() || ParseNumber(count, &step.count)) &&
           (skip.empty() || ParseNumber(skip, &step.skip));
  }
  return false;
}

// Why the script's line is not a step: the steps there are, the front end's
// own among them.
std::string Unreadable(int number, const std::string& line,
                       const std::vector<std::string>& ownVerbs) {
  std::string why = "script line " + std::to_string(number) + ": cannot read \"" + line +
                    "\"; a step is press, command, close, menus, alert, choose, cancel, key, "
                    "type, look, fail, opener";
  for (const std::string& each : ownVerbs) why += ", " + each;
  return why + " or busy (see the README)";
}

}  // namespace

// Unpacks in ParseCode's order, the highest byte first: 0x6F6B2020 gives 'ok  '. Bytes outside
// printable ASCII show as ?, so such a code cannot be read back from the text.
std::string FourCharText(UInt32 code) {
  std::string text = "'";
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = static_cast<char>((code >> shift) & 0xFF);
    text += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return text + "'";
}

std::string Misfit(const ScriptStep& step, const std::string& what) {
  return "script line " + std::to_string(step.line) + ": \"" + step.text +
         "\" does not fit: " + what + "; change the step to fit what the transcript shows";
}

// Stops at the first line it cannot read; the steps before it have already been appended to
// *steps, so the vector holds the full script only when true is returned.
bool ParseScript(const std::string& text, std::vector<ScriptStep>* steps, std::string* why,
                 const std::vector<std::string>& ownVerbs) {
  int number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    // A '#' outside quotes starts a comment.
    bool quoted = false;
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      char c = line[i];
      if (quoted) {
        // Backslash escapes only inside double quotes. A code has no escapes: in 'abc\' the
        // backslash is the fourth byte and the next quote closes it.
        if (c == '\\' && quote == '"')
          ++i;
        else if (c == quote)
          quoted = false;
      } else if (c == '"' || c == '\'') {
        // An apostrophe inside a bare argument opens a quote as well, and a # behind it stays in
        // the line until another apostrophe closes it.
        quoted = true;
        quote = c;
      } else if (c == '#') {
        line.resize(i);
        break;
      }
    }
    line = Trim(line);
    if (line.empty()) continue;
    std::vector<std::string> words = Words(line);
    std::string verb = words.empty() ? std::string() : words.front();
    ScriptStep step{};
    step.line = number;
    step.text = line;
    bool good = ParseStep(line, verb, step, ownVerbs);
    if (!good) {
      *why = Unreadable(number, line, ownVerbs);
      return false;
    }
    steps->push_back(step);
  }
  return true;
}

// Bare text is passed on as it stands, backslashes included; only a leading double quote turns on
// decoding. The result is written on success alone. Empty text fails, while "" succeeds with an
// empty result.
bool Unquoted(const std::string& text, std::string* path) {
  if (text.empty()) return false;
  if (text.front() != '"') {
    *path = text;
    return true;
  }
  std::string out;
  for (size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      if (i + 1 != text.size()) return false;
      *path = out;
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      case 'x': {
        // Here i stands on the x, and both digits must lie within the text: \x0A gives 0 * 16 + 10
        // = 10. After the i += 2 below, the loop's own ++i steps past the second digit.
        if (i + 2 >= text.size()) return false;
        int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return false;
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = host::UTF8SequenceLength(text, i);
    // A sequence longer than one byte is copied whole. Other bytes go through the switch one at a
    // time, where 0x80 and above come out as \xHH, which Unquoted turns back into the same byte.
    if (length > 1) {
      out.append(text, i, length);
      i += length;
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  return out + "\"";
}
