// One column of a window's content laid out compactly: its views in bands
// of rows, the blank rows between them, and what shrinks where rows are few.
#include "backends/terminal/ColumnLayout.h"

#include <algorithm>
#include <map>

#include "backends/terminal/ControlViews.h"
#include "toolbox/WindowModel.h"

namespace {

// A picture given fewer rows than this is left out.
constexpr int kFewestPictureRows = 3;
// A scrolling text shrinks to no fewer rows than this: it scrolls the rest.
constexpr int kFewestScrollingRows = 2;

// The lines a static text takes, as it is drawn.
int TextLines(ControlRef view, int width) {
  return std::max(1, static_cast<int>(WrapText(StaticTextShown(view), width).size()));
}

// Views whose rows overlap at the fixed scale, laid out together.
struct Band {
  int top = 0, bottom = 0;  // its rows at the fixed scale
  int used = 0;             // the row below the last one drawn at the fixed scale
  std::vector<const LayoutItem*> items;
  bool pictures = true;   // only pictures: it may shrink or go
  bool scrolls = false;   // holds a scrolling text: it may shrink to `least`
  int buttonWidths = -1;  // of its buttons' labels, with a blank between each
  int buttonCount = 0;    //
  int least = 0;          // the fewest rows it takes
  int need = 0;           // the most rows it could use
  int rows = 0;           // rows given
  int at = 0;             // its first row
};

// Buttons in left-to-right order broken into rows that fit `width`, each as
// full as it can be: the indexes of each row's buttons.
std::vector<std::vector<size_t>> ButtonRows(const std::vector<ButtonSpot>& spots, int width) {
  std::vector<std::vector<size_t>> rows;
  int used = 0;
  for (size_t i = 0; i < spots.size(); ++i) {
    int label = TextWidth(spots[i].label);
    if (rows.empty() || used + 1 + label > width) {
      rows.emplace_back();
      used = -1;
    }
    rows.back().push_back(i);
    used += 1 + label;
  }
  return rows;
}

// Buttons that do not fit across in as few rows as they need, each row at
// the right of `area` as a dialog's buttons stand.
void WrapButtons(std::vector<ButtonSpot>& spots, int top, Span area, std::vector<ButtonSpot>& out) {
  std::sort(spots.begin(), spots.end(),
            [](const ButtonSpot& a, const ButtonSpot& b) { return a.rect.left < b.rect.left; });
  int row = top;
  for (const std::vector<size_t>& indexes : ButtonRows(spots, area.width)) {
    std::vector<ButtonSpot> line;
    int width = -1;
    for (size_t i : indexes) width += TextWidth(spots[i].label) + 1;
    int left = area.Right() - width;
    for (size_t i : indexes) {
      ButtonSpot spot = spots[i];
      spot.rect = {row, left, 1, TextWidth(spot.label)};
      left += spot.rect.width + 1;
      line.push_back(spot);
    }
    PlaceButtonRow(line, {row++, area.left, 1, area.width});
    out.insert(out.end(), line.begin(), line.end());
  }
}

}  // namespace

CellRect NaturalPicture(const OpaqueControlRef& view, const CellRect& cells) {
  if (view.image == nullptr) return {};
  if (view.scaleToFit) return cells;
  int width = static_cast<int>(CGImageGetWidth(view.image));
  int height = static_cast<int>(CGImageGetHeight(view.image));
  if (width <= 0 || height <= 0) return {};
  return {cells.top, cells.left, std::max(1, PixelsToRows(height)),
          std::max(1, PixelsToColumns(width))};
}

ButtonSpot Button(OpaqueControlRef* view, const CellRect& frame) {
  ButtonSpot spot;
  spot.control = view;
  spot.label = ButtonLabel(view->text, view->isDefault);
  int width = TextWidth(spot.label);
  spot.rect = {frame.top + std::max(0, frame.height - 1) / 2,
               frame.left + frame.width / 2 - width / 2, 1, width};
  return spot;
}

void PlaceButtons(std::vector<ButtonSpot>& spots, Span area, std::vector<ButtonSpot>& out) {
  std::map<int, std::vector<ButtonSpot>> rows;
  for (const ButtonSpot& spot : spots) rows[spot.rect.top].push_back(spot);
  for (auto& [row, buttons] : rows) {
    PlaceButtonRow(buttons, {row, area.left, 1, area.width});
    out.insert(out.end(), buttons.begin(), buttons.end());
  }
}

ColumnRows LayOutColumn(std::vector<const LayoutItem*> order, Span from, int naturalRows, Span to,
                        int rows, int margin, ContentLayout& layout) {
  // Across, a view keeps its place, scaled to the width.
  auto across = [&](const CellRect& natural) {
    auto scale = [&](int column) {
      int scaled = ((column - from.left) * to.width * 2 + from.width) / (from.width * 2);
      return to.left + std::clamp(scaled, 0, to.width);
    };
    int left = scale(natural.left);
    return CellRect{0, left, 0, std::max(1, scale(natural.Right()) - left)};
  };
  // Buttons keep a column clear of the edge at their right.
  Span buttonArea{to.left, std::max(1, to.width - 1)};

  // Top to bottom, into bands.
  std::stable_sort(order.begin(), order.end(), [](const LayoutItem* a, const LayoutItem* b) {
    return a->natural.top < b->natural.top;
  });
  std::vector<Band> bands;
  for (const LayoutItem* item : order) {
    if (bands.empty() || item->natural.top >= bands.back().bottom) {
      bands.emplace_back();
      bands.back().top = item->natural.top;
    }
    Band& band = bands.back();
    band.bottom = std::max(band.bottom, item->natural.Bottom());
    band.items.push_back(item);
  }

  for (Band& band : bands) {
    band.used = band.top;
    for (const LayoutItem* item : band.items) {
      const OpaqueControlRef& view = *item->view;
      CellRect cells = across(item->natural);
      // A view that starts below the band's top, beside a taller one, keeps
      // the rows between.
      int below = item->natural.top - band.top;
      int used = item->natural.height, need = below + item->natural.height, least = need;
      switch (view.kind) {
        case ViewKind::kStaticText:
          used = std::min(used, TextLines(item->view, item->natural.width));
          need = least = below + TextLines(item->view, cells.width);
          band.pictures = false;
          break;
        case ViewKind::kPushButton:
          used = std::max(0, item->natural.height - 1) / 2 + 1;
          need = least = below + 1;
          band.buttonWidths += TextWidth(ButtonLabel(view.text, view.isDefault)) + 1;
          ++band.buttonCount;
          band.pictures = false;
          break;
        case ViewKind::kScrollingText:
          least = below + std::min(item->natural.height, kFewestScrollingRows);
          band.scrolls = true;
          band.pictures = false;
          break;
        case ViewKind::kImageView: {
          CellRect picture = NaturalPicture(view, item->natural);
          used = std::min(item->natural.height, picture.height);
          need = least = below + used;
          // As many rows as the width leaves it, keeping its shape.
          if (picture.width > cells.width && picture.width > 0)
            need = least = below + std::min(used, picture.height * cells.width / picture.width);
          break;
        }
        default:  // any other view keeps its rows
          band.pictures = false;
          break;
      }
      band.used = std::max(band.used, item->natural.top + used);
      band.need = std::max(band.need, need);
      band.least = std::max(band.least, least);
    }
    if (band.buttonCount > 1 && band.buttonWidths > buttonArea.width) {
      std::vector<ButtonSpot> labels;
      for (const LayoutItem* item : band.items)
        if (item->view->kind == ViewKind::kPushButton)
          labels.push_back(Button(item->view, across(item->natural)));
      int wrapped = static_cast<int>(ButtonRows(labels, buttonArea.width).size());
      band.need = std::max(band.need, wrapped);
      band.least = std::max(band.least, wrapped);
    }
    if (!band.pictures) band.rows = band.least;
  }

  // The blank rows before each band and after the last, at most one each.
  size_t count = bands.size();
  std::vector<int> gaps(count + 1, 0);
  for (size_t i = 0; i <= count; ++i) {
    int above = i == 0 ? 0 : bands[i - 1].used;
    int below = i == count ? naturalRows : bands[i].top;
    gaps[i] = std::clamp(below - above, 0, 1);
  }
  if (margin >= 0) gaps[0] = margin;
  auto total = [&] {
    int sum = 0;
    for (const Band& band : bands) sum += band.rows;
    for (int gap : gaps) sum += gap;
    return sum;
  };
  // Pictures take the rows left, in their order; one given too few goes,
  // and a blank row beside it with it.
  for (size_t i = 0; i < count; ++i) {
    Band& band = bands[i];
    if (!band.pictures) continue;
    band.rows = std::min(band.need, std::max(0, rows - total()));
    if (band.rows < kFewestPictureRows) {
      band.rows = 0;
      gaps[i + 1 < count ? i + 1 : i] = 0;
    }
  }
  // Then the blank rows go, so that a scrolling text shows what it can: the
  // margins first, then from the top down; what still does not fit comes off
  // the scrolling texts, down to their fewest rows.
  for (Band& band : bands) {
    if (band.scrolls) band.rows = band.need;
  }
  for (size_t i : {size_t{0}, count}) {
    if (total() > rows && (i > 0 || margin < 0)) gaps[i] = 0;
  }
  for (size_t i = 1; i < count && total() > rows; ++i) gaps[i] = 0;
  for (Band& band : bands) {
    if (band.scrolls) band.rows -= std::clamp(total() - rows, 0, band.rows - band.least);
  }

  int row = gaps[0];
  for (size_t i = 0; i < count; ++i) {
    bands[i].at = row;
    row += bands[i].rows + gaps[i + 1];
  }

  for (const Band& band : bands) {
    std::vector<ButtonSpot> buttons;
    for (const LayoutItem* item : band.items) {
      OpaqueControlRef* view = item->view;
      CellRect cells = across(item->natural);
      cells.top = band.at + item->natural.top - band.top;
      switch (view->kind) {
        case ViewKind::kPushButton:
          buttons.push_back(Button(view, {cells.top, cells.left, 1, cells.width}));
          break;
        case ViewKind::kStaticText:
          cells.height = TextLines(view, cells.width);
          layout.views.push_back({view, cells, {}});
          break;
        case ViewKind::kScrollingText:
          cells.height = std::max(1, band.at + band.rows - cells.top);
          layout.views.push_back({view, cells, {}});
          break;
        case ViewKind::kImageView: {
          CellRect natural = NaturalPicture(*view, item->natural);
          if (!band.pictures) {
            cells.height = item->natural.height;
            natural.top = cells.top;
            natural.left = cells.left;
            layout.views.push_back({view, cells, natural});
            break;
          }
          if (band.rows == 0 || natural.height <= 0) break;
          cells.height = band.rows;
          // The picture scaled to the rows given, keeping its shape; centred
          // across when it filled its view, else at its left as before.
          int pictureRows = band.rows;
          int pictureColumns = std::max(1, pictureRows * natural.width / natural.height);
          if (pictureColumns > cells.width) {
            pictureColumns = cells.width;
            pictureRows = std::max(1, pictureColumns * natural.height / natural.width);
          }
          int left = natural.width >= item->natural.width
                         ? cells.left + (cells.width - pictureColumns) / 2
                         : cells.left;
          layout.views.push_back({view, cells, {band.at, left, pictureRows, pictureColumns}});
          break;
        }
        default:
          cells.height = item->natural.height;
          layout.views.push_back({view, cells, {}});
          break;
      }
    }
    if (band.buttonCount > 1 && band.buttonWidths > buttonArea.width) {
      WrapButtons(buttons, band.at, buttonArea, layout.buttons);
    } else {
      PlaceButtons(buttons, buttonArea, layout.buttons);
    }
  }
  return {row, gaps[0]};
}
