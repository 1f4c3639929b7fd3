/*
 * Renders a rich-text document to an LED bitmap, either as pages of the area's size or as one
 * horizontal or vertical strip. RenderRichTextArea picks between two routes. The text route lays
 * out the characters itself, records each line's place in a TTxtInfo, then packs lines into pages
 * or places the cropped drawing as a strip. The report route copies the document into a report
 * helper, which lays it out at a given width and page height and draws page by page. When a route
 * finds nothing to draw it leaves the target untouched, so RenderRichTextArea passes a null bitmap
 * and tests it afterwards.
 */
#include "ledscreen/render/richtextrender.h"

#include <QBuffer>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "ledscreen/base/areasupport.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/base/pixels.h"
#include "ledscreen/base/textout.h"
#include "ledscreen/render/dotrender.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/document/rvitem.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvreport.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino {

namespace {

// The mask drops the alpha byte, which is set even for black in an RGB32 picture; anything but
// pure black counts as lit.
bool IsLit(QRgb p) { return (p & 0xFFFFFFu) != 0; }

bool RowLit(const QImage& img, int y) {
  for (int x = 0; x < img.width(); ++x)
    if (IsLit(img.pixel(x, y))) return true;
  return false;
}

// A negative size is taken as 0, and a picture with a zero side is null in Qt, which CopyAt passes
// over.
QImage FilledImage(int w, int h, TColor color) {
  QImage img(std::max(w, 0), std::max(h, 0), QImage::Format_RGB32);
  img.fill(Opaque(color));
  return img;
}

// Copies ASource onto ADest at (x, y) one to one, clipped.
void CopyAt(QImage& ADest, const QImage& ASource, int x, int y) {
  if (ADest.isNull() || ASource.isNull()) return;
  QPainter p(&ADest);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(x, y, ASource);
}

// Cuts out a band of rows by drawing the source shifted up by top; rows asked for beyond the
// source's end keep the fill colour.
QImage Rows(const QImage& ASource, int top, int height, TColor fill) {
  QImage out = FilledImage(ASource.width(), height, fill);
  CopyAt(out, ASource, 0, -top);
  return out;
}

rv::TRVStyle& StyleOf(rv::TCustomDaruZade& AEdit) { return *AEdit.Style(); }

// The codes 0, 1 and 2 are the ones FExpand and AAlign use as well, so a right-to-left line can be
// mirrored as 2 minus the code. An alignment other than centre or right counts as left.
int ExpansionOf(rv::TRVAlignment a) {
  switch (a) {
    case rv::rvaCenter: return 1;
    case rv::rvaRight: return 2;
    default: return 0;
  }
}

// The canvas with one item's style, or the measure of one character of it.
struct TItemMeasure {
  // Canvas is built on Measure, and members are initialised in the order of declaration, so
  // Measure has to stay above it.
  QImage Measure = FilledImage(1, 1, clBlack);
  TLEDCanvas Canvas{Measure};
  int Spacing = 0;
  TColor Color = clBlack;

  void Apply(const rv::TFontInfo& style) {
    ApplyFontInfo(Canvas, style);
    Spacing = style.CharSpacing;
    Color = style.Color;
  }
  QSize Extent(const QString& text) const { return GetTextSizeW(Canvas, text); }
};

// A character drawn alone on black, cropped to its dots and turned by the angle.
QImage RotatedGlyph(const TItemMeasure& m, const QString& ch, int width, int height, int angle) {
  // Callers pass the extent of the character's whole item as the size, so the picture is usually
  // far too large and the crop takes the spare dots away before the turn. They also handle blanks
  // themselves, since a blank has no dots to crop to.
  QImage glyph = FilledImage(std::max(width, 1), std::max(height, 1), clBlack);
  TLEDCanvas c(glyph);
  c.SetFont(m.Canvas.Font());
  c.FontColor = m.Color;
  c.BrushColor = clBlack;
  TextOutW(c, 0, 0, ch);
  QPoint corner;
  CropBitmapByColor(glyph, clBlack, 0, corner);
  QPoint offset;
  RotateBitmapEx(glyph, angle, clBlack, offset);
  return glyph;
}

// Only the plain space counts as blank; other kinds of space are laid out and drawn as characters.
bool IsBlank(const QString& ch) { return ch == QStringLiteral(" "); }

// One character as measured while breaking lines. ItemNo lets the drawing pass apply the right
// style again, and Width is reused there, so both passes advance by the same amount.
struct TCharCell {
  QString Ch;
  int ItemNo;
  int Width;  // rotated width when rotated
  int Height = 0;   // unrotated extent
  int Spacing = 0;  // the item's character spacing, advanced after the character
};

// Where a line that has run out of room breaks with words kept whole: the index of the first cell that goes
// on to the next line with the character Next, which did not fit. All of them stay (the break comes before
// Next) where Next may begin a line, or where the word reaches back to the line's start: a word wider than
// the whole line still breaks between characters.
size_t WordBreakCell(const std::vector<TCharCell>& Cells, const QString& Next) {
  QString text;
  // Boundaries come back as offsets in UTF-16 units, while a cell may hold more than one unit;
  // starts maps an offset back to its cell.
  std::vector<qsizetype> starts;
  for (const TCharCell& cell : Cells) {
    starts.push_back(text.size());
    text += cell.Ch;
  }
  const qsizetype nextAt = text.size();
  text += Next;
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
  breaks.setPosition(nextAt);
  if (breaks.isAtBoundary()) return Cells.size();
  // For the cells of "ab cd" and Next "e" the text is "ab cde" and nextAt is 5, inside a word. The
  // previous boundary is 3, so cell 3 is returned and "cd" moves down with the "e".
  const qsizetype at = breaks.toPreviousBoundary();
  if (at <= 0) return Cells.size();
  const auto cell = std::find(starts.begin(), starts.end(), at);
  return cell == starts.end() ? Cells.size() : size_t(cell - starts.begin());
}

// A line as collected by the measuring pass of DrawRichTextLines. Only one of Cells and Segments
// is filled, according to the reading direction, and Expand holds an ExpansionOf code.
struct TLineBuild {
  QString Text;
  int Top = 0, Height = 0, Width = 0, Expand = 0;
  std::vector<TCharCell> Cells;                      // left to right
  std::vector<std::pair<QString, int>> Segments;  // right to left: (text, item)
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Helpers

bool IsTextOnly(rv::TCustomDaruZade& AEdit) {
  // A negative style number marks an item that is no text. A document without items passes as text
  // only.
  for (int i = 0; i < AEdit.RVData->ItemCount(); ++i)
    if (AEdit.RVData->GetItem(i)->StyleNo < 0) return false;
  return true;
}

TColor FirstItemBackColor(rv::TCustomDaruZade& AEdit) {
  if (AEdit.RVData->ItemCount() == 0 || !AEdit.Style()) return clBlack;
  // A first item that is no text still names a text style by its number.
  const int styleNo = AEdit.RVData->GetItem(0)->StyleNo;
  const TColor color = StyleOf(AEdit).TextStyles().GetItem(styleNo)->BackColor;
  // A text without a background of its own stands on the dark LEDs, not on white.
  return color == clNone ? clBlack : color;
}

// AEnd is one past the last lit row: with rows 3 to 12 lit the result is 3 and 13, a height of 10.
// A dark picture gives 0 and 0 and returns false.
bool FindLitRows(const QImage& ABitmap, int& AFirst, int& AEnd) {
  AFirst = AEnd = 0;
  int first = 0;
  while (first < ABitmap.height() && !RowLit(ABitmap, first)) ++first;
  if (first >= ABitmap.height()) return false;
  // The upward search needs no other stop than first, because that row is known to be lit; the
  // height found is at least 1.
  int end = ABitmap.height();
  while (end > first && !RowLit(ABitmap, end - 1)) --end;
  AFirst = first;
  AEnd = end;
  return true;
}

// The document is copied by saving it as RVF into memory and loading it into the helper's viewer,
// so the report's layout never touches the editor's own.
void LoadIntoReport(rv::TRVReportHelper& AHelper, rv::TCustomDaruZade& AEdit) {
  rv::TReportDaruZade& viewer = AHelper.DaruZade();
  viewer.SetStyle(AEdit.Style());
  viewer.Clear();
  viewer.SetStyle(AEdit.Style());
  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  AEdit.SaveRVFToStream(stream, false);
  // A QBuffer has one position for reading and writing. After saving it stands at the end, and
  // loading from there would find no data.
  stream.seek(0);
  viewer.LoadRVFFromStream(stream);
}

// Gives the width in dots of what the first report page really shows, not the sum of the cell
// widths. The caller takes 0 as no usable table and falls back to the rule for text.
int MeasureFirstTableWidth(rv::TCustomDaruZade& AEdit) {
  rv::TRVTableItemInfo* table = nullptr;
  for (int i = 0; i < AEdit.RVData->ItemCount() && !table; ++i) {
    auto* t = dynamic_cast<rv::TRVTableItemInfo*>(AEdit.RVData->GetItem(i));
    if (t && t->RowCount() > 0 && t->ColCount() > 0) table = t;
  }
  if (!table) return 0;
  // Room for twice the first row across and twice the first cell down; what it draws is cropped.
  int W = 0;
  // Two columns of 40 and 60 dots give a page 200 wide, and a first cell 16 high makes it 32 high.
  // A position without a cell adds nothing.
  for (int c = 0; c < table->ColCount(); ++c)
    if (const rv::TRVTableCellData* cell = table->Cells(0, c)) W += 2 * cell->Width();
  const rv::TRVTableCellData* first = table->Cells(0, 0);
  const int H = first ? 2 * first->Height() : 0;
  if (W < 1 || H < 1) return 0;
  rv::TRVReportHelper helper;
  LoadIntoReport(helper, AEdit);
  helper.DaruZade().Color = clBlack;
  QImage page(W, H, QImage::Format_RGB888);
  page.fill(Qt::black);
  {
    rv::TCanvas canvas(&page);
    canvas.OneColourText = true;
    helper.Init(&canvas, W);
    // The body is empty because the call itself lays out the next page; it has to run to the end
    // before PagesCount is read.
    while (helper.FormatNextPage(H)) {
    }
    if (helper.PagesCount() < 1) return 0;
    helper.DrawPage(1, canvas, true, H);
  }
  QImage drawn = page.convertToFormat(QImage::Format_RGB32);
  CropToContent(drawn, clBlack);
  return drawn.width();
}

// Changes the tables of the editor's document in place and tells whether there was one. The flag
// is set before the first change, so it holds even when a setting throws; the tables after that
// one are then left as they were.
bool NormalizeTables(rv::TCustomDaruZade& AEdit) {
  bool found = false;
  // A colour below zero is a system colour: an LED shows red instead.
  auto visible = [](TColor& color) {
    if (int32_t(color) < 0) color = 255;
  };
  try {
    for (int i = 0; i < AEdit.RVData->ItemCount(); ++i) {
      auto* t = dynamic_cast<rv::TRVTableItemInfo*>(AEdit.RVData->GetItem(i));
      if (!t) continue;
      found = true;
      t->FBorderStyle = rv::rvtbColor;
      t->FCellBorderStyle = rv::rvtbColor;
      t->FVisibleBorders = rv::TRVBooleanRect(true);
      for (TColor* color : {&t->FVRuleColor, &t->FHRuleColor, &t->FCellBorderColor, &t->FCellBorderLightColor,
                            &t->FBorderColor, &t->FBorderLightColor})
        visible(*color);
      // A rule or border of width 0 would not be drawn at all, so each is at least one unit wide.
      for (rv::TRVStyleLength* width : {&t->FVRuleWidth, &t->FHRuleWidth, &t->FCellBorderWidth, &t->FBorderWidth})
        *width = std::max(*width, rv::TRVStyleLength(1));
      t->FCellHPadding = t->FCellVPadding = 1;
      for (int r = 0; r < t->RowCount(); ++r)
        for (int c = 0; c < t->ColCount(); ++c)
          if (rv::TRVTableCellData* cell = t->Cells(r, c)) {
            // Zero is black, which on LEDs means the cell's background stays dark.
            cell->FColor = 0;
            visible(cell->FBorderColor);
            visible(cell->FBorderLightColor);
          }
      t->Changed();
    }
  } catch (...) {
    // A table that refuses a setting still renders with what it has.
  }
  return found;
}

// Chooses which line tops begin a page so that lines are not cut where they fit. The start of the
// current page is c, and d is the last line edge known to fit on it. Lines at 0, 20 and 40 of a
// 60-high text on 32-high pages give 0, 20, 40, since two lines need 40 rows.
void BreakLinesIntoPages(std::vector<int>& ATops, int ATotal, int APageHeight) {
  if (ATops.size() < 2) return;
  if (ATotal <= APageHeight) {
    ATops = {0};
    return;
  }
  // The end of the text is added as a last edge, so the loop can measure the last line like the
  // others.
  ATops.push_back(ATotal);
  std::vector<int> result{0};
  int c = 0, d = 0;
  for (size_t i = 1; i < ATops.size(); ++i) {
    const int e = ATops[i];
    const bool last = i + 1 == ATops.size();
    if (e - c < APageHeight) {
      d = e;
      continue;
    }
    // With c equal to d the page holds a single line that is too tall, which has to be taken whole
    // or the loop would not get past it. An exact fit also ends the page at e: tops 0, 16, 32 with
    // a total of 48 and pages of 32 give 0 and 32.
    if (c == d || e - c == APageHeight) d = e;
    if (!last) {
      result.push_back(d);
      c = d;
      // The line that did not fit is itself as tall as a page or taller, so the next page starts
      // right after it. Tops 0, 10, 50 on pages of 32 give a break at 10 and another at 50.
      if (e - d >= APageHeight) {
        result.push_back(e);
        c = e;
      }
      d = e;
    } else if (ATotal > d && c < d) {
      // At the last edge a break is needed only if the final line did not fit behind the lines
      // before it.
      result.push_back(d);
    }
  }
  ATops = std::move(result);
}

// Trims each page to its lit rows, joins neighbours whose common span is lower than a page, and
// centres each joined block. On return ATops holds the new page tops, multiples of APageHeight,
// and the bitmap is exactly that many pages high.
void PackPages(std::vector<int>& ATops, QImage& ABitmap, int APageHeight, TColor ABackColor) {
  if (ATops.empty() || APageHeight < 1) return;
  ATops.push_back(ABitmap.height());
  struct TRecord {
    int Start, Height;
  };
  std::vector<TRecord> records;
  for (size_t i = 0; i + 1 < ATops.size(); ++i) {
    const QImage page = Rows(ABitmap, ATops[i], ATops[i + 1] - ATops[i], ABackColor);
    int f = 0, g = 0;
    FindLitRows(page, f, g);
    records.push_back({ATops[i] + f, g - f});
  }
  // Each output page begins with a different record, so one page per record is the most that can
  // be needed; the surplus is cut off at the end.
  QImage out = FilledImage(ABitmap.width(), int(records.size()) * APageHeight, ABackColor);
  int y = 0;
  ATops.clear();
  auto copyCentred = [&](int a, int s) {
    QImage rows = Rows(ABitmap, a, s, ABackColor);
    CopyAt(out, rows, 0, y + (APageHeight - s) / 2);
    ATops.push_back(y);
    y += APageHeight;
  };
  // Used for a block that fills the page or exceeds it: it starts at the page's top, and only
  // APageHeight rows are taken.
  auto copyStraight = [&](int a) {
    CopyAt(out, Rows(ABitmap, a, APageHeight, ABackColor), 0, y);
    ATops.push_back(y);
    y += APageHeight;
  };
  bool open = false;
  int a = 0, s = 0;
  for (const TRecord& r : records) {
    if (!open) {
      a = r.Start;
      s = r.Height;
      open = true;
      if (s >= APageHeight) {
        copyStraight(a);
        open = false;
      }
      continue;
    }
    const int before = s;
    // The span runs from the block's first lit row to this record's last, dark rows between
    // included. With 32-high pages, records at 2 and 18, each 12 high, span 28 and share a page,
    // placed 2 rows down. A third at 36 would make 46, so it opens a new page. A dark record
    // leaves the span as it is.
    if (r.Height > 0) s = r.Start + r.Height - a;
    if (s < APageHeight) continue;
    copyCentred(a, before);
    a = r.Start;
    s = r.Height;
    if (s >= APageHeight) {
      copyStraight(a);
      open = false;
    }
  }
  // The last block has not been written inside the loop, which writes a block only when its
  // successor does not fit.
  if (open) copyCentred(a, s);
  ABitmap = out.copy(0, 0, out.width(), int(ATops.size()) * APageHeight);
}

void ApplyFontInfo(TLEDCanvas& ACanvas, const rv::TFontInfo& AStyle) {
  TFont font;
  font.Name = AStyle.FontName;
  font.Size = AStyle.Size;
  font.Color = AStyle.Color;
  font.Charset = AStyle.Charset;
  font.Style = AStyle.Style;
  ACanvas.SetFont(font);
  // The character spacing is added to the QFont afterwards, because the TFont filled above is not
  // given it; setting the TFont second would replace the font and lose it.
  QFont q = ACanvas.Font();
  q.setLetterSpacing(QFont::AbsoluteSpacing, AStyle.CharSpacing);
  ACanvas.SetFont(q);
}

// Counts UTF-16 units, which is enough here because the callers only ask whether the result is
// zero.
int CountNonSpace(const QString& AText) {
  int n = 0;
  for (QChar c : AText)
    if (c != u' ') ++n;
  return n;
}

// AN is the area's size across the strip. With AN 32 a strip 20 high is set at 0, 6 or 12 for
// AAlign 0, 1 or 2. A strip 40 high gets -4 when centred and loses 4 rows on either side. ADest
// must not be the same object as ASource, as it is overwritten before the source is copied.
void PlaceStrip(QImage& ADest, const QImage& ASource, int AN, TColor ABackColor, int AAlign, bool AHorizontal) {
  const int across = AHorizontal ? ASource.height() : ASource.width();
  const int offset = AAlign == 1 ? (AN - across) / 2 : AAlign == 2 ? AN - across : 0;
  ADest = AHorizontal ? FilledImage(ASource.width(), AN, ABackColor) : FilledImage(AN, ASource.height(), ABackColor);
  if (AHorizontal) CopyAt(ADest, ASource, 0, offset);
  else CopyAt(ADest, ASource, offset, 0);
}

// The gap is added first, so each repetition carries its own. A strip 50 long with a gap of 10 and
// AN 128 becomes blocks of 60; three are needed, and the result is 180 long. A strip that reaches
// AN with its gap is not repeated.
void AppendGapAndTile(QImage& ABitmap, int AN, int AGap, bool AHorizontal) {
  if (ABitmap.isNull() || ABitmap.width() == 0 || ABitmap.height() == 0) return;
  auto grow = [&](int length) {
    QImage out = AHorizontal ? FilledImage(length, ABitmap.height(), clBlack)
                             : FilledImage(ABitmap.width(), length, clBlack);
    CopyAt(out, ABitmap, 0, 0);
    ABitmap = out;
  };
  const int length0 = AHorizontal ? ABitmap.width() : ABitmap.height();
  if (AGap > 0) grow(length0 + AGap);
  const int w = AHorizontal ? ABitmap.width() : ABitmap.height();
  if (w >= AN) return;
  const int k = (AN + w - 1) / w;
  // The block is kept apart because grow replaces ABitmap with the longer picture.
  const QImage block = ABitmap.copy();
  grow(k * w);
  for (int i = 1; i < k; ++i) {
    if (AHorizontal) CopyAt(ABitmap, block, i * w, 0);
    else CopyAt(ABitmap, block, 0, i * w);
  }
}

// Completes a table's right border: the colour of the top dot in the last column is run down the
// whole column. If that dot is dark, the picture stays as it is.
void ExtendRightColumn(QImage& ABitmap) {
  if (ABitmap.isNull() || ABitmap.width() == 0 || ABitmap.height() == 0) return;
  const int x = ABitmap.width() - 1;
  const QRgb top = ABitmap.pixel(x, 0);
  if (!IsLit(top)) return;
  for (int y = 0; y < ABitmap.height(); ++y) ABitmap.setPixel(x, y, top);
}

// Counts the dark rows between the first two lit bands. With rows 2 to 9 lit and the next lit row
// at 13 the gap is 3. Without a second band the result is 0, so the dark rows under the last line
// are not taken for a gap.
int MeasureLineGap(const QImage& ABitmap) {
  int y = 0;
  const int h = ABitmap.height();
  while (y < h && !RowLit(ABitmap, y)) ++y;
  while (y < h && RowLit(ABitmap, y)) ++y;
  int gap = 0;
  while (y < h && !RowLit(ABitmap, y)) {
    ++gap;
    ++y;
  }
  return y < h ? gap : 0;
}

void CropToContent(QImage& ABitmap, TColor AColor) {
  if (ABitmap.isNull()) return;
  EnsureRGB32(ABitmap);
  QPoint corner;
  CropBitmapByColor(ABitmap, AColor, 0, corner);
}

void CropRowsToContent(QImage& ABitmap, TColor AColor) {
  if (ABitmap.isNull()) return;
  EnsureRGB32(ABitmap);
  QPoint corner;
  CropBitmapByColor(ABitmap, AColor, 2, corner);
}

// ---------------------------------------------------------------------------------------------------
// The text route

void DrawRichTextLines(QImage& ABitmap, TTxtInfo& ATxtInfo, rv::TCustomDaruZade& AEdit, int AMaxWidth,
                       bool ASingleLine, int AAngle, bool AWordWrap) {
  ATxtInfo.clear();
  if (!AEdit.Style()) return;
  rv::TRVStyle& style = StyleOf(AEdit);
  rv::TCustomRVData& data = *AEdit.RVData;
  // A width below 1 means the width of the editor's viewport.
  if (AMaxWidth < 1) AMaxWidth = AEdit.viewport()->width();
  // Brings any angle into 0 to 359, so -90 becomes 270 and a full turn of 360 counts as unrotated.
  const int angle = ((AAngle % 360) + 360) % 360;
  const bool rotated = angle != 0;
  const bool rtl = AEdit.BiDiMode() == rv::rvbdRightToLeft;
  const TColor back = FirstItemBackColor(AEdit);

  std::vector<int> textItems;
  for (int i = 0; i < data.ItemCount(); ++i)
    if (data.GetItem(i)->StyleNo >= 0) textItems.push_back(i);
  TItemMeasure m;
  auto applyItem = [&](int itemNo) { m.Apply(*style.TextStyles().GetItem(data.GetItem(itemNo)->StyleNo)); };

  // The strip takes two passes over the items: one to find the length and height of the drawing,
  // one to draw into it. Both skip items that are no text.
  if (ASingleLine) {
    QString whole;
    int total = 0, H = 0;
    for (int itemNo : textItems) {
      const QString text = data.GetItemTextW(itemNo);
      whole += text;
      applyItem(itemNo);
      const QSize ext = m.Extent(text);
      const int E = ext.width() + m.Spacing * int(text.size());
      H = std::max(H, ext.height());
      if (!rotated) {
        total += E;
        continue;
      }
      for (const QString& ch : CodePoints(text)) {
        if (IsBlank(ch)) total += m.Extent(ch).width();
        else {
          const QImage g = RotatedGlyph(m, ch, E, ext.height(), angle);
          total += g.width();
          // A turned character can be higher than its upright line, so the strip's height follows
          // the glyphs too.
          H = std::max(H, g.height());
        }
        total += m.Spacing;
      }
    }
    if (total == 0 || H == 0 || CountNonSpace(whole) == 0) return;

    QImage drawing = FilledImage(total, H, back);
    TLEDCanvas canvas(drawing);
    canvas.BrushColor = back;
    auto line = std::make_unique<TTxtInfo>();
    line->FInfo.FPos = QPoint(0, 0);
    int x = 0, lastSpacing = 0;
    for (int itemNo : textItems) {
      applyItem(itemNo);
      ApplyFontInfo(canvas, *style.TextStyles().GetItem(data.GetItem(itemNo)->StyleNo));
      const QString text = data.GetItemTextW(itemNo);
      const QSize ext = m.Extent(text);
      const int E = ext.width() + m.Spacing * int(text.size());
      lastSpacing = m.Spacing;
      for (const QString& ch : CodePoints(text)) {
        const QSize ce = m.Extent(ch);
        if (IsBlank(ch)) {
          x += ce.width() + (rotated ? 0 : m.Spacing);
          continue;
        }
        if (!rotated) {
          TMyFontInfo& r = line->AddBox(ch);
          r.FPos = QPoint(x, H - ce.height());
          // Characters of different sizes stand on a common bottom edge; turned ones are centred
          // in the strip's height instead.
          r.FSize = ce;
          TextOutW(canvas, x, H - ce.height(), ch);
          x += ce.width() + m.Spacing;
        } else {
          const QImage g = RotatedGlyph(m, ch, E, ext.height(), angle);
          TMyFontInfo& r = line->AddBox(ch);
          r.FPos = QPoint(x, (H - g.height()) / 2);
          r.FSize = g.size();
          // The glyph's black surround is left out, so the background colour shows through around
          // it.
          DrawBitmapTransparentAt(drawing, x, r.FPos.y(), 0, 0, g, clBlack);
          x += g.width() + m.Spacing;
        }
      }
    }
    TMyFontInfo& L = line->FInfo;
    // The spacing after the last character is not part of the line. Three characters of 8 with a
    // spacing of 2 advance x to 30, and the line is 28 wide.
    L.FSize = QSize(x - lastSpacing, H);
    L.FPos = QPoint(0, 0);
    L.FExpand = 0;
    const int rootWidth = std::max(L.FSize.width(), AMaxWidth);
    if (L.FSize.width() < AMaxWidth && !textItems.empty()) {
      // The paragraph of the first text item decides for the whole strip. In a width of 64 a line
      // of 28 starts at 36 when right aligned and at 18 when centred; a line longer than AMaxWidth
      // keeps its start at 0.
      const int paraNo = data.GetItem(textItems.front())->ParaNo;
      if (paraNo >= 0 && paraNo < style.ParaStyles().Count()) {
        const rv::TRVAlignment a = style.ParaStyles().Items(paraNo)->Alignment;
        if (a == rv::rvaRight) {
          L.FPos.setX(AMaxWidth - L.FSize.width());
          L.FExpand = 2;
        } else if (a == rv::rvaCenter) {
          L.FPos.setX((AMaxWidth - L.FSize.width()) / 2);
          L.FExpand = 1;
        }
      }
    }
    QImage widened = FilledImage(rootWidth, H, back);
    CopyAt(widened, drawing, std::max(L.FPos.x(), 0), 0);
    ATxtInfo.FInfo.FPos = QPoint(0, 0);
    ATxtInfo.FInfo.FSize = QSize(rootWidth, H);
    ATxtInfo.FItems.push_back({whole, std::move(line)});
    ABitmap = widened;
    return;
  }

  // Multi-line: measure and break.
  std::vector<TLineBuild> lines;
  TLineBuild cur;
  double factor = 1.0;
  // From left to right x is the room used so far; from right to left it is the room still left,
  // and consumed turns either into a width.
  int x = rtl ? AMaxWidth : 0;
  int curSpacing = 0;
  QString whole;
  auto consumed = [&] { return rtl ? AMaxWidth - x : x; };
  // Stores the current line but does not reset it, so a startLine has to follow before more text
  // is added. The character spacing after the last character is taken off the width.
  auto closeLine = [&] {
    int width = consumed();
    if (width > curSpacing) width -= curSpacing;
    if (AWordWrap && !rtl) {
      // The blanks a line breaks after take no room in it: a centred line is centred on its words.
      int advance = 0;
      width = 0;
      for (const TCharCell& cell : cur.Cells) {
        // The advance counts blanks too, but the width follows it only at other characters. Blanks
        // between words stay in and trailing ones drop out: "ab " in cells of 8 without spacing is
        // 16 wide, not 24.
        advance += cell.Width + cell.Spacing;
        if (!IsBlank(cell.Ch)) width = advance - cell.Spacing;
      }
    }
    cur.Width = width;
    lines.push_back(cur);
  };
  auto startLine = [&](int top, int height) {
    const int expand = cur.Expand;
    cur = TLineBuild();
    cur.Top = top;
    cur.Height = height;
    cur.Expand = expand;
    x = rtl ? AMaxWidth : 0;
  };
  // Line numbers of the editor's own formatting show where one item ends and the next begins;
  // breaks within an item are worked out here for AMaxWidth.
  auto* formatted = static_cast<rv::TCustomRVFormattedData*>(AEdit.RVData.get());
  int prevEndLine = 0;
  for (size_t k = 0; k < textItems.size(); ++k) {
    const int itemNo = textItems[k];
    const QString text = data.GetItemTextW(itemNo);
    whole += text;
    if (k > 0) {
      const int lineNo = formatted->GetLineNo(itemNo, 1);
      if (lineNo > prevEndLine) {
        closeLine();
        const TLineBuild& prev = lines.back();
        startLine(prev.Top + prev.Height * (lineNo - prevEndLine), 0);
      }
    }
    const int paraNo = data.GetItem(itemNo)->ParaNo;
    if (paraNo >= 0 && paraNo < style.ParaStyles().Count()) {
      const rv::TParaInfo* para = style.ParaStyles().Items(paraNo);
      cur.Expand = ExpansionOf(para->Alignment);
      factor = para->LineSpacing / 100.0;
    }
    applyItem(itemNo);
    curSpacing = m.Spacing;
    const QSize ext = m.Extent(text);
    const int E = ext.width() + m.Spacing * int(text.size());
    // The tallest item decides the line's height. Line spacing is a percentage, so an item 16 high
    // at 150 percent needs 24.
    cur.Height = std::max(cur.Height, RoundHalfEven(ext.height() * factor));
    if (!rtl) {
      for (const QString& ch : CodePoints(text)) {
        const QSize ce = m.Extent(ch);
        int w = ce.width();
        if (rotated && !IsBlank(ch)) w = RotatedGlyph(m, ch, E, ext.height(), angle).width();
        // With words kept whole a blank that does not fit hangs past the line's end.
        if (x != 0 && x + w > AMaxWidth && !(AWordWrap && IsBlank(ch))) {
          // With a width of 40 and cells of 8, "ab cd" fills the line and "e" does not fit. Three
          // cells stay, which leaves "ab " with a width of 16; "cd" starts the next line at x 16
          // and "e" follows it. Without word wrap all cells stay.
          const size_t keep = AWordWrap ? WordBreakCell(cur.Cells, ch) : cur.Cells.size();
          const std::vector<TCharCell> carried(cur.Cells.begin() + qsizetype(keep), cur.Cells.end());
          cur.Cells.resize(keep);
          cur.Text.clear();
          for (const TCharCell& cell : cur.Cells) cur.Text += cell.Ch;
          for (const TCharCell& cell : carried) x -= cell.Width + cell.Spacing;
          closeLine();
          const TLineBuild& prev = lines.back();
          int height = RoundHalfEven(ce.height() * factor);
          // The item's height was applied before its characters were split up, so a line begun
          // here must get its height from the characters it receives, which may come from several
          // items.
          for (const TCharCell& cell : carried) height = std::max(height, RoundHalfEven(cell.Height * factor));
          startLine(prev.Top + prev.Height, height);
          for (const TCharCell& cell : carried) {
            cur.Text += cell.Ch;
            cur.Cells.push_back(cell);
            x += cell.Width + cell.Spacing;
          }
          // The word carried and this character are wider than a line: they break between characters.
          if (x != 0 && x + w > AMaxWidth) {
            closeLine();
            const TLineBuild& full = lines.back();
            startLine(full.Top + full.Height, RoundHalfEven(ce.height() * factor));
          }
        }
        cur.Text += ch;
        cur.Cells.push_back({ch, itemNo, w, ce.height(), m.Spacing});
        x += w + m.Spacing;
      }
    } else {
      QString rest = text;
      // Each round either shortens rest or moves on to a fresh line, where at least one character
      // is taken, so the loop ends however narrow the area is.
      while (!rest.isEmpty() && m.Extent(rest).width() > x) {
        int cut = -1;
        // Looks backwards for the last blank before which the text still fits. That blank is
        // dropped at the break and appears on neither line.
        for (int pos = int(rest.size()) - 1; pos >= 0; --pos)
          if (rest[pos] == u' ' && m.Extent(rest.left(pos)).width() <= x) {
            cut = pos;
            break;
          }
        QString part;
        if (cut >= 0) {
          part = rest.left(cut);
          rest = rest.mid(cut + 1);
        } else if (x < AMaxWidth) {
          part.clear();  // the word goes whole onto a fresh line
        } else {
          // A word wider than the whole line breaks between characters.
          int n = 1;
          while (n < rest.size() && m.Extent(rest.left(n + 1)).width() <= x) ++n;
          part = rest.left(n);
          rest = rest.mid(n);
        }
        if (!part.isEmpty()) {
          cur.Text += part;
          cur.Segments.push_back({part, itemNo});
          x -= m.Extent(part).width() + m.Spacing;
        }
        const int height = RoundHalfEven(m.Extent(cur.Text).height() * factor);
        closeLine();
        const TLineBuild& prev = lines.back();
        startLine(prev.Top + prev.Height, height);
      }
      if (!rest.isEmpty()) {
        cur.Text += rest;
        cur.Segments.push_back({rest, itemNo});
        x -= m.Extent(rest).width() + m.Spacing;
      }
    }
    prevEndLine = formatted->GetLineNo(itemNo, std::max<int>(1, int(text.size())));
  }
  // This also runs when there are no text items; the line added then has no height, and the test
  // below returns before drawing.
  closeLine();

  int rootHeight = 0;
  // Tops can jump over lines without text, so the lowest bottom may exceed the sum of the heights:
  // lines of 16 at 0 and 32 reach 48, while the heights add up to 32. The drawing takes the larger
  // value.
  for (const TLineBuild& l : lines) rootHeight = std::max(rootHeight, l.Top + l.Height);
  // The lines follow each other; the sum of their heights is the drawing's height.
  int sum = 0;
  for (const TLineBuild& l : lines) sum += l.Height;
  rootHeight = std::max(rootHeight, sum);
  if (AMaxWidth < 1 || rootHeight == 0 || CountNonSpace(whole) == 0) return;

  ATxtInfo.FInfo.FPos = QPoint(0, 0);
  ATxtInfo.FInfo.FSize = QSize(AMaxWidth, sum);
  QImage drawing = FilledImage(AMaxWidth, std::max(rootHeight, sum), back);
  TLEDCanvas canvas(drawing);
  canvas.BrushColor = back;
  for (const TLineBuild& l : lines) {
    auto info = std::make_unique<TTxtInfo>();
    // In a right-to-left document left and right change places, 0 becoming 2 and 2 becoming 0,
    // while centre stays 1.
    const int e = rtl ? 2 - l.Expand : l.Expand;
    info->FInfo.FPos = QPoint(e == 1 ? (AMaxWidth - l.Width) / 2 : e == 2 ? AMaxWidth - l.Width : 0, l.Top);
    info->FInfo.FSize = QSize(l.Width, l.Height);
    info->FInfo.FExpand = e;
    const int lineX = info->FInfo.FPos.x();
    // A line of blanks gets no boxes, but its entry is still added at the end of the loop, so its
    // top stays available as a place to break pages.
    if (!rtl && CountNonSpace(l.Text) > 0) {
      int cx = 0;
      for (const TCharCell& cell : l.Cells) {
        // One line can mix items, so the style is applied again for every character before
        // anything is measured or drawn.
        applyItem(cell.ItemNo);
        if (IsBlank(cell.Ch)) {
          cx += cell.Width + m.Spacing;
          continue;
        }
        const rv::TFontInfo& fi = *style.TextStyles().GetItem(data.GetItem(cell.ItemNo)->StyleNo);
        TMyFontInfo& r = info->AddBox(cell.Ch);
        if (!rotated) {
          const QSize ce = m.Extent(cell.Ch);
          // The character is centred in the line's height: 16 high in a line of 24 leaves 4 rows
          // above it. Box positions are relative to the line, so the line's own position is added
          // for drawing.
          r.FPos = QPoint(cx, (l.Height - ce.height()) / 2);
          r.FSize = ce;
          ApplyFontInfo(canvas, fi);
          TextOutW(canvas, lineX + r.FPos.x(), l.Top + r.FPos.y(), cell.Ch);
        } else {
          const QString text = data.GetItemTextW(cell.ItemNo);
          const QSize ext = m.Extent(text);
          // The glyph is made from the same item extent and angle as in the measuring pass, so its
          // width agrees with the cell's.
          const QImage g = RotatedGlyph(m, cell.Ch, ext.width() + m.Spacing * int(text.size()), ext.height(), angle);
          r.FPos = QPoint(cx, (l.Height - g.height()) / 2);
          r.FSize = g.size();
          DrawBitmapTransparentAt(drawing, lineX + r.FPos.x(), l.Top + r.FPos.y(), 0, 0, g, clBlack);
        }
        cx += cell.Width + m.Spacing;
      }
    } else if (rtl) {
      int rx = AMaxWidth;
      // The first segment stands rightmost and the others follow to its left. Segments are drawn
      // whole, so these lines carry no character boxes.
      for (const auto& [segment, itemNo] : l.Segments) {
        applyItem(itemNo);
        ApplyFontInfo(canvas, *style.TextStyles().GetItem(data.GetItem(itemNo)->StyleNo));
        const int w = m.Extent(segment).width();
        TextOutW(canvas, rx - w - lineX, l.Top, segment);
        rx -= w + m.Spacing;
      }
    }
    ATxtInfo.FItems.push_back({l.Text, std::move(info)});
  }
  ABitmap = drawing;
}

// Draws the text items as one strip from the right edge leftwards. Items 30 and 20 wide without
// spacing make a strip of 50, with the first at 20 and the second at 0. Each text is drawn in one
// call, so the order within it is left to the text output.
void DrawRichTextLineRTL(QImage& ABitmap, rv::TCustomDaruZade& AEdit, int AHeight, int AAlign) {
  if (!AEdit.Style()) return;
  rv::TRVStyle& style = StyleOf(AEdit);
  rv::TCustomRVData& data = *AEdit.RVData;
  TItemMeasure m;
  int total = 0, H = 0;
  QString whole;
  for (int i = 0; i < data.ItemCount(); ++i) {
    if (data.GetItem(i)->StyleNo < 0) continue;
    m.Apply(*style.TextStyles().GetItem(data.GetItem(i)->StyleNo));
    const QString text = data.GetItemTextW(i);
    whole += text;
    const QSize ext = m.Extent(text);
    total += ext.width() + m.Spacing;
    H = std::max(H, ext.height());
  }
  if (total == 0 || H == 0 || CountNonSpace(whole) == 0) return;
  QImage work = FilledImage(total, H, clBlack);
  TLEDCanvas canvas(work);
  canvas.BrushColor = clBlack;
  int x = total;
  for (int i = 0; i < data.ItemCount(); ++i) {
    if (data.GetItem(i)->StyleNo < 0) continue;
    const rv::TFontInfo& fi = *style.TextStyles().GetItem(data.GetItem(i)->StyleNo);
    m.Apply(fi);
    ApplyFontInfo(canvas, fi);
    const QString text = data.GetItemTextW(i);
    const QSize ext = m.Extent(text);
    x -= ext.width() + m.Spacing;
    // Items of different height share the bottom edge of the strip.
    TextOutW(canvas, x, H - ext.height(), text);
  }
  CropToContent(work, clBlack);
  PlaceStrip(ABitmap, work, AHeight, clBlack, AAlign, true);
}

// ---------------------------------------------------------------------------------------------------
// The report route

namespace {

// A 24-bit page bitmap with its canvas; kept alive while the helper may still refer to the canvas.
struct TWorkPage {
  TWorkPage(int w, int h) : Image(std::max(w, 1), std::max(h, 1), QImage::Format_RGB888) {
    Image.fill(Qt::black);
    Canvas = std::make_unique<rv::TCanvas>(&Image);
    Canvas->OneColourText = true;
  }
  void Fill() { Canvas->FillRect(QRect(0, 0, Image.width(), Image.height()), clBlack); }
  QImage Copy() const { return Image.convertToFormat(QImage::Format_RGB32); }
  // The canvas points at Image, so Image is declared first and destroyed last, and a page must
  // stay at its address; the report route therefore holds its pages by unique_ptr.
  QImage Image;
  std::unique_ptr<rv::TCanvas> Canvas;
};

// The first and last columns of a 24-bit picture that hold anything but black; left above right when
// it is all black.
std::pair<int, int> LitColumns(const QImage& AImage) {
  if (AImage.format() != QImage::Format_RGB888) {
    const QRect lit = LitBounds(AsRGB32(AImage), clBlack);
    return lit.isEmpty() ? std::pair(0, -1) : std::pair(lit.left(), lit.right());
  }
  // Down all rows a cache line of columns at a time, from either side until something is lit: the
  // page is as wide as the whole strip and mostly black.
  constexpr qsizetype kBlock = 64;
  // Only the bytes of real pixels are searched; the padding at the end of a row does not count.
  const qsizetype bytes = qsizetype(AImage.width()) * 3;
  const uchar* bits = AImage.constBits();
  const qsizetype stride = AImage.bytesPerLine();
  // Combines all rows of one block by OR, then returns the offset of the first or last byte that
  // is not zero, or -1 for a dark block. At 100 dots a row has 300 bytes, which makes five blocks,
  // the last of 44 bytes.
  auto litByte = [&](qsizetype block, bool last) -> qsizetype {
    const qsizetype from = block * kBlock, n = std::min(kBlock, bytes - from);
    std::array<uchar, kBlock> any{};
    for (int y = 0; y < AImage.height(); ++y) {
      const uchar* s = bits + y * stride + from;
      for (qsizetype i = 0; i < n; ++i) any[size_t(i)] |= s[i];
    }
    for (qsizetype i = 0; i < n; ++i) {
      const qsizetype k = last ? n - 1 - i : i;
      if (any[size_t(k)] != 0) return from + k;
    }
    return -1;
  };
  const qsizetype blocks = (bytes + kBlock - 1) / kBlock;
  qsizetype first = -1, last = -1, b = 0;
  for (; b < blocks && first < 0; ++b) first = litByte(b, false);
  if (first < 0) return {0, -1};
  // After the first search b is one past the block that had a lit byte, so the search from the
  // right need not go below b - 1 and is sure to find something.
  for (qsizetype e = blocks - 1; e >= b - 1 && last < 0; --e) last = litByte(e, true);
  // Three bytes make a dot, so byte 10 belongs to column 3 whichever of its colours is lit.
  return {int(first / 3), int(last / 3)};
}

// Lays out the whole document for one width and page height. PagesCount and DrawPage go by the
// latest layout, so this has to run again whenever either size changes.
void Paginate(rv::TRVReportHelper& helper, TWorkPage& page, int width, int height) {
  helper.Init(page.Canvas.get(), width);
  while (helper.FormatNextPage(height)) {
  }
}

}  // namespace

void RenderRichTextByReport(QImage& ABitmap, rv::TCustomDaruZade& AEdit, int AWidth, int AHeight, int AMode,
                            int APercent, int AAlign) {
  if (AWidth < 1 || AHeight < 1) return;
  rv::TRVReportHelper helper;
  const bool nonText = !IsTextOnly(AEdit);
  rv::TReportDaruZade& viewer = helper.DaruZade();
  LoadIntoReport(helper, AEdit);
  viewer.Color = nonText ? clBlack : FirstItemBackColor(AEdit);
  viewer.SetBiDiMode(AEdit.BiDiMode());

  // A larger page is added to the list, not put in place of the old one, because replacing it
  // would destroy a canvas the helper has been given.
  std::vector<std::unique_ptr<TWorkPage>> keep;
  keep.push_back(std::make_unique<TWorkPage>(AWidth, AHeight));
  TWorkPage* work = keep.back().get();
  // A strip of a document with pictures but no table would be 0 wide: it takes the text's width rule.
  const int T = AMode == rmHorizontalStrip && nonText ? MeasureFirstTableWidth(AEdit) : 0;
  const bool tableStrip = T > 0;
  // For pages this layout is the one that is drawn. For the strips it serves to count pages, from
  // which the size of the second layout is worked out.
  if (AMode != rmHorizontalStrip) {
    Paginate(helper, *work, AWidth, AHeight);
  } else if (tableStrip) {
    Paginate(helper, *work, T, AHeight);
  } else {
    Paginate(helper, *work, AWidth, 1);
  }
  const int pages = helper.PagesCount();
  if (pages <= 0) return;

  if (AMode == rmPages) {
    QImage out = FilledImage(AWidth, pages * AHeight, clBlack);
    for (int p = 1; p <= pages; ++p) {
      // The same work page serves for all pages, so what the last one drew has to be blacked out
      // first.
      work->Fill();
      helper.DrawPage(p, *work->Canvas, true, AHeight);
      CopyAt(out, work->Copy(), 0, (p - 1) * AHeight);
    }
    ABitmap = out;
    return;
  }
  if (AMode == rmHorizontalStrip && tableStrip) {
    keep.push_back(std::make_unique<TWorkPage>(T + 8, AHeight));
    work = keep.back().get();
    Paginate(helper, *work, T + 16, AHeight);
    // The second layout is wider than the one counted above and may break differently, so the
    // pages are counted again.
    const int count = helper.PagesCount();
    QImage out = FilledImage(count * T, AHeight, clBlack);
    QImage drawn;
    for (int i = 0; i < count; ++i) {
      // Every page is drawn whole on a fresh page: drawn on the page before it as cropped, it would lose
      // what lies outside that page's lit box.
      work->Fill();
      helper.DrawPage(i + 1, *work->Canvas, true, AHeight);
      drawn = work->Copy();
      CropToContent(drawn, clBlack);
      if (i == count - 1) ExtendRightColumn(drawn);
      // Only the first page is centred in the area's height; the following ones start at the top.
      const int offset = i == 0 ? std::max(0, (AHeight - drawn.height()) / 2) : 0;
      QPainter p(&out);
      // The target rectangle stretches or shrinks the cropped page to exactly T dots across, so
      // page i fills the slot from i * T without a seam; its height is not scaled.
      p.drawImage(QRect(i * T, offset, T, drawn.height()), drawn);
    }
    AppendGapAndTile(out, AWidth, RoundHalfEven(AWidth * APercent / 100.0), true);
    ABitmap = out;
    return;
  }
  if (AMode == rmHorizontalStrip) {
    // There is room for all pages of the first layout side by side: five pages at a width of 64
    // give 320 dots, so a paragraph that wrapped at the area's width can run on.
    keep.push_back(std::make_unique<TWorkPage>(pages * AWidth, AHeight));
    work = keep.back().get();
    // Pages one dot high make every paragraph a page of its own at every area height: they follow each
    // other along the strip (page 1 alone would drop all but the first paragraph, and pages as high as the
    // area would stack the paragraphs that fit in it, which a one-line strip never does).
    Paginate(helper, *work, pages * AWidth, 1);
    // The page is as wide as the whole strip, so only its lit columns are converted, and only they are
    // blacked out again for the next page. The strip is then made once, placed and with its gap, from the
    // pages' lit columns and rows.
    std::vector<QImage> lit;
    int length = 0, top = AHeight, bottom = -1;
    work->Fill();
    for (int p = 1; p <= helper.PagesCount(); ++p) {
      helper.DrawPage(p, *work->Canvas, true, AHeight);
      const auto [left, right] = LitColumns(work->Image);
      // A page without lit dots adds nothing to the strip, not even a space.
      if (left > right) continue;
      const QRect columns(left, 0, right - left + 1, work->Image.height());
      // The columns are copied out before the work page is blacked out for the next page.
      lit.push_back(work->Image.copy(columns).convertToFormat(QImage::Format_RGB32));
      const QRect rows = LitBounds(lit.back(), clBlack);
      // Top and bottom span the lit rows of all pages together, so one shared shift moves them and
      // their heights relative to each other are kept.
      top = std::min(top, rows.top());
      bottom = std::max(bottom, rows.bottom());
      length += columns.width();
      for (int y = 0; y < work->Image.height(); ++y)
        std::memset(work->Image.scanLine(y) + qsizetype(left) * 3, 0, size_t(columns.width()) * 3);
    }
    if (lit.empty()) return;
    const int across = bottom - top + 1;
    const int offset = AAlign == 1 ? (AHeight - across) / 2 : AAlign == 2 ? AHeight - across : 0;
    const int gap = RoundHalfEven(AWidth * APercent / 100.0);
    ABitmap = FilledImage(length + std::max(gap, 0), AHeight, clBlack);
    for (int x = 0; const QImage& page : lit) {
      // The common top row lands on offset. With lit rows 4 to 19 in an area 32 high, the band is
      // 16 high, centring gives 8, and the pages are drawn 4 rows lower.
      CopyAt(ABitmap, page, x, offset - top);
      x += page.width();
    }
    // The gap is already part of the bitmap, so 0 is passed and only the repetition is left to do.
    AppendGapAndTile(ABitmap, AWidth, 0, true);
    return;
  }
  keep.push_back(std::make_unique<TWorkPage>(AWidth, pages * AHeight));
  work = keep.back().get();
  // One page as high as all the counted pages together takes the text in a single piece, so
  // drawing page 1 is enough for the vertical strip.
  Paginate(helper, *work, AWidth, pages * AHeight);
  helper.DrawPage(1, *work->Canvas, true, pages * AHeight);
  QImage drawn = work->Copy();
  CropToContent(drawn, clBlack);
  PlaceStrip(ABitmap, drawn, AWidth, clBlack, AAlign, false);
  AppendGapAndTile(ABitmap, AHeight, RoundHalfEven(AHeight * APercent / 100.0), false);
}

void RenderRichTextArea(QImage& ABitmap, rv::TCustomDaruZade& AEdit, int AWidth, int AHeight, int AMode,
                        bool AForceReport, int APercent, int AAngle, int AAlign, bool ATile) {
  // The text route needs a document of text items only, no forced report and left-to-right
  // reading. The angle and ATile have an effect on that route alone.
  const bool textRoute = IsTextOnly(AEdit) && !AForceReport && AEdit.BiDiMode() != rv::rvbdRightToLeft;
  if (!textRoute) {
    if (AMode == rmPages) {
      RenderRichTextByReport(ABitmap, AEdit, AWidth, AHeight, rmPages, APercent, AAlign);
      return;
    }
    QImage work;
    RenderRichTextByReport(work, AEdit, AWidth, AHeight, AMode, APercent, AAlign);
    if (work.isNull()) return;
    // The crop also removes the black gap the report route left at the strip's end, so the gap
    // appended below is not counted twice.
    CropToContent(work, clBlack);
    if (AMode == rmHorizontalStrip) {
      PlaceStrip(ABitmap, work, AHeight, clBlack, AAlign, true);
      AppendGapAndTile(ABitmap, AWidth, RoundHalfEven(AWidth * APercent / 100.0), true);
    } else {
      PlaceStrip(ABitmap, work, AWidth, clBlack, AAlign, false);
      AppendGapAndTile(ABitmap, AHeight, RoundHalfEven(AHeight * APercent / 100.0), false);
    }
    return;
  }
  QImage work;
  TTxtInfo layout;
  DrawRichTextLines(work, layout, AEdit, AWidth, AMode == rmHorizontalStrip, AAngle);
  if (work.isNull()) return;
  const TColor back = FirstItemBackColor(AEdit);
  if (AMode == rmPages) {
    std::vector<int> tops;
    // The tops are collected line by line in drawing order; they are the only places where
    // BreakLinesIntoPages may start a page.
    for (const TTxtEntry& e : layout.FItems)
      if (const TTxtInfo* line = e.List()) tops.push_back(line->FInfo.FPos.y());
    BreakLinesIntoPages(tops, work.height(), AHeight);
    PackPages(tops, work, AHeight, back);
    ABitmap = work;
    return;
  }
  // The crop looks for black, so a lit background colour counts as content and is not trimmed.
  CropToContent(work, clBlack);
  if (AMode == rmHorizontalStrip) {
    PlaceStrip(ABitmap, work, AHeight, back, AAlign, true);
    // Without ATile the strip keeps its own length and gets neither gap nor repetition.
    if (ATile) AppendGapAndTile(ABitmap, AWidth, RoundHalfEven(AWidth * APercent / 100.0), true);
  } else {
    PlaceStrip(ABitmap, work, AWidth, back, AAlign, false);
    if (ATile) AppendGapAndTile(ABitmap, AHeight, RoundHalfEven(AHeight * APercent / 100.0), false);
  }
}

}  // namespace tavrino
