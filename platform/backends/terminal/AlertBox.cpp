// A standard alert as a modal box: its type, message, explanation and
// buttons in item order, the default one marked; the keys and clicks go to
// the alert's session, which knows what they do.
#include <algorithm>

#include "backends/terminal/TerminalBackend.h"
#include "toolbox/AlertSession.h"
#include "toolbox/ToolboxText.h"

namespace {

// "[i] Note", in the user's language; empty for a plain alert.
std::wstring TypeBadge(AlertType type) {
  switch (type) {
    case kAlertStopAlert:
      return L"[X] " + DecodeUtf8(ToolboxText("Stop"));
    case kAlertNoteAlert:
      return L"[i] " + DecodeUtf8(ToolboxText("Note"));
    case kAlertCautionAlert:
      return L"[!] " + DecodeUtf8(ToolboxText("Caution"));
    default:
      return std::wstring();
  }
}

struct AlertLayout {
  CellRect box;
  CellRect closeBox;                                // empty when the close box would do nothing
  std::vector<std::pair<int, std::wstring>> lines;  // row, text
  std::vector<attr_t> lineStyles;
  std::vector<ButtonSpot> buttons;
};

}  // namespace

void TerminalBackend::RunAlert(AlertSession& session) {
  const AlertModel& alert = session.Model();
  if (!Ready() || alert.buttons.empty()) return;

  auto layOut = [&]() {
    AlertLayout layout;
    int width = std::min(60, std::max(20, COLS - 2));
    int inner = width - 4;
    std::vector<std::pair<std::wstring, attr_t>> text;
    if (std::wstring badge = TypeBadge(alert.type); !badge.empty()) {
      text.push_back({badge, A_BOLD});
      text.push_back({L"", A_NORMAL});
    }
    for (auto& line : WrapText(DecodeUtf8(alert.message), inner)) text.push_back({line, A_BOLD});
    if (alert.hasExplanation && !alert.explanation.empty()) {
      text.push_back({L"", A_NORMAL});
      for (auto& line : WrapText(DecodeUtf8(alert.explanation), inner))
        text.push_back({line, A_NORMAL});
    }
    int height = static_cast<int>(text.size()) + 4;
    layout.box = ModalBox(width, height);
    if (session.CanClose()) layout.closeBox = {layout.box.top, layout.box.left + 1, 1, 3};
    // The buttons keep the last inner row; the text is cut above them.
    int buttonRow = layout.box.Bottom() - 2;
    for (size_t i = 0; i < text.size(); ++i) {
      int row = layout.box.top + 1 + static_cast<int>(i);
      if (row >= buttonRow - 1) break;
      layout.lines.push_back({row, text[i].first});
      layout.lineStyles.push_back(text[i].second);
    }
    int total = -1;
    for (const AlertButton& button : alert.buttons) {
      ButtonSpot spot;
      spot.label = ButtonLabel(button.title, button.item == alert.defaultItem);
      total += TextWidth(spot.label) + 1;
      layout.buttons.push_back(spot);
    }
    int col = layout.box.Right() - 2 - total;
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
    Canvas inside(
        {layout.box.top + 1, layout.box.left + 2, layout.box.height - 2, layout.box.width - 4});
    for (size_t i = 0; i < layout.lines.size(); ++i)
      inside.Text(layout.lines[i].first, layout.box.left + 2, layout.lines[i].second,
                  Style{layout.lineStyles[i], 0});
    DrawButtons(inside, layout.buttons, static_cast<int>(session.Focus()));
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
        if (layout.buttons[i].rect.Contains(key.row, key.col)) session.Press(alert.buttons[i].item);
    }
  }
  mOverlays.pop_back();
  Redraw();
}
