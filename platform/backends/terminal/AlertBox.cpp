// A standard alert as a modal box titled with the application's name: its
// kind, message, explanation and buttons in the desktop's order, the default
// one marked; the keys and clicks go to the alert's session, which knows
// what they do.
#include <algorithm>

#include "backends/terminal/ControlViews.h"
#include "backends/terminal/TerminalBackend.h"
#include "toolbox/AlertSession.h"
#include "toolbox/ApplicationInfo.h"
#include "toolbox/ToolboxText.h"

namespace {

// "[i] Note", in the user's language; empty for a plain alert.
std::wstring TypeBadge(AlertType type) {
  switch (type) {
    case kAlertStopAlert:
      return AlertMark(type) + L" " + DecodeUtf8(ToolboxText("Stop"));
    case kAlertNoteAlert:
      return AlertMark(type) + L" " + DecodeUtf8(ToolboxText("Note"));
    case kAlertCautionAlert:
      return AlertMark(type) + L" " + DecodeUtf8(ToolboxText("Caution"));
    default:
      return std::wstring();
  }
}

struct AlertLayout {
  CellRect box;
  CellRect closeBox;                                // empty when the close box would do nothing
  std::vector<std::pair<int, std::wstring>> lines;  // row, text
  std::vector<attr_t> lineStyles;
  std::vector<ButtonSpot> buttons;  // left to right
  std::vector<size_t> items;        // the index in the model's buttons of each
};

// The widest an alert's text runs before it is wrapped: a readable measure.
constexpr int kReadableWidth = 56;

}  // namespace

void TerminalBackend::RunAlert(AlertSession& session) {
  const AlertModel& alert = session.Model();
  if (!Ready() || alert.buttons.empty()) return;
  const std::wstring title = DecodeUtf8(ApplicationName());

  auto layOut = [&]() {
    AlertLayout layout;
    // The paragraphs, headed by the alert's kind; the About box is headed by
    // its message, the application's name.
    std::vector<std::pair<std::wstring, attr_t>> paragraphs;
    std::wstring badge = alert.about ? L"" : TypeBadge(alert.type);
    if (!badge.empty()) paragraphs.push_back({badge, A_BOLD});
    paragraphs.push_back({DecodeUtf8(alert.message), A_BOLD});
    if (alert.hasExplanation && !alert.explanation.empty())
      paragraphs.push_back({DecodeUtf8(alert.explanation), A_NORMAL});
    layout.items = ButtonsLeftToRight(alert);
    int buttonsWidth = -1;
    for (size_t index : layout.items) {
      const AlertButton& button = alert.buttons[index];
      ButtonSpot spot;
      spot.label = ButtonLabel(button.title, button.item == alert.defaultItem);
      buttonsWidth += TextWidth(spot.label) + 1;
      layout.buttons.push_back(spot);
    }
    // No wider than it needs, and no wider than the screen.
    int inner = std::max(buttonsWidth, TextWidth(title) + 8);
    for (const auto& [text, style] : paragraphs)
      for (const std::wstring& line : WrapText(text, kReadableWidth))
        inner = std::max(inner, TextWidth(line));
    inner = std::max(1, std::min(inner, COLS - 4));
    // A blank line between the paragraphs where the screen has the room;
    // where it has not, the kind goes too, before any of the text.
    int lines = 0;
    std::vector<std::vector<std::wstring>> wrapped;
    for (const auto& paragraph : paragraphs) {
      wrapped.push_back(WrapText(paragraph.first, inner));
      lines += static_cast<int>(wrapped.back().size());
    }
    int room = LINES - 3;  // the frame and the buttons' row
    bool blanks = lines + static_cast<int>(paragraphs.size()) <= room;
    size_t first = !blanks && lines > room && !badge.empty() ? 1 : 0;
    std::vector<std::pair<std::wstring, attr_t>> text;
    for (size_t i = first; i < paragraphs.size(); ++i) {
      if (!text.empty() && blanks) text.push_back({L"", A_NORMAL});
      for (std::wstring& line : wrapped[i]) text.push_back({line, paragraphs[i].second});
    }
    // A blank row above the buttons, where there is room.
    int height = static_cast<int>(text.size()) + (blanks ? 4 : 3);
    layout.box = ModalBox(inner + 4, height);
    if (session.CanClose()) layout.closeBox = {layout.box.top, layout.box.left + 1, 1, 3};
    // The buttons keep the last inner row; the text is cut above them.
    int buttonRow = layout.box.Bottom() - 2;
    for (size_t i = 0; i < text.size(); ++i) {
      int row = layout.box.top + 1 + static_cast<int>(i);
      if (row >= buttonRow - (blanks ? 1 : 0)) break;
      layout.lines.push_back({row, text[i].first});
      layout.lineStyles.push_back(text[i].second);
    }
    // At the right, in the desktop's order.
    int col = layout.box.Right() - 2 - buttonsWidth;
    for (ButtonSpot& spot : layout.buttons) {
      spot.rect = {buttonRow, col, 1, TextWidth(spot.label)};
      col += spot.rect.width + 1;
    }
    CellRect inside{layout.box.top + 1, layout.box.left + 2, layout.box.height - 2,
                    layout.box.width - 4};
    PlaceButtonRow(layout.buttons, inside);
    return layout;
  };

  mOverlays.push_back([&] {
    AlertLayout layout = layOut();
    Canvas canvas(ScreenRect());
    canvas.Fill(layout.box, Style{});
    canvas.Frame(layout.box, Style{A_BOLD, 0});
    if (layout.closeBox.width > 0)
      canvas.Text(layout.closeBox.top, layout.closeBox.left, L"[x]", Style{A_BOLD, 0});
    // Titled with the application's name, as its windows are.
    if (int room = layout.box.width - 10; room > 0 && !title.empty()) {
      std::wstring heading = L" " + FitText(title, room) + L" ";
      canvas.Text(layout.box.top, layout.box.left + (layout.box.width - TextWidth(heading)) / 2,
                  heading, Style{A_BOLD, 0});
    }
    Canvas inside(
        {layout.box.top + 1, layout.box.left + 2, layout.box.height - 2, layout.box.width - 4});
    for (size_t i = 0; i < layout.lines.size(); ++i)
      inside.Text(layout.lines[i].first, layout.box.left + 2, layout.lines[i].second,
                  Style{layout.lineStyles[i], 0});
    int focused = -1;
    for (size_t i = 0; i < layout.items.size(); ++i)
      if (layout.items[i] == session.Focus()) focused = static_cast<int>(i);
    DrawButtons(inside, layout.buttons, focused);
  });

  while (!session.Done()) {
    KeyInput key = ReadModalInput();
    if (key.kind == KeyInput::kGone) break;
    if (key.kind == KeyInput::kKey) {
      session.Key(key.key);
    } else if (key.kind == KeyInput::kMouse) {
      AlertLayout layout = layOut();
      if (layout.closeBox.Contains(key.row, key.col)) session.Close();
      for (size_t i = 0; i < layout.buttons.size(); ++i)
        if (layout.buttons[i].rect.Contains(key.row, key.col))
          session.Press(alert.buttons[layout.items[i]].item);
    }
  }
  mOverlays.pop_back();
  Redraw();
}
