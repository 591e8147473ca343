// The scripted user's steps: one a line, '#' starts a comment. The same
// language drives the headless front end and the desktop's test hooks; a
// front end may add steps of its own (ScriptStep::kOwn).
//
//   press 'SIG'            the front window's control with that signature is hit
//   command 'SIG'          a menu command, as if chosen from the menu bar
//   close                  the front window's close box
//   menus                  the menus are opened once: their items are written down
//   alert N                the alert that is up is dismissed with item N
//   choose PATH            the choose dialog chooses PATH (quoted "..." for escapes)
//   cancel                 the choose dialog is cancelled
//   key NAME               a key is pressed: Return, Escape, Tab, Ctrl+L, Alt+Up...
//                          (toolbox/KeyPress.h)
//   type TEXT              the characters of TEXT are typed (quoted "..." for escapes)
//   look                   what is in front, and its focus, is written down
//   fail NAME STATUS [COUNT [SKIP]]
//                          calls of the platform function NAME answer STATUS
//   opener real [SCRIPT [TRANSCRIPT]]
//                          documents are really opened, not only written down; the
//                          program that opens them gets SCRIPT and TRANSCRIPT as its
//                          own TOOLBOX_SCRIPT and TOOLBOX_TRANSCRIPT (none when unnamed)
//   busy STEP              STEP (press, command, close, key, type, look or a front
//                          end's own) is taken
//                          while the program is at work and lets the user act (an
//                          install's progress), at the first moment it does
#pragma once

#include <MacTypes.h>

#include <string>
#include <vector>

#include "toolbox/KeyPress.h"

struct ScriptStep {
  enum Kind {
    kPress,
    kCommand,
    kClose,
    kMenus,
    kAlert,
    kChoose,
    kCancel,
    kKey,
    kType,
    kLook,
    kFail,
    kOpenerReal,
    kOwn  // a front end's own: `verb`, and its argument (if any) in `argument`
  };
  Kind kind;
  int line = 0;
  std::string text;        // the step as written, for messages
  UInt32 code = 0;         // press, command
  long number = 0;         // alert item; fail status
  long count = -1;         // fail
  long skip = 0;           // fail
  std::string verb;        // as written
  std::string argument;    // choose path; typed text; fail name; opener's script
  std::string transcript;  // opener's transcript
  KeyPress key;            // key
  bool busy = false;       // taken while the program is at work
};

// False with a message naming the line for a script that cannot be read.
// `ownVerbs` are the steps a front end adds to the shared ones; each takes
// one argument or none, bare to the end of the line or quoted.
bool ParseScript(const std::string& text, std::vector<ScriptStep>* steps, std::string* why,
                 const std::vector<std::string>& ownVerbs = {});
// Why a step cannot be taken: "script line N: \"…\" does not fit: what; …".
std::string Misfit(const ScriptStep& step, const std::string& what);
// "'ok  '" for a four-character code.
std::string FourCharText(UInt32 code);
// "text" with \" \\ \n \r \t escaped, and bytes that are not UTF-8 or are
// control characters as \xHH: the form in which a transcript writes a text
// and a script's quoted argument reads it back.
std::string Quoted(const std::string& text);
// The text of a quoted argument, or a bare one as it is; false when the
// quotes are not closed or an escape is unknown.
bool Unquoted(const std::string& text, std::string* out);
