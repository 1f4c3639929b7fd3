#pragma once
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "controls/base/imagelist.h"
#include "controls/widgets/tabbedlistbox.h"

class QIODevice;

namespace tavrino::rz {


// The state an item of a check list carries besides its text.
struct TPacket {
  TCheckBoxState State = cbUnchecked;
  bool Enabled = true;
  int ImageIndex = -1;
  int DisabledIndex = -1;
  bool operator==(const TPacket&) const = default;
};

// The window refused a new line.
class EOutOfResources : public EControlError {
 public:
  using EControlError::EControlError;
};

// A tabbed list box whose items carry a three-state check box, an enabled flag and up to two images.
// A press on the glyph (or anywhere with ToggleOnItemClick) or the space key arms a toggle that the
// release fires; OnChanging may refuse it. Items save to and load from a line form of their own.
class TRzCheckList : public TRzCustomTabbedListBox {
  Q_OBJECT
 public:
  using TStateChangingEvent =
      std::function<void(QObject* sender, int index, TCheckBoxState newState, bool& allowChange)>;
  using TStateChangeEvent = std::function<void(QObject* sender, int index, TCheckBoxState newState)>;

  explicit TRzCheckList(QWidget* parent = nullptr);
  ~TRzCheckList() override;

  int AddEx(const QString& s, bool checked, bool enabled = true, int imageIndex = -1, int disabledIndex = -1);
  void AddItem(const QString& item, quintptr object) { AddObject(item, object); }
  void CheckAll();
  void UncheckAll();
  // Checked items that are not group headers.
  int ItemsChecked() const;
  void SetGroupState(int groupIndex, TCheckBoxState state);
  void CheckGroup(int groupIndex);
  void UncheckGroup(int groupIndex);
  void EnableGroup(int groupIndex);
  void DisableGroup(int groupIndex);

  // None of these setters runs OnChanging or OnChange.
  virtual bool ItemChecked(int index) const { return ItemState(index) == cbChecked; }
  virtual void SetItemChecked(int index, bool value) { SetItemState(index, value ? cbChecked : cbUnchecked); }
  virtual bool ItemEnabled(int index) const { return Packet(index).Enabled; }
  virtual void SetItemEnabled(int index, bool value);
  virtual TCheckBoxState ItemState(int index) const { return Packet(index).State; }
  virtual void SetItemState(int index, TCheckBoxState value);
  virtual int ItemImageIndex(int index) const { return Packet(index).ImageIndex; }
  virtual void SetItemImageIndex(int index, int value);
  virtual int ItemDisabledIndex(int index) const { return Packet(index).DisabledIndex; }
  virtual void SetItemDisabledIndex(int index, int value);
  TPacket Packet(int index) const;
  void SetPacket(int index, const TPacket& packet);

  // The line form: "@" enabled, state, image and disabled image ("%.3d" or "---"), then the text.
  static QString PacketLine(const QString& text, const TPacket& packet);
  // Adds each line: "@" and the older "&" lines give their item its flags; others are plain items.
  void AddStrings(const QStringList& lines);
  // UTF-8 lines, each ended by CR LF.
  void SaveToStream(QIODevice& stream) const;
  void LoadFromStream(QIODevice& stream);
  void SaveToFile(const QString& fileName) const;
  void LoadFromFile(const QString& fileName);

  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool value) { FAllowGrayed = value; }
  bool ToggleOnItemClick() const { return FToggleOnItemClick; }
  void SetToggleOnItemClick(bool value) { FToggleOnItemClick = value; }
  const QImage& CustomGlyphs() const { return FCustomGlyphs; }
  virtual void SetCustomGlyphs(const QImage& value);
  TCustomImageList* CustomGlyphImages() const { return FCustomGlyphImages; }
  virtual void SetCustomGlyphImages(TCustomImageList* value);
  bool UseCustomGlyphs() const { return FUseCustomGlyphs; }
  virtual void SetUseCustomGlyphs(bool value);
  TCustomImageList* Images() const { return FImages; }
  virtual void SetImages(TCustomImageList* value);
  TColor HighlightColor() const { return FHighlightColor; }
  void SetHighlightColor(TColor value) { SetPaintColor(FHighlightColor, value); }
  TColor ItemFillColor() const { return FItemFillColor; }
  void SetItemFillColor(TColor value) { SetPaintColor(FItemFillColor, value); }
  TColor ItemFocusColor() const { return FItemFocusColor; }
  void SetItemFocusColor(TColor value) { SetPaintColor(FItemFocusColor, value); }
  TColor ItemFrameColor() const { return FItemFrameColor; }
  void SetItemFrameColor(TColor value) { SetPaintColor(FItemFrameColor, value); }
  TColor TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(TColor value) { SetPaintColor(FTransparentColor, value); }
  TColor WinMaskColor() const { return FWinMaskColor; }
  void SetWinMaskColor(TColor value) { SetPaintColor(FWinMaskColor, value); }
  int GlyphWidth() const { return FGlyphWidth; }
  int GlyphHeight() const { return FGlyphHeight; }

  TStateChangingEvent OnChanging;
  TStateChangeEvent OnChange;

 protected:
  virtual void ToggleState();
  virtual void CreateItemGlyph(int index, QImage& bitmap);
  virtual bool DoChanging(int index, TCheckBoxState newState);
  virtual void DoChange(int index, TCheckBoxState newState);
  int GetOwnerDrawIndent() const override;
  void AdjustItemHeight() override;
  QString GetExtentPrefix() const override { return QStringLiteral("\t"); }
  int FirstColumnOffset() const override { return FGlyphWidth; }
  void DoDrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) override;
  void DefaultDrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) override;
  void FontChanged() override;

  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void SetPaintColor(TColor& field, TColor value);
  bool InGlyphCell(int index, QPoint pos) const;
  void RepaintGlyphCell(int index);
  void RepaintImageCell(int index);
  void ForGroup(int groupIndex, const std::function<void(int)>& apply);
  void GlyphSizeChanged();

  bool FAllowGrayed = false;
  int FGlyphWidth = 13, FGlyphHeight = 13;
  int FNumGlyphs = 6;
  QImage FCustomGlyphs;
  QPointer<TCustomImageList> FCustomGlyphImages;
  bool FUseCustomGlyphs = false;
  TColor FTransparentColor = clOlive;
  TColor FWinMaskColor = clLime;
  TColor FHighlightColor = clHighlight;
  TColor FItemFillColor = clWindow;
  TColor FItemFocusColor = clWindow;
  TColor FItemFrameColor = clBtnShadow;
  QPointer<TCustomImageList> FImages;
  QMetaObject::Connection FImagesLink, FCustomGlyphImagesLink, FImagesGone, FCustomGlyphImagesGone;
  int FSelectedItem = -1;
  bool FToggleOnItemClick = false;
  bool FChangingState = false;
  // The check list's own Enabled, apart from its parents': only its own change resets the items.
  bool FOwnEnabled = true;
};

}  // namespace tavrino::rz
