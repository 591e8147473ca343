// Reads a nib: our XML description of menu bars and windows.
//
//   <nib>
//     <menubar name="MenuBar">
//       <menu id="1" title="Update">
//         <item title="About" command="abou"/>  <separator/>
//         <item title="Quit" command="quit" key="q" autodisable="false"/>
//       </menu>
//     </menubar>
//     <window name="MainWindow" title="Update" x="80" y="60" width="480" height="400"
//             closebox="true" standardhandler="true">
//       <image signature="banr" id="0" x="20" y="20" width="440" height="180"/>
//       <text signature="wlcm" id="0" x="20" y="210" width="440" height="40" text="..."/>
//       <button signature="ok  " id="0" command="ok  " default="true" title="Locate" .../>
//       <progress signature="prog" id="0" x=... minimum="0" maximum="100" value="0"
//                 indeterminate="false"/>
//       <scrolltext signature="text" id="0" x=... text="..."/>
//       <pane ...> nested views </pane>
//     </window>
//   Every view may say visible="false" or enabled="false".
//   </nib>
#pragma once

#include <string>
#include <vector>

#include "FileSnapshot.h"
#include "toolbox/MenuModel.h"
#include "toolbox/ViewModel.h"

struct NibView {
  ViewKind kind = ViewKind::kUserPane;
  ControlID id{0, 0};
  Rect frame{0, 0, 0, 0};
  std::string text;
  UInt32 command = 0;
  bool isDefault = false;
  bool isCancel = false;
  bool visible = true;
  bool enabled = true;
  SInt32 value = 0;
  SInt32 minimum = 0;
  SInt32 maximum = 0;
  bool indeterminate = false;
  std::vector<NibView> children;
};

struct NibWindow {
  std::string name;
  std::string title;
  Rect bounds{0, 0, 0, 0};
  WindowAttributes attributes = 0;
  std::vector<NibView> views;
};

struct NibMenuBar {
  std::string name;
  std::vector<OpaqueMenuRef> menus;
};

struct NibDocument {
  std::vector<NibMenuBar> menuBars;
  std::vector<NibWindow> windows;
};

// False, with the reason, for a file that cannot be read or is no nib; seen,
// when given, notes the file as it was read.
bool ReadNibFile(const std::string& path, NibDocument* out, std::string* why,
                 FileSnapshot* seen = nullptr);
bool ReadNibText(const std::string& text, NibDocument* out, std::string* why);
// How many nib files have been read and parsed in this process, for tests.
long NibFileReadCount();
