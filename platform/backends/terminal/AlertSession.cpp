// A standard alert as a modal box: its type, message, explanation and
// buttons in item order, the default one marked and focused first.
#include <algorithm>

#include "backends/terminal/TerminalBackend.h"
#include "toolbox/AlertModel.h"

namespace {

// Shows one alert and waits for its answer: the text is wrapped and the buttons placed in a box,
// an overlay draws them, and a loop reads keys and clicks until a button gives its item number.
// The overlay and the click test both call the same layout function, so a click is matched against
// the cells the drawing works out. The overlay refers to the local focus and layout, so it has to
// be popped before the function returns. 0 means no answer, so a button's item number must not be
// 0.
const wchar_t* TypeBadge(AlertType type) {
  switch (type) {
    case kAlertStopAlert:
      return L"[X] Stop";
    case kAlertNoteAlert:
      return L"[i] Note";
    case kAlertCautionAlert:
      return L"[!] Caution";
    // With no badge, RunAlert leaves out the blank row under it too, and the message starts on the
    // first text row.
    default:
      return nullptr;
  }
}

struct AlertLayout {
  CellRect box;
  std::vector<std::pair<int, std::wstring>> lines;  // row, text
  // Entry i styles entry i of lines, so the two must be filled together.
  std::vector<attr_t> lineStyles;
  std::vector<ButtonSpot> buttons;
};

}  // namespace

DialogItemIndex TerminalBackend::RunAlert(const AlertModel& alert) {
  // An empty button list must stop here, since the focus steps below take remainders by the button
  // count.
  if (!Ready() || alert.buttons.empty()) return 0;
  int focused = 0;
  for (size_t i = 0; i < alert.buttons.size(); ++i)
    if (alert.buttons[i].item == alert.defaultItem) focused = static_cast<int>(i);

  auto layOut = [&]() {
    AlertLayout layout;
    // 80 columns give 60 and 50 give 48; the frame and one blank column on each side then take 4
    // of them from the text.
    int width = std::min(60, std::max(20, COLS - 2));
    int inner = width - 4;
    std::vector<std::pair<std::wstring, attr_t>> text;
    if (const wchar_t* badge = TypeBadge(alert.type)) {
      text.push_back({badge, A_BOLD});
      text.push_back({L"", A_NORMAL});
    }
    for (auto& line : WrapText(DecodeUtf8(alert.message), inner)) text.push_back({line, A_BOLD});
    if (alert.hasExplanation && !alert.explanation.empty()) {
      text.push_back({L"", A_NORMAL});
      for (auto& line : WrapText(DecodeUtf8(alert.explanation), inner))
        text.push_back({line, A_NORMAL});
    }
    // The 4 are two frame rows, a blank row and the button row, so three lines of text ask for 7
    // rows.
    int height = static_cast<int>(text.size()) + 4;
    layout.box = ModalBox(width, height);
    // The buttons keep the last inner row; the text is cut above them.
    int buttonRow = layout.box.Bottom() - 2;
    for (size_t i = 0; i < text.size(); ++i) {
      int row = layout.box.top + 1 + static_cast<int>(i);
      if (row >= buttonRow - 1) break;
      layout.lines.push_back({row, text[i].first});
      layout.lineStyles.push_back(text[i].second);
    }
    // Starting at -1 drops the gap after the last label: widths 10 and 6 give -1 + 11 + 7 = 17.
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
    Canvas inside(
        {layout.box.top + 1, layout.box.left + 2, layout.box.height - 2, layout.box.width - 4});
    for (size_t i = 0; i < layout.lines.size(); ++i)
      inside.Text(layout.lines[i].first, layout.box.left + 2, layout.lines[i].second,
                  Style{layout.lineStyles[i], 0});
    DrawButtons(inside, layout.buttons, focused);
  });

  DialogItemIndex answer = 0;
  int count = static_cast<int>(alert.buttons.size());
  while (answer == 0) {
    KeyInput key = ReadModalInput();
    if (key.kind == KeyInput::kGone) break;
    if (IsEnter(key) || IsSpace(key)) {
      answer = alert.buttons[focused].item;
    } else if (IsEscape(key)) {
      // An alert without a cancel item ignores Escape and stays open.
      if (alert.cancelItem != 0) answer = alert.cancelItem;
    } else if (IsTab(key) || IsFunction(key, KEY_RIGHT) || IsFunction(key, KEY_DOWN)) {
      focused = (focused + 1) % count;
    } else if (IsBackTab(key) || IsFunction(key, KEY_LEFT) || IsFunction(key, KEY_UP)) {
      // Adding the count first keeps the remainder from going negative: with three buttons, 0
      // steps back to 2.
      focused = (focused + count - 1) % count;
    } else if (key.kind == KeyInput::kMouse) {
      AlertLayout layout = layOut();
      for (size_t i = 0; i < layout.buttons.size(); ++i)
        if (layout.buttons[i].rect.Contains(key.row, key.col)) answer = alert.buttons[i].item;
    }
  }
  mOverlays.pop_back();
  Redraw();
  return answer;
}
