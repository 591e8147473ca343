// Laying out one window's content: at the fixed scale, or compactly.
#include "backends/terminal/ContentLayout.h"

#include <algorithm>
#include <map>

#include "toolbox/WindowModel.h"

namespace {

// A picture given fewer rows than this is left out.
constexpr int kFewestPictureRows = 3;

CellRect FrameCells(const Rect& frame) {
  int top = PixelsToRows(frame.top), left = PixelsToColumns(frame.left);
  int bottom = PixelsToRows(frame.bottom), right = PixelsToColumns(frame.right);
  return {top, left, std::max(0, bottom - top), std::max(0, right - left)};
}

// An image view's picture at the fixed scale, from the view's top left: the
// image's own size, or the view's when it scales to fit.
CellRect NaturalPicture(const OpaqueControlRef& view, const CellRect& cells) {
  if (view.image == nullptr) return {};
  if (view.scaleToFit) return cells;
  int width = static_cast<int>(CGImageGetWidth(view.image));
  int height = static_cast<int>(CGImageGetHeight(view.image));
  if (width <= 0 || height <= 0) return {};
  return {cells.top, cells.left, std::max(1, PixelsToRows(height)),
          std::max(1, PixelsToColumns(width))};
}

struct Item {
  OpaqueControlRef* view;
  CellRect natural;  // the view's cells at the fixed scale
};

// The views that are drawn (not the root or the panes that hold others, nor
// what is hidden), in tree order.
std::vector<Item> Items(WindowRef window) {
  std::vector<OpaqueControlRef*> views;
  CollectShownViews(window->root.get(), views);
  std::vector<Item> items;
  for (OpaqueControlRef* view : views) {
    if (view->kind != ViewKind::kRoot && view->kind != ViewKind::kUserPane)
      items.push_back({view, FrameCells(view->frame)});
  }
  return items;
}

// A button's label centred on its frame, on the frame's middle row.
ButtonSpot Button(OpaqueControlRef* view, const CellRect& frame) {
  ButtonSpot spot;
  spot.control = view;
  spot.label = ButtonLabel(view->text, view->isDefault);
  int width = TextWidth(spot.label);
  spot.rect = {frame.top + std::max(0, frame.height - 1) / 2,
               frame.left + frame.width / 2 - width / 2, 1, width};
  return spot;
}

// The buttons placed row by row across `width`, in focus order.
void PlaceButtons(std::vector<ButtonSpot>& spots, int width, std::vector<ButtonSpot>& out) {
  std::map<int, std::vector<ButtonSpot>> rows;
  for (const ButtonSpot& spot : spots) rows[spot.rect.top].push_back(spot);
  for (auto& [row, buttons] : rows) {
    PlaceButtonRow(buttons, {row, 0, 1, width});
    out.insert(out.end(), buttons.begin(), buttons.end());
  }
}

int TextLines(const OpaqueControlRef& view, int width) {
  return std::max(1, static_cast<int>(WrapText(DecodeUtf8(view.text), width).size()));
}

// Views whose rows overlap at the fixed scale, laid out together.
struct Band {
  int top = 0, bottom = 0;  // its rows at the fixed scale
  int used = 0;             // the row below the last one drawn at the fixed scale
  std::vector<const Item*> items;
  bool pictures = true;  // only pictures: it may shrink or go
  bool stacked = false;  // a row of buttons too wide for one row
  int need = 0;          // rows it takes; for pictures, the most it could use
  int rows = 0;          // rows given
  int at = 0;            // its first row
};

}  // namespace

ContentLayout LayOutNaturally(WindowRef window, int width, int rows) {
  ContentLayout layout;
  layout.width = width;
  layout.rows = rows;
  std::vector<ButtonSpot> buttons;
  for (const Item& item : Items(window)) {
    if (item.view->kind == ViewKind::kPushButton) {
      buttons.push_back(Button(item.view, item.natural));
      continue;
    }
    ViewSpot spot{item.view, item.natural, {}};
    if (item.view->kind == ViewKind::kImageView)
      spot.picture = NaturalPicture(*item.view, item.natural);
    layout.views.push_back(spot);
  }
  PlaceButtons(buttons, width, layout.buttons);
  return layout;
}

ContentLayout LayOutCompactly(WindowRef window, int naturalWidth, int naturalRows, int width,
                              int rows) {
  ContentLayout layout;
  layout.width = width;
  std::vector<Item> items = Items(window);
  // Across, a view keeps its place, scaled to the width.
  auto across = [&](const CellRect& natural) {
    auto scale = [&](int column) {
      return std::clamp((column * width * 2 + naturalWidth) / (naturalWidth * 2), 0, width);
    };
    int left = scale(natural.left);
    return CellRect{0, left, 0, std::max(1, scale(natural.Right()) - left)};
  };

  // Top to bottom, into bands.
  std::vector<const Item*> order;
  for (const Item& item : items) order.push_back(&item);
  std::stable_sort(order.begin(), order.end(),
                   [](const Item* a, const Item* b) { return a->natural.top < b->natural.top; });
  std::vector<Band> bands;
  for (const Item* item : order) {
    if (bands.empty() || item->natural.top >= bands.back().bottom) {
      bands.emplace_back();
      bands.back().top = item->natural.top;
    }
    Band& band = bands.back();
    band.bottom = std::max(band.bottom, item->natural.Bottom());
    band.items.push_back(item);
  }

  for (Band& band : bands) {
    int buttonWidths = -1, buttonCount = 0;
    band.used = band.top;
    for (const Item* item : band.items) {
      const OpaqueControlRef& view = *item->view;
      CellRect cells = across(item->natural);
      int used = item->natural.height, need = item->natural.height;
      switch (view.kind) {
        case ViewKind::kStaticText:
          used = std::min(used, TextLines(view, item->natural.width));
          need = TextLines(view, cells.width);
          band.pictures = false;
          break;
        case ViewKind::kPushButton:
          used = std::max(0, item->natural.height - 1) / 2 + 1;
          need = 1;
          buttonWidths += TextWidth(ButtonLabel(view.text, view.isDefault)) + 1;
          ++buttonCount;
          band.pictures = false;
          break;
        case ViewKind::kImageView: {
          CellRect picture = NaturalPicture(view, item->natural);
          used = need = std::min(item->natural.height, picture.height);
          // As many rows as the width leaves it, keeping its shape.
          if (picture.width > cells.width && picture.width > 0)
            need = std::min(need, picture.height * cells.width / picture.width);
          break;
        }
        default:  // any other view keeps its rows
          band.pictures = false;
          break;
      }
      band.used = std::max(band.used, item->natural.top + used);
      band.need = std::max(band.need, need);
    }
    if (buttonCount > 1 && buttonWidths > width) {
      band.stacked = true;
      band.need = std::max(band.need, buttonCount);
    }
    if (!band.pictures) band.rows = band.need;
  }

  // The blank rows before each band and after the last, at most one each.
  size_t count = bands.size();
  std::vector<int> gaps(count + 1, 0);
  for (size_t i = 0; i <= count; ++i) {
    int above = i == 0 ? 0 : bands[i - 1].used;
    int below = i == count ? naturalRows : bands[i].top;
    gaps[i] = std::clamp(below - above, 0, 1);
  }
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
  // Then the blank rows go: the margins first, then from the top down.
  for (size_t i : {size_t{0}, count}) {
    if (total() > rows) gaps[i] = 0;
  }
  for (size_t i = 1; i < count && total() > rows; ++i) gaps[i] = 0;

  int row = gaps[0];
  for (size_t i = 0; i < count; ++i) {
    bands[i].at = row;
    row += bands[i].rows + gaps[i + 1];
  }
  layout.rows = row;

  for (const Band& band : bands) {
    std::vector<ButtonSpot> buttons;
    int stackedRow = band.at;
    for (const Item* item : band.items) {
      OpaqueControlRef* view = item->view;
      CellRect cells = across(item->natural);
      cells.top = band.at;
      switch (view->kind) {
        case ViewKind::kPushButton: {
          ButtonSpot spot = Button(view, {band.at, cells.left, 1, cells.width});
          if (band.stacked) {
            // One under the other, at the right as a dialog's buttons stand.
            spot.rect = {stackedRow++, 0, 1, std::min(spot.rect.width, width)};
            spot.rect.left = width - spot.rect.width;
            spot.label = FitText(spot.label, spot.rect.width);
            layout.buttons.push_back(spot);
          } else {
            buttons.push_back(spot);
          }
          break;
        }
        case ViewKind::kStaticText:
          cells.height = TextLines(*view, cells.width);
          layout.views.push_back({view, cells, {}});
          break;
        case ViewKind::kImageView: {
          CellRect natural = NaturalPicture(*view, item->natural);
          if (!band.pictures) {
            cells.top += item->natural.top - band.top;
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
          cells.top += item->natural.top - band.top;
          cells.height = item->natural.height;
          layout.views.push_back({view, cells, {}});
          break;
      }
    }
    PlaceButtons(buttons, width, layout.buttons);
  }
  return layout;
}
