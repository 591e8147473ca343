// Reading a nib's XML into menu bars and window descriptions.
#include "toolbox/NibReader.h"

#include <algorithm>
#include <pugixml.hpp>

#include "FileSnapshot.h"

namespace {

// Turns nib XML into plain descriptions that hold no live windows or controls. ReadNibFile loads
// the file under the size limit and hands its text to ReadNibText, which parses it and walks the
// menu bars first, then the windows. ReadWindow passes each child element to ReadView, which calls
// itself for nested views. The first error stops the whole read: a reason goes into why, false
// travels back up, and the caller's document stays as it was.
constexpr size_t kMaxNibBytes = 1 << 20;
constexpr int kMaxViewDepth = 32;

// Packs four printable ASCII characters with the first in the highest byte, so "quit" becomes
// 0x71756974. Spaces count, which lets a short code be padded as in "ok  ". The output is written
// only on success.
bool FourCharCode(const char* text, UInt32* out) {
  std::string code(text);
  if (code.size() != 4) return false;
  UInt32 value = 0;
  for (unsigned char c : code) {
    if (c < 0x20 || c > 0x7E) return false;
    value = (value << 8) | c;
  }
  *out = value;
  return true;
}

short Coordinate(const pugi::xml_node& node, const char* name) {
  long value = node.attribute(name).as_int(0);
  // Limiting each number to 0 through 10000 keeps the sums in Frame at 20000 or less, which fits a
  // short.
  if (value < 0) value = 0;
  if (value > 10000) value = 10000;
  return static_cast<short>(value);
}

Rect Frame(const pugi::xml_node& node) {
  short x = Coordinate(node, "x"), y = Coordinate(node, "y");
  short width = Coordinate(node, "width"), height = Coordinate(node, "height");
  // Rect runs top, left, bottom, right, so y comes before x. A node with x 80, y 60, width 480 and
  // height 400 gives 60, 80, 460, 560.
  return Rect{y, x, static_cast<short>(y + height), static_cast<short>(x + width)};
}

bool ReadView(const pugi::xml_node& node, int depth, NibView* out, std::string* why) {
  std::string element = node.name();
  if (element == "image")
    out->kind = ViewKind::kImageView;
  else if (element == "text")
    out->kind = ViewKind::kStaticText;
  else if (element == "button")
    out->kind = ViewKind::kPushButton;
  else if (element == "pane")
    out->kind = ViewKind::kUserPane;
  else if (element == "progress")
    out->kind = ViewKind::kProgressBar;
  else if (element == "scrolltext")
    out->kind = ViewKind::kScrollingText;
  else {
    *why = "unknown view <" + element + ">";
    return false;
  }
  // A missing signature is allowed and leaves the default 0; one that is present must be a valid
  // code. The command below follows the same rule.
  if (node.attribute("signature") &&
      !FourCharCode(node.attribute("signature").value(), &out->id.signature)) {
    *why = "a signature is not four characters";
    return false;
  }
  out->id.id = node.attribute("id").as_int(0);
  out->frame = Frame(node);
  // A button's label comes from its title attribute, while the other kinds use text.
  out->text = out->kind == ViewKind::kPushButton ? node.attribute("title").value()
                                                 : node.attribute("text").value();
  if (node.attribute("command") &&
      !FourCharCode(node.attribute("command").value(), &out->command)) {
    *why = "a command is not four characters";
    return false;
  }
  out->isDefault = node.attribute("default").as_bool(false);
  out->isCancel = node.attribute("cancel").as_bool(false);
  out->visible = node.attribute("visible").as_bool(true);
  out->enabled = node.attribute("enabled").as_bool(true);
  out->minimum = node.attribute("minimum").as_int(0);
  // The maximum is raised to the minimum if it is lower, because std::clamp needs its bounds in
  // order. With minimum 10, no maximum and value 50, both the maximum and the value end up 10.
  out->maximum = std::max(out->minimum, static_cast<SInt32>(node.attribute("maximum").as_int(0)));
  out->value = std::clamp(static_cast<SInt32>(node.attribute("value").as_int(0)), out->minimum,
                          out->maximum);
  out->indeterminate = node.attribute("indeterminate").as_bool(false);
  // ReadWindow starts at depth 1, so a view at depth 32 may exist but may not contain anything.
  // This bounds the recursion, both here and in code that later walks the tree.
  if (depth >= kMaxViewDepth && node.first_child()) {
    *why = "views nested too deeply";
    return false;
  }
  for (pugi::xml_node child : node.children()) {
    // Text between the elements is skipped, but an unknown element fails the read in the recursive
    // call.
    if (child.type() != pugi::node_element) continue;
    NibView view;
    if (!ReadView(child, depth + 1, &view, why)) return false;
    out->children.push_back(std::move(view));
  }
  return true;
}

bool ReadMenu(const pugi::xml_node& node, OpaqueMenuRef* out, std::string* why) {
  out->id = static_cast<MenuID>(node.attribute("id").as_int(0));
  out->title = node.attribute("title").value();
  for (pugi::xml_node child : node.children()) {
    std::string element = child.name();
    MenuItem item;
    if (element == "separator") {
      item.separator = true;
      // A separator is disabled from the start, but it is still added to the items and so keeps
      // its place in the numbering.
      item.enabled = false;
    } else if (element == "item") {
      item.text = child.attribute("title").value();
      if (child.attribute("command") &&
          !FourCharCode(child.attribute("command").value(), &item.command)) {
        *why = "a menu command is not four characters";
        return false;
      }
      item.autoDisable = child.attribute("autodisable").as_bool(false);
      std::string key = child.attribute("key").value();
      // Only a single lowercase letter is taken as a key; anything else leaves the item's default
      // without an error.
      if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') item.keyEquivalent = key[0];
    } else {
      // Unlike views, unknown elements in a menu are passed over, and they take no item number.
      continue;
    }
    out->items.push_back(std::move(item));
  }
  return true;
}

bool ReadWindow(const pugi::xml_node& node, NibWindow* out, std::string* why) {
  out->name = node.attribute("name").value();
  out->title = node.attribute("title").value();
  out->bounds = Frame(node);
  // The close box and the standard handler are on unless the nib says otherwise; resizing must be
  // asked for.
  if (node.attribute("closebox").as_bool(true)) out->attributes |= kWindowCloseBoxAttribute;
  if (node.attribute("standardhandler").as_bool(true))
    out->attributes |= kWindowStandardHandlerAttribute;
  if (node.attribute("resizable").as_bool(false)) out->attributes |= kWindowResizableAttribute;
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    NibView view;
    if (!ReadView(child, 1, &view, why)) return false;
    out->views.push_back(std::move(view));
  }
  return true;
}

}  // namespace

bool ReadNibText(const std::string& text, NibDocument* out, std::string* why) {
  // ReadNibFile applies the same limit while reading, but text may also be passed here directly.
  if (text.size() > kMaxNibBytes) {
    *why = "the nib is too large";
    return false;
  }
  pugi::xml_document document;
  pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
  if (!parsed) {
    *why = std::string("the nib is not well-formed: ") + parsed.description();
    return false;
  }
  pugi::xml_node nib = document.child("nib");
  if (!nib) {
    *why = "no <nib> element";
    return false;
  }
  // Everything is gathered in a local document and moved out at the end, so an error halfway
  // through never leaves the caller with half a nib.
  NibDocument result;
  for (pugi::xml_node bar : nib.children("menubar")) {
    NibMenuBar menuBar;
    menuBar.name = bar.attribute("name").value();
    for (pugi::xml_node menu : bar.children("menu")) {
      OpaqueMenuRef entry;
      if (!ReadMenu(menu, &entry, why)) return false;
      menuBar.menus.push_back(std::move(entry));
    }
    result.menuBars.push_back(std::move(menuBar));
  }
  for (pugi::xml_node window : nib.children("window")) {
    NibWindow entry;
    if (!ReadWindow(window, &entry, why)) return false;
    result.windows.push_back(std::move(entry));
  }
  *out = std::move(result);
  return true;
}

namespace {
long gNibFileReads = 0;
}  // namespace

long NibFileReadCount() {
  return gNibFileReads;
}

bool ReadNibFile(const std::string& path, NibDocument* out, std::string* why, FileSnapshot* seen) {
  // Counted before the read, so failed attempts count as well. A nib served from the cache in
  // NibDocumentAt does not come through here.
  ++gNibFileReads;
  std::string text;
  FileSnapshot ignored;
  // The snapshot is optional for callers but not for this call, so a local one takes the place of
  // a null pointer.
  switch (ReadCheckedFileNoting(path.c_str(), kMaxNibBytes, text, seen ? seen : &ignored)) {
    case CheckedRead::kRead:
      return ReadNibText(text, out, why);
    case CheckedRead::kTooLarge:
      *why = "the nib is too large";
      return false;
    case CheckedRead::kNotRegular:
      *why = path + " is not a plain file";
      return false;
    default:
      *why = "cannot read " + path;
      return false;
  }
}
