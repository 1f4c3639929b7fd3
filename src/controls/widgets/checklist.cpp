/*
 * Shows a list whose items carry a check state, an enabled flag and two image numbers, all kept in
 * the item's own data roles so that they move with it. Packet and SetPacket handle the four
 * together, the SetItem methods one at a time with a repaint. User input arms FChangingState on a
 * press and reaches ToggleState on the release, which asks OnChanging, stores the state and
 * reports OnChange. Drawing puts glyph and image into the indent beside the text. Saving and
 * loading turn each item into one line with fixed columns.
 */
#include "controls/widgets/checklist.h"

#include <QFile>
#include <QKeyEvent>
#include <QStringDecoder>
#include <QTextStream>
#include <algorithm>

#include "controls/base/glyphs.h"
#include "controls/base/imagelist.h"
#include "controls/base/texthelpers.h"
#include "platform/base/safefile.h"

namespace tavrino::rz {

namespace {

// These numbers must stay distinct, since all four values live side by side on the same item.
constexpr int StateRole = Qt::UserRole + 2;
constexpr int EnabledRole = Qt::UserRole + 3;
constexpr int ImageRole = Qt::UserRole + 4;
constexpr int DisabledImageRole = Qt::UserRole + 5;

// Pads to three characters because AddStrings cuts its fields at fixed columns: 7 becomes "007"
// and -1 becomes "---".
QString IndexField(int index) {
  return index == -1 ? QStringLiteral("---") : QStringLiteral("%1").arg(index, 3, 10, QLatin1Char('0'));
}

// An index field that is not a number, such as "---", is none.
int ParseIndex(const QString& field) {
  // Decimal is the default base of toInt, so the leading zeros of "007" do no harm and it reads as
  // 7.
  bool ok = false;
  const int v = field.trimmed().toInt(&ok);
  return ok ? v : -1;
}

// Only the three states are read; any other digit is unchecked, so no state indexes past the glyphs.
TCheckBoxState ParseState(QChar ch) {
  switch (ch.unicode()) {
    case '1': return cbChecked;
    case '2': return cbGrayed;
    default: return cbUnchecked;
  }
}

void ReplaceColor(QImage& image, TColor from, TColor to) {
  // The top byte of an RGB32 pixel carries no colour, so it is forced to FF on both sides before
  // comparing. The image must have 32-bit pixels, as the lines are walked as QRgb.
  const QRgb f = ToQRgb(from) | 0xFF000000u, t = ToQRgb(to) | 0xFF000000u;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] | 0xFF000000u) == f) line[x] = t;
  }
}

}  // namespace

TRzCheckList::TRzCheckList(QWidget* parent) : TRzCustomTabbedListBox(parent) {
  SetStyle(lbOwnerDrawFixed);
  AdjustItemHeight();
  SetShowGroups(true);
}

TRzCheckList::~TRzCheckList() {
  // Image lists freed with the list (its children) must not call back into it.
  for (const QMetaObject::Connection& link : {FImagesLink, FImagesGone, FCustomGlyphImagesLink, FCustomGlyphImagesGone})
    disconnect(link);
}

// An index without an item gives a default packet, and a role that was never stored leaves that
// field at its default.
TPacket TRzCheckList::Packet(int index) const {
  TPacket p;
  const QListWidgetItem* it = item(index);
  if (!it) return p;
  if (const QVariant v = it->data(StateRole); v.isValid()) p.State = static_cast<TCheckBoxState>(v.toInt());
  if (const QVariant v = it->data(EnabledRole); v.isValid()) p.Enabled = v.toBool();
  if (const QVariant v = it->data(ImageRole); v.isValid()) p.ImageIndex = v.toInt();
  if (const QVariant v = it->data(DisabledImageRole); v.isValid()) p.DisabledIndex = v.toInt();
  return p;
}

void TRzCheckList::SetPacket(int index, const TPacket& packet) {
  QListWidgetItem* it = item(index);
  if (!it) return;
  it->setData(StateRole, static_cast<int>(packet.State));
  it->setData(EnabledRole, packet.Enabled);
  it->setData(ImageRole, packet.ImageIndex);
  it->setData(DisabledImageRole, packet.DisabledIndex);
}

// Setting the state by program raises neither OnChanging nor OnChange; ToggleState does that for
// the user's changes.
void TRzCheckList::SetItemState(int index, TCheckBoxState value) {
  QListWidgetItem* it = item(index);
  if (!it || ItemState(index) == value) return;
  it->setData(StateRole, static_cast<int>(value));
  RepaintGlyphCell(index);
}

void TRzCheckList::SetItemEnabled(int index, bool value) {
  QListWidgetItem* it = item(index);
  if (!it || ItemEnabled(index) == value) return;
  it->setData(EnabledRole, value);
  // The flag affects glyph, image and text colour alike, so more than one cell has to be redrawn.
  viewport()->update();
}

void TRzCheckList::SetItemImageIndex(int index, int value) {
  QListWidgetItem* it = item(index);
  if (!it || ItemImageIndex(index) == value) return;
  it->setData(ImageRole, value);
  RepaintImageCell(index);
}

void TRzCheckList::SetItemDisabledIndex(int index, int value) {
  QListWidgetItem* it = item(index);
  if (!it || ItemDisabledIndex(index) == value) return;
  it->setData(DisabledImageRole, value);
  RepaintImageCell(index);
}

// Repaints the strip that InGlyphCell tests for clicks: the glyph plus 4 pixels, on the side where
// the row begins.
void TRzCheckList::RepaintGlyphCell(int index) {
  const TRect r = ItemRect(index);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const int w = FGlyphWidth + 4;
  viewport()->update(QRect(rtl ? r.Right - w : r.Left, r.Top, w, r.Bottom - r.Top));
}

void TRzCheckList::RepaintImageCell(int index) {
  if (!FImages) return;
  const TRect r = ItemRect(index);
  viewport()->update(QRect(r.Left + FGlyphWidth + 4, r.Top, GetOwnerDrawIndent() - FGlyphWidth - 4, r.Bottom - r.Top));
}

int TRzCheckList::AddEx(const QString& s, bool checked, bool enabled, int imageIndex, int disabledIndex) {
  // A sorted list may insert the text anywhere, so the following calls use the index returned here
  // and not the last row.
  const int index = Add(s);
  SetItemChecked(index, checked);
  SetItemEnabled(index, enabled);
  if (imageIndex != -1) SetItemImageIndex(index, imageIndex);
  if (disabledIndex != -1) SetItemDisabledIndex(index, disabledIndex);
  return index;
}

void TRzCheckList::CheckAll() {
  for (int i = 0; i < Count(); ++i) SetItemChecked(i, true);
}

void TRzCheckList::UncheckAll() {
  for (int i = 0; i < Count(); ++i) SetItemChecked(i, false);
}

int TRzCheckList::ItemsChecked() const {
  // CheckAll visits group rows as well, so they can carry a state and have to be left out of the
  // count.
  int n = 0;
  for (int i = 0; i < Count(); ++i)
    if (ItemChecked(i) && !IsGroupItem(i)) ++n;
  return n;
}

// A group reaches from the row after its header to the next header or the end. With headers at
// rows 0 and 3, the first group covers rows 1 and 2.
void TRzCheckList::ForGroup(int groupIndex, const std::function<void(int)>& apply) {
  for (int i = ItemIndexOfGroup(groupIndex) + 1; i < Count() && !IsGroupItem(i); ++i) apply(i);
}

void TRzCheckList::SetGroupState(int groupIndex, TCheckBoxState state) {
  ForGroup(groupIndex, [&](int i) { SetItemState(i, state); });
}
void TRzCheckList::CheckGroup(int groupIndex) {
  ForGroup(groupIndex, [&](int i) { SetItemChecked(i, true); });
}
void TRzCheckList::UncheckGroup(int groupIndex) {
  ForGroup(groupIndex, [&](int i) { SetItemChecked(i, false); });
}
void TRzCheckList::EnableGroup(int groupIndex) {
  ForGroup(groupIndex, [&](int i) { SetItemEnabled(i, true); });
}
void TRzCheckList::DisableGroup(int groupIndex) {
  ForGroup(groupIndex, [&](int i) { SetItemEnabled(i, false); });
}

// Text form

QString TRzCheckList::PacketLine(const QString& text, const TPacket& packet) {
  // An enabled, checked item with image 7 and no disabled image is written as "@1 1 007 --- Text".
  // The text goes in with the last arg call, which replaces its markers in one pass, so a "%1"
  // inside the text stays as it is.
  return QStringLiteral("@%1 %2 %3 %4 %5\r\n")
      .arg(packet.Enabled ? 1 : 0)
      .arg(static_cast<int>(packet.State))
      .arg(IndexField(packet.ImageIndex), IndexField(packet.DisabledIndex), text);
}

// Appends to the items already there. A line with neither prefix becomes an item with the default
// flags and its whole text.
void TRzCheckList::AddStrings(const QStringList& lines) {
  BeginUpdate();
  for (const QString& line : lines) {
    TPacket p;
    QString text = line;
    if (line.startsWith(QLatin1Char('@'))) {
      // Columns as PacketLine writes them: enabled at 1, state at 3, images at 5 and 9, text from
      // 13. On a line cut short, mid gives an empty string and the state is guarded by the size,
      // so the missing fields read as disabled, unchecked and no image.
      p.Enabled = line.mid(1, 1) == QLatin1String("1");
      p.State = ParseState(line.size() > 3 ? line[3] : QChar());
      p.ImageIndex = ParseIndex(line.mid(5, 3));
      p.DisabledIndex = ParseIndex(line.mid(9, 3));
      text = line.mid(13);
    } else if (line.startsWith(QLatin1Char('&'))) {
      // The shorter form has no image fields, so the text starts at 5: "&0 2 Name" is a disabled,
      // grayed item called Name.
      p.Enabled = line.mid(1, 1) == QLatin1String("1");
      p.State = ParseState(line.size() > 3 ? line[3] : QChar());
      text = line.mid(5);
    }
    // A sorted list puts the item where its text belongs: the flags go with it.
    SetPacket(Add(text), p);
  }
  EndUpdate();
  ItemsChanged(false);
}

// Writes UTF-8 without a byte-order mark, which LoadFromStream takes as its fallback encoding.
void TRzCheckList::SaveToStream(QIODevice& stream) const {
  for (int i = 0; i < Count(); ++i) stream.write(PacketLine(Item(i), Packet(i)).toUtf8());
}

void TRzCheckList::LoadFromStream(QIODevice& stream) {
  // A file written with an encoding begins with its byte-order mark, which names the encoding and is no text.
  const QByteArray bytes = stream.readAll();
  QStringDecoder decode(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
  QString all = decode(bytes);
  // The pairs must go first: replacing single returns first would turn each CR LF into two line
  // ends and add an empty item after every line.
  all.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  all.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = all.split(QLatin1Char('\n'));
  // The line end after the last item leaves one empty piece, which is no item. Only one is
  // dropped, so an empty item saved at the end survives; empty input leaves no lines and just
  // clears the list.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  BeginUpdate();
  Clear();
  EndUpdate();
  AddStrings(lines);
}

// A commit that fails is raised as EControlError with the writer's error text, so callers must
// expect an exception.
void TRzCheckList::SaveToFile(const QString& fileName) const {
  TSafeFileWriter file(fileName);
  SaveToStream(file);
  if (!file.Commit())
    throw EControlError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.ErrorText()));
}

void TRzCheckList::LoadFromFile(const QString& fileName) {
  QFile file(fileName);
  // Failing to open throws before the list is cleared, so the present items stay.
  if (!file.open(QIODevice::ReadOnly))
    throw EControlError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
  LoadFromStream(file);
}

// Glyphs and images

void TRzCheckList::SetPaintColor(TColor& field, TColor value) {
  if (field == value) return;
  field = value;
  viewport()->update();
}

void TRzCheckList::GlyphSizeChanged() {
  CustomGlyphSize(FUseCustomGlyphs, FCustomGlyphImages, FCustomGlyphs, FNumGlyphs, FGlyphWidth, FGlyphHeight);
  // The row height is derived from FGlyphHeight, so the glyph size must be settled first.
  AdjustItemHeight();
  viewport()->update();
}

void TRzCheckList::SetUseCustomGlyphs(bool value) {
  FUseCustomGlyphs = value;
  GlyphSizeChanged();
}

void TRzCheckList::SetCustomGlyphs(const QImage& value) {
  // CreateItemGlyph copies its cells out of this image and ReplaceColor reads them as 32-bit
  // pixels, hence the conversion. A null image switches custom glyphs off.
  FCustomGlyphs = value.convertToFormat(QImage::Format_RGB32);
  SetUseCustomGlyphs(!FCustomGlyphs.isNull());
}

void TRzCheckList::SetCustomGlyphImages(TCustomImageList* value) {
  // The old list's links are cut first; otherwise its later changes or its end would still act on
  // this one.
  disconnect(FCustomGlyphImagesLink);
  disconnect(FCustomGlyphImagesGone);
  FCustomGlyphImages = value;
  if (value) {
    // Reads the member when the signal arrives, so the same function serves a changed list and a
    // freed one.
    const auto follow = [this] { SetUseCustomGlyphs(FCustomGlyphImages && FCustomGlyphImages->Count() > 0); };
    FCustomGlyphImagesLink = connect(value, &TCustomImageList::Change, this, follow);
    // A freed list is a removed one: the glyphs and the row height go back to the standard ones.
    FCustomGlyphImagesGone = connect(value, &QObject::destroyed, this, follow);
  }
  SetUseCustomGlyphs(value && value->Count() > 0);
}

void TRzCheckList::SetImages(TCustomImageList* value) {
  disconnect(FImagesLink);
  disconnect(FImagesGone);
  FImages = value;
  if (value) {
    FImagesLink = connect(value, &TCustomImageList::Change, viewport(), [this] { viewport()->update(); });
    // Freed, the images leave the indent they took.
    FImagesGone = connect(value, &QObject::destroyed, this, [this] {
      AdjustItemHeight();
      viewport()->update();
    });
  }
  AdjustItemHeight();
  viewport()->update();
}

// Leaves gaps of 4 pixels around the pictures. With a 13 pixel glyph and 16 pixel images the
// indent is 41: gap, glyph, gap, image, gap. Without images it is 21. DoDrawItem places both
// pictures by the same gaps, so the two must change together.
int TRzCheckList::GetOwnerDrawIndent() const {
  return FImages ? FGlyphWidth + FImages->Width() + 12 : FGlyphWidth + 8;
}

void TRzCheckList::AdjustItemHeight() {
  // The taller of glyph and text decides: a 13 pixel glyph asks for 17, so a 15 pixel font line
  // gives 17 and a 20 pixel one gives 20.
  SetItemHeight(std::max(FGlyphHeight + 4, FontLineHeight(ItemFont())));
}

void TRzCheckList::FontChanged() {
  TRzCustomTabbedListBox::FontChanged();
  AdjustItemHeight();
}

// Takes the picture from the image list, then from the custom strip, and draws the standard box if
// neither is in use. A disabled list shows its items as disabled too.
void TRzCheckList::CreateItemGlyph(int index, QImage& bitmap) {
  const TPacket p = Packet(index);
  const bool enabled = p.Enabled && isEnabled();
  const int state = static_cast<int>(p.State);
  if (FUseCustomGlyphs && FCustomGlyphImages && FCustomGlyphImages->Count() > 0) {
    bitmap.fill(ToQRgb(FTransparentColor));
    // A list of fewer than 7 pictures has its disabled ones from 3 on, a longer one from 6 on. A
    // disabled grayed item (2) thus uses picture 5 of 6, or 8 of 9.
    const int cell = enabled ? state : (FCustomGlyphImages->Count() < 7 ? 3 : 6) + state;
    TCanvas canvas(&bitmap);
    FCustomGlyphImages->Draw(canvas, 0, 0, cell);
  } else if (FUseCustomGlyphs && !FCustomGlyphs.isNull()) {
    // The strip has its disabled cells from 3 on: a disabled checked item is cell 4, which starts
    // at x = 52 with 13 pixel glyphs.
    const int cell = enabled ? state : 3 + state;
    bitmap = FCustomGlyphs.copy(cell * FGlyphWidth, 0, FGlyphWidth, FGlyphHeight);
  } else {
    TCanvas canvas(&bitmap);
    TGlyphColors colors;
    colors.FrameColor = FItemFrameColor;
    colors.TickColor = FHighlightColor;
    colors.FillColor = FItemFillColor;
    colors.FocusColor = FItemFocusColor;
    colors.DisabledColor = DisabledColor();
    DrawCheckBoxGlyph(canvas, {0, 0, FGlyphWidth, FGlyphHeight}, p.State, enabled ? dsNormal : dsDisabled, hasFocus(),
                      htsInterior, colors);
  }
}

void TRzCheckList::DoDrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) {
  QImage glyph(FGlyphWidth, FGlyphHeight, QImage::Format_RGB32);
  glyph.fill(ToQRgb(Color()));
  const int imageSpace = FImages ? FImages->Width() + 4 : 0;
  CreateItemGlyph(index, glyph);
  canvas.FillRect(rect.ToQRect());
  // Must follow the drawing of the glyph: pixels in the transparent colour become the list's
  // background.
  ReplaceColor(glyph, FTransparentColor, Color());
  if (FUseCustomGlyphs) ReplaceColor(glyph, FWinMaskColor, clWindow);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const int top = rect.Top + (ItemHeight() - FGlyphHeight) / 2;
  // The given rectangle holds the text only; glyph and image lie outside it, to the left, or to
  // the right in a right-to-left layout.
  const int glyphX = rtl ? rect.Right + imageSpace + 4 : rect.Left - FGlyphWidth - imageSpace - 4;
  canvas.DrawImage(QRect(glyphX, top, FGlyphWidth, FGlyphHeight), glyph);

  const TPacket p = Packet(index);
  if (FImages) {
    const int x = rtl ? rect.Right + 4 : rect.Left - imageSpace;
    const int y = rect.Top + (ItemHeight() - FImages->Height()) / 2;
    // Without a disabled image the normal one serves both cases and is passed the list's enabled
    // flag; with one, the item's own flag picks between the two. -1 draws nothing.
    if (p.DisabledIndex == -1) {
      if (p.ImageIndex != -1) FImages->Draw(canvas, x, y, p.ImageIndex, isEnabled());
    } else if (p.Enabled) {
      if (p.ImageIndex != -1) FImages->Draw(canvas, x, y, p.ImageIndex);
    } else {
      FImages->Draw(canvas, x, y, p.DisabledIndex);
    }
  }

  canvas.Font = ItemFont();
  // Grey text would vanish on a background of that same grey, so it switches to the button face
  // colour there.
  if (!p.Enabled || !isEnabled()) canvas.Font.Color = Color() == clBtnShadow ? clBtnFace : clBtnShadow;
  // Saved ahead of the clip and the selection colours, so that they end with this item's text.
  const int saved = canvas.SaveDC();
  canvas.State.Clip = canvas.LogicalToDevice(rect.ToQRect());
  // Set after the disabled colour, so a selected item has highlight text even when disabled.
  if (state & odSelected) {
    canvas.Brush.Color = clHighlight;
    canvas.Font.Color = clHighlightText;
  }
  // A handler replaces only the drawing of the text; glyph and image are already in place.
  if (OnDrawItem)
    OnDrawItem(this, canvas, index, rect, state);
  else
    DefaultDrawItem(canvas, index, rect, state);
  canvas.RestoreDC(saved);
}

void TRzCheckList::DefaultDrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState) {
  if (index >= Count()) return;
  // Centres by a fixed sample, not by the item's own text, so rows of equal height share one
  // baseline. A 17 pixel row with 13 pixel text starts 2 down.
  const int offset = (ItemHeight() - canvas.TextHeight(QStringLiteral("Pp"))) / 2;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // A clear brush keeps the text from painting a background of its own; the solid style is put
  // back afterwards.
  canvas.Brush.Style = bsClear;
  DrawTabbedText(canvas, rtl ? rect.Right - 2 : rect.Left + 2, rect.Top + offset, Item(index));
  canvas.Brush.Style = bsSolid;
}

// The state cycle

bool TRzCheckList::InGlyphCell(int index, QPoint pos) const {
  if (index < 0) return false;
  const TRect r = ItemRect(index);
  const int w = FGlyphWidth + 4;
  return layoutDirection() == Qt::RightToLeft ? pos.x() >= r.Right - w : pos.x() < r.Left + w;
}

void TRzCheckList::ToggleState() {
  // The arm is spent by this toggle however it ends: refused, raising or not applying.
  FChangingState = false;
  const int index = ItemIndex();
  if (index == -1 || !ItemEnabled(index) || IsGroupItem(index)) return;
  TCheckBoxState next;
  switch (ItemState(index)) {
    case cbUnchecked: next = FAllowGrayed ? cbGrayed : cbChecked; break;
    case cbChecked: next = cbUnchecked; break;
    default: next = cbChecked; break;
  }
  // OnChanging may free the list or change its items: the toggle goes to the item asked about, where it
  // still is, and to nothing once it is gone.
  const QPointer<TRzCheckList> alive(this);
  QListWidgetItem* const asked = item(index);
  if (!DoChanging(index, next) || !alive) return;
  const int now = row(asked);
  if (now < 0) return;
  // Stored before OnChange runs, so the handler reads the new state. The report comes last because
  // that handler may free the list.
  SetItemState(now, next);
  DoChange(now, next);
}

bool TRzCheckList::DoChanging(int index, TCheckBoxState newState) {
  // Without a handler the change is allowed.
  bool allow = true;
  if (OnChanging) OnChanging(this, index, newState, allow);
  return allow;
}

void TRzCheckList::DoChange(int index, TCheckBoxState newState) {
  if (OnChange) OnChange(this, index, newState);
}

void TRzCheckList::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const int index = ItemAtPos(pos, true);
  if (event->button() == Qt::RightButton) {
    TRzCustomTabbedListBox::mousePressEvent(event);
    // A right click selects the item under it and reports a click, but never arms the toggle.
    if (index >= 0 && index != ItemIndex()) {
      SetItemIndex(index);
      Click();
    }
    return;
  }
  TRzCustomTabbedListBox::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && index >= 0 && (FToggleOnItemClick || InGlyphCell(index, pos))) {
    FChangingState = true;
    // Read after the base class has handled the press, so it is the item that press made current.
    FSelectedItem = ItemIndex();
  }
}

// The second press of a quick double click arms the toggle as the first did.
void TRzCheckList::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt delivers the second press as a double click instead of a press, so mousePressEvent does not
  // see it.
  TRzCustomTabbedListBox::mouseDoubleClickEvent(event);
  const QPoint pos = event->position().toPoint();
  const int index = ItemAtPos(pos, true);
  if (event->button() == Qt::LeftButton && index >= 0 && (FToggleOnItemClick || InGlyphCell(index, pos))) {
    FChangingState = true;
    FSelectedItem = ItemIndex();
  }
}

void TRzCheckList::mouseReleaseEvent(QMouseEvent* event) {
  // Handlers run by the base class may free the list, so no member is read before this is checked.
  const QPointer<TRzCheckList> alive(this);
  TRzCustomTabbedListBox::mouseReleaseEvent(event);
  if (!alive || event->button() != Qt::LeftButton || !FChangingState) return;
  // The release must land on the item the press armed; anywhere else it disarms.
  FChangingState = false;
  const QPoint pos = event->position().toPoint();
  // The mouse stays grabbed while the button is held, so the release may come from outside the
  // viewport and is then ignored.
  if (ItemAtPos(pos, true) == FSelectedItem && ItemIndex() == FSelectedItem && viewport()->rect().contains(pos))
    ToggleState();
}

void TRzCheckList::keyPressEvent(QKeyEvent* event) {
  FSelectedItem = ItemIndex();
  if (event->key() == Qt::Key_Space && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    // Only the first press arms, so holding space toggles once, on the release. Shift does not
    // prevent it, unlike Ctrl and Alt.
    if (!event->isAutoRepeat()) FChangingState = true;
    event->accept();  // the space toggles; it does not search
    return;
  }
  TRzCustomTabbedListBox::keyPressEvent(event);
}

void TRzCheckList::keyReleaseEvent(QKeyEvent* event) {
  // Without an armed toggle the release goes on to the base class.
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && FChangingState) {
    ToggleState();
    event->accept();
    return;
  }
  TRzCustomTabbedListBox::keyReleaseEvent(event);
}

void TRzCheckList::changeEvent(QEvent* event) {
  TRzCustomTabbedListBox::changeEvent(event);
  if (event->type() != QEvent::EnabledChange) return;
  // A parent disabled and enabled again leaves the items a program disabled one by one alone.
  const bool own = !testAttribute(Qt::WA_ForceDisabled);
  if (own == FOwnEnabled) return;
  FOwnEnabled = own;
  // Writes one value into all items, so flags set item by item before are overwritten when the
  // list itself is disabled or enabled.
  for (int i = 0; i < Count(); ++i) SetItemEnabled(i, own);
}

}  // namespace tavrino::rz
