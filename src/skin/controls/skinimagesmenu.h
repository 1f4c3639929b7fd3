#pragma once
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "skin/controls/skincontrol.h"
#include "skin/data/objectrecords.h"

namespace tavrino {
class TTimer;
}

namespace tavrino::skin {

class TbsSkinHint;
class TbsSkinImagesMenu;
class TbsDataSkinButtonControl;
class TbsDataSkinLabelControl;
class TbsDataSkinMenuItem;

// One entry of an images menu: a cell with an image, a button row (image and caption across the row)
// or a header row (a caption that cannot be chosen).
class TbsImagesMenuItem {
 public:
  virtual ~TbsImagesMenuItem() = default;
  int ImageIndex() const { return FImageIndex; }
  virtual void SetImageIndex(int Value) { FImageIndex = Value; }
  const QString& Caption() const { return FCaption; }
  virtual void SetCaption(const QString& Value) { FCaption = Value; }
  // Copies image, caption, button kind and hint (not the header kind nor the event).
  void Assign(const TbsImagesMenuItem& Source);

  TNotifyEvent OnClick;
  bool Button = false;
  bool Header = false;
  QString Hint;
  TRect ItemRect;  // in the popup window, set by its layout
  TColor FColor = 0;

 private:
  int FImageIndex = -1;
  QString FCaption;
};

class TbsImagesMenuItems {
 public:
  explicit TbsImagesMenuItems(TbsSkinImagesMenu* AImagesMenu) : ImagesMenu(AImagesMenu) {}
  TbsSkinImagesMenu* ImagesMenu;

  TbsImagesMenuItem& Add();
  int Count() const { return static_cast<int>(FItems.size()); }
  TbsImagesMenuItem& operator[](int Index) { return *FItems.at(static_cast<size_t>(Index)); }
  const TbsImagesMenuItem& operator[](int Index) const { return *FItems.at(static_cast<size_t>(Index)); }
  void Delete(int Index);
  void Clear() { FItems.clear(); }
  void Assign(const TbsImagesMenuItems& Source);

 private:
  std::vector<std::unique_ptr<TbsImagesMenuItem>> FItems;
};

// The grid window of one opening: lays the items out, paints them, follows mouse and keys, and closes
// the menu. It never takes the focus; while it is open an application event filter hands it the keys
// and closes it when another window moves, sizes or activates, or on a right or middle click.
class TbsSkinImagesMenuPopupWindow : public QWidget {
  Q_OBJECT
 public:
  explicit TbsSkinImagesMenuPopupWindow(TbsSkinImagesMenu* AOwner);
  ~TbsSkinImagesMenuPopupWindow() override;

  void Show(const TRect& PopupRect);
  // Closes the menu; only a choice passes AProcessEvents True.
  void Hide(bool AProcessEvents);
  void ProcessKey(int Key);
  // The first non-header item whose rectangle holds P (right and bottom edges inside); -1 when none.
  int ItemAtPoint(QPoint P) const;
  bool Fading() const;
  // The form whose monitor keeps the popup in sight: the active form, else the application's main
  // form while it is visible, else the menu's owner.
  QWidget* ReferenceForm() const;

  // Whether the window was laid out, sized and shaped from the skin, and the skin's popup-window record
  // as it was then: the window keeps that look while it is open, whatever happens to the skin meanwhile.
  bool FSkinSupport = false;
  TbsDataSkinPopupWindow FWindowRecord;
  TbsSkinImagesMenu* ImagesMenu;
  std::optional<QRegion> FRgn;
  TPoint NewLTPoint, NewRTPoint, NewLBPoint, NewRBPoint;
  TRect NewItemsRect;
  QImage WindowPicture, MaskPicture;
  int MouseInItem = -1;
  int OldMouseInItem = -1;
  bool FDown = false;
  bool FItemDown = false;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool SkinSupport() const;
  void CalcSize();
  void CalcItemRects();
  void TrackMouse(int X, int Y);
  void MoveHotUp();
  void MoveHotDown();
  void MoveHotLeft();
  void MoveHotRight();
  void SetHot(int Index);
  void CheckPosition(int& X, int& Y);
  void DrawItems(QPainter& P, int Hot, int Selected);
  void DrawItemFrame(QPainter& P, const TRect& R, bool Active);
  void DrawItemCaption(QPainter& P, const QString& Caption, const TRect& R, bool Down, bool Hot);
  void DrawHeaderItem(QPainter& P, const TRect& R, const QString& Caption);
  const TbsDataSkinLabelControl* GetLabelRecord() const;
  const TbsDataSkinButtonControl* GetButtonRecord() const;
  const TbsDataSkinMenuItem* GetMenuItemRecord() const;
  QImage RecordPicture(int Index) const;
  void SetSkinRegion();
  void HookAppMessages();
  void UnhookAppMessages();
  void FadeStep();

  TRect FPopupRect;
  bool FHooked = false;
  bool FClosed = false;
  int FFadeValue = 0, FFadeTarget = 255;
  std::unique_ptr<TTimer> FFadeTimer;
};

// A non-visual component that pops up a grid of images, lets the user pick one with the mouse or the
// keys, and reports the choice through ItemIndex and events.
class TbsSkinImagesMenu : public QObject {
  Q_OBJECT
 public:
  explicit TbsSkinImagesMenu(QObject* AOwner = nullptr);
  ~TbsSkinImagesMenu() override;

  rz::TCustomImageList* Images() const;
  void SetImages(rz::TCustomImageList* Value);
  TbsImagesMenuItems& ImagesItems() { return FImagesItems; }
  void SetImagesItems(const TbsImagesMenuItems& Value) { FImagesItems.Assign(Value); }
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Value) { FItemIndex = Value; }
  int ColumnsCount() const { return FColumnsCount; }
  // Values outside 1 .. 50 are ignored.
  void SetColumnsCount(int Value);
  TbsSkinData* SkinData() const;
  void SetSkinData(TbsSkinData* Value);
  TbsSkinHint* SkinHint() const;
  void SetSkinHint(TbsSkinHint* Value);
  // The item at ItemIndex, or none.
  TbsImagesMenuItem* SelectedItem();

  bool ShowSelectedItem = true;
  bool AlphaBlend = false;
  bool AlphaBlendAnimation = false;
  int AlphaBlendValue = 200;
  TCanvasFont DefaultFont;
  bool UseSkinFont = true;
  bool ShowHints = true;

  TNotifyEvent OnItemClick, OnChange, OnInternalChange, OnMenuClose, OnMenuPopup, OnInternalMenuClose;

  // Opens under the screen point (X, Y).
  void Popup(int X, int Y);
  // Opens below the screen rectangle R, or above it where the work area ends.
  void PopupFromRect(const TRect& R);
  // Closes an open popup without a choice.
  void Hide();
  TbsSkinImagesMenuPopupWindow* PopupWindow() const { return FPopupWindow; }

 private:
  friend class TbsSkinImagesMenuPopupWindow;
  void ClosePopup(bool AcceptChoice);
  void Fire(const TNotifyEvent& Handler);

  QPointer<rz::TCustomImageList> FImages;
  TbsImagesMenuItems FImagesItems{this};
  int FItemIndex = -1;
  int FColumnsCount = 1;
  QPointer<TbsSkinData> FSkinData;
  TbsSkinImagesMenuPopupWindow* FPopupWindow = nullptr;
  int FOldItemIndex = -1;
  QPointer<TbsSkinHint> FSkinHint;
};

}  // namespace tavrino::skin
