#pragma once
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/graphics/canvas.h"
#include "skin/base/skinpaint.h"

namespace tavrino::rz {
class TCustomImageList;
}

namespace tavrino::skin {

class TbsSkinData;
class TbsDataSkinControl;
class TbsDataSkinCustomControl;

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TMouseEvent =
    std::function<void(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;

// Sent by a skinned container to its children when its background changed (WM_USER + 260).
inline constexpr int WM_CHECKPARENTBG = 1284;
class TbsParentBackgroundEvent : public QEvent {
 public:
  TbsParentBackgroundEvent() : QEvent(EventType()) {}
  static QEvent::Type EventType();
};

// What every skinned control shares: its skin data and record name, the hint title and image the
// skinned hint shows, the mouse entry events, and painting through an off-screen picture. The record is
// looked up again on every paint; without one the control paints its skinless look. The control also
// follows the skin notifications its form receives from its skin data (begin, changed, end).
class TbsSkinnedWidget : public QWidget {
  Q_OBJECT
 public:
  explicit TbsSkinnedWidget(QWidget* AParent = nullptr);
  ~TbsSkinnedWidget() override;

  TbsSkinData* SkinData() const;
  // Takes the skin at once when it is loaded; nil or an empty skin shows at the next paint.
  virtual void SetSkinData(TbsSkinData* Value);
  const QString& SkinDataName() const { return FSkinDataName; }
  virtual void SetSkinDataName(const QString& Value) { FSkinDataName = Value; }

  // The platform hint (a tool tip), shown while ShowHint is on.
  const QString& Hint() const { return FHint; }
  void SetHint(const QString& Value);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  QString HintTitle;
  int HintImageIndex = 0;
  QPointer<rz::TCustomImageList> HintImageList;

  TNotifyEvent OnMouseEnter, OnMouseLeave;

  // Index of the record in the skin data's control list, -1 when none applies.
  int FIndex = -1;
  // The record at FIndex, or none.
  TbsDataSkinControl* SkinRecord() const;

  virtual void LoadSkinRecord();
  virtual void DrawDefaultImage(QImage& B) {}
  virtual void DrawSkinImage(QImage& B) {}
  virtual void ChangeSkinData();
  virtual void BeforeChangeSkinData() { FIndex = -1; }
  virtual void AfterChangeSkinData() {}
  // The skin data went away, was set to nil or is empty: the control takes its skinless look.
  virtual void SkinDataLost();

  // The class library's bounds; a plain resize or move of the widget goes through it as well.
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  void SetLeft(int Value) { SetBounds(Value, y(), width(), height()); }
  void SetTop(int Value) { SetBounds(x(), Value, width(), height()); }
  void SetWidth(int Value) { SetBounds(x(), y(), Value, height()); }
  void SetHeight(int Value) { SetBounds(x(), y(), width(), Value); }

  void Repaint() { update(); }

 protected:
  // The control's face in an off-screen picture of its size, drawn at (0, 0).
  virtual void Paint(QPainter& Canvas);
  // The mouse came over the control or left it; also while a button held on it goes out and back.
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void ParentBackgroundChanged() {}
  void TrackCursor(bool Inside);
  bool CursorInside() const { return FCursorInside; }

  // The size the bounds change from: the old size while a plain resize is being followed.
  QSize CurrentSize() const { return FPreviousSize.value_or(size()); }
  // Moves and sizes the widget without following it as a plain resize.
  void PlaceWidget(int ALeft, int ATop, int AWidth, int AHeight);
  bool PlacingWidget() const { return FPlacing; }
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  // A plain resize or move runs SetBounds on the new geometry.
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TbsSkinFace;
  void WatchForm();
  void SkinDataNotice(QEvent* event);
  void FollowGeometry(QSize OldSize);
  void UpdateToolTip();

  QPointer<TbsSkinData> FSD;
  QMetaObject::Connection FSDDestroyed;
  QString FSkinDataName;
  QString FHint;
  bool FShowHint = true;
  QPointer<QWidget> FForm;
  bool FCursorInside = false;
  bool FPlacing = false;
  std::optional<QSize> FPreviousSize;
};

// The windowed root: the panel and the tool bar. It never erases its background and can shape its
// window by a mask picture.
class TbsSkinControl : public TbsSkinnedWidget {
  Q_OBJECT
 public:
  explicit TbsSkinControl(QWidget* AParent = nullptr);

  bool FromWMPaint = false;  // while the paint event runs
  virtual void CheckParentBackground() {}

 protected:
  // The window region last set from the mask picture.
  std::optional<QRegion> FRgn;

  void paintEvent(QPaintEvent* event) override;
  void ParentBackgroundChanged() override { CheckParentBackground(); }
};

// The graphic root: the speed button. Opaque unless a descendant makes it see-through.
class TbsGraphicSkinControl : public TbsSkinnedWidget {
  Q_OBJECT
 public:
  explicit TbsGraphicSkinControl(QWidget* AParent = nullptr);
};

// The record geometry, picture and skinless defaults that the windowed and the graphic custom classes
// share, with the steps both take on bounds and skin changes.
class TbsSkinFace {
 public:
  explicit TbsSkinFace(TbsSkinnedWidget* AOwner);
  virtual ~TbsSkinFace() = default;

  TPoint LTPt, RTPt, LBPt, RBPt;
  TRect SkinRect, ClRect;
  TPoint NewLTPoint, NewRTPoint, NewLBPoint, NewRBPoint;
  TRect NewClRect;
  QImage Picture;  // from the skin's active pictures; null for none
  int ResizeMode = 0;
  bool StretchEffect = false;
  TbsStretchType StretchType = bsstFull;
  bool LeftStretch = false, TopStretch = false, RightStretch = false, BottomStretch = false;
  bool UseSkinFont = true;

  int RealClientWidth() const { return RectWidth(NewClRect); }
  int RealClientHeight() const { return RectHeight(NewClRect); }
  int RealClientLeft() const { return NewClRect.Left; }
  int RealClientTop() const { return NewClRect.Top; }

  int DefaultWidth() const { return FDefaultWidth; }
  void SetDefaultWidth(int Value);
  int DefaultHeight() const { return FDefaultHeight; }
  void SetDefaultHeight(int Value);
  // Name "Arial", no style, cell height 14.
  const TCanvasFont& DefaultFont() const { return FDefaultFont; }
  void SetDefaultFont(const TCanvasFont& Value);

  virtual void DefaultFontChanged() {}
  // The New values for W x H; the fixed size (mode 0), height (mode 2) or width (mode 3) of the record.
  virtual void AdjustToSkinSize(int& AWidth, int& AHeight);
  virtual void UpdateSkinRegion() {}

  // -1 without a skin rectangle; 1 four corners, 2 horizontal only, 3 vertical only, 0 fixed size.
  int CalcResizeMode() const;
  TbsSkinParts Parts() const { return {LTPt, RTPt, LBPt, RBPt, ClRect}; }
  TbsSkinParts NewParts() const { return {NewLTPoint, NewRTPoint, NewLBPoint, NewRBPoint, NewClRect}; }
  // The face of rectangle R of Source for the control's size; mode 1 is left out when SkipFourCorners
  // (the caller composes that face itself).
  void DrawSkinRect(QImage& B, const QImage& Source, const TRect& R, bool SkipFourCorners = false) const;

 protected:
  // Takes the geometry of a custom record and its picture. A record that cannot give a face (of another
  // class, or without its picture) counts as none: FIndex -1, mode 0, no picture. Returns the record
  // when it applies.
  const TbsDataSkinCustomControl* LoadFace();
  void FaceSetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  void FaceChangeSkinData();
  // clBtnFace over the whole picture.
  static void FillButtonFace(QImage& B);

  TbsSkinnedWidget* FOwner;
  int FDefaultWidth = 0, FDefaultHeight = 0;
  TCanvasFont FDefaultFont;
};

// The windowed custom class: a face from the record's picture scaled to the size (or composed from
// border strips and a tiled client area), the size the record allows, and the window shaped by the mask.
class TbsSkinCustomControl : public TbsSkinControl, public TbsSkinFace {
  Q_OBJECT
 public:
  explicit TbsSkinCustomControl(QWidget* AParent = nullptr);

  bool FForceBackground = false;
  bool FDrawbackground = true;
  QImage MaskPicture;

  void UpdateSkinRegion() override;
  void SkinDataLost() override;
  // R from skin-rectangle coordinates to the control's, for its present size.
  void MapSkinRect(const TRect& R, TRect& Result) const;
  const std::optional<QRegion>& WindowRegion() const { return FRgn; }

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void LoadSkinRecord() override;
  void DrawDefaultImage(QImage& B) override { FillButtonFace(B); }
  void DrawSkinImage(QImage& B) override { DrawSkinRect(B, Picture, SkinRect, FForceBackground); }
  void ChangeSkinData() override { FaceChangeSkinData(); }

 protected:
  // Sends every child the parent-background event.
  void BroadcastParentBackground();
  void Paint(QPainter& Canvas) override;
};

// The graphic custom class: as the windowed one, without window region or composed face.
class TbsGraphicSkinCustomControl : public TbsGraphicSkinControl, public TbsSkinFace {
  Q_OBJECT
 public:
  explicit TbsGraphicSkinCustomControl(QWidget* AParent = nullptr);

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override { FaceSetBounds(ALeft, ATop, AWidth, AHeight); }
  void LoadSkinRecord() override { TbsGraphicSkinControl::LoadSkinRecord(); LoadFace(); }
  void DrawDefaultImage(QImage& B) override { FillButtonFace(B); }
  void DrawSkinImage(QImage& B) override { DrawSkinRect(B, Picture, SkinRect); }
  void ChangeSkinData() override { FaceChangeSkinData(); }
};

}  // namespace tavrino::skin
