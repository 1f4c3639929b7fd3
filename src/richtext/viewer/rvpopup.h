#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "platform/base/colors.h"

class QMenu;

namespace tavrino::rv {

class TCustomDaruZade;
class TCustomImageList;
class TCustomRVData;
class TCustomRVItemInfo;
class TRVSmartPopupButton;

// The glyph the smart popup button shows while hot, and whether it widens for it.
enum TRVSmartPopupType : uint8_t { rvsptDropDown, rvsptShowDialog, rvsptSimple };
// The corner of its item at which the button stands.
enum TRVSmartPopupPosition : uint8_t { rvsppTopLeft, rvsppTopRight, rvsppBottomRight, rvsppBottomLeft };

// A key with its Shift (0x2000), Ctrl (0x4000) and Alt (0x8000) flags over a Windows key code.
using TShortCut = uint16_t;
inline constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
// The shortcut of a Qt key; 0 for a key without a Windows key code here.
TShortCut ShortCutOfQtKey(int key, Qt::KeyboardModifiers shift);

// The look and behaviour of the smart popup button. The button that shows these settings is linked both
// ways; the settings drop the link when they go first.
class TRVSmartPopupProperties {
 public:
  explicit TRVSmartPopupProperties(TCustomDaruZade* daruZade = nullptr) : DaruZade(daruZade) {}
  ~TRVSmartPopupProperties();
  TRVSmartPopupProperties(const TRVSmartPopupProperties&) = delete;
  TRVSmartPopupProperties& operator=(const TRVSmartPopupProperties&) = delete;

  // Copies every setting but the button link and the owner.
  void Assign(const TRVSmartPopupProperties& source);
  // Keeps the button hot while its menu is open.
  void SetButtonState(bool hot);

  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int value);
  // Not owned: one destroyed while set is forgotten.
  TCustomImageList* ImageList() const { return FImageList; }
  void SetImageList(TCustomImageList* value);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  TColor HoverColor() const { return FHoverColor; }
  void SetHoverColor(TColor value);
  TColor LineColor() const { return FLineColor; }
  void SetLineColor(TColor value);
  TColor HoverLineColor() const { return FHoverLineColor; }
  void SetHoverLineColor(TColor value);
  QMenu* Menu() const;
  void SetMenu(QMenu* value);
  const QString& Hint() const { return FHint; }
  void SetHint(const QString& value);
  // A form stores the hint only when there is one.
  bool HintStored() const { return !FHint.isEmpty(); }
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut value) { FShortCut = value; }
  TRVSmartPopupType ButtonType() const { return FButtonType; }
  void SetButtonType(TRVSmartPopupType value) { FButtonType = value; }
  TRVSmartPopupPosition Position() const { return FPosition; }
  void SetPosition(TRVSmartPopupPosition value) { FPosition = value; }
  TRVSmartPopupButton* Button() const { return FButton; }

  // The control that created the settings.
  TCustomDaruZade* DaruZade;

 private:
  friend class TRVSmartPopupButton;
  void InvalidateButton();

  int FImageIndex = 0;
  TCustomImageList* FImageList = nullptr;
  TColor FColor = clWindow;
  TColor FHoverLineColor = clInfoText;
  TColor FLineColor = clHighlight;
  TColor FHoverColor = clInfoBk;
  // A menu deleted elsewhere is forgotten by itself.
  QPointer<QMenu> FMenu;
  QString FHint;
  TShortCut FShortCut = scCtrl | scShift | 0x28;
  TRVSmartPopupType FButtonType = rvsptDropDown;
  TRVSmartPopupButton* FButton = nullptr;
  TRVSmartPopupPosition FPosition = rvsppBottomRight;
};

// The small owner-drawn button beside an item: a click opens the settings' menu below it or, without a
// menu, fires the control's OnSmartPopupClick. It is 10 pixels wider while hot, for the glyph.
class TRVSmartPopupButton : public QWidget {
 public:
  static constexpr int HotExtra = 10;

  explicit TRVSmartPopupButton(QWidget* parent = nullptr);
  ~TRVSmartPopupButton() override;

  TRVSmartPopupProperties* SmartPopupProperties() const { return FSmartPopupProperties; }
  // Links the settings both ways and takes their hint and size.
  void SetSmartPopupProperties(TRVSmartPopupProperties* value);
  bool Hot() const { return FHot; }
  bool AlwaysHot() const { return FAlwaysHot; }
  // Runs the click action once the mouse handling is over.
  void Click();
  void MouseEnter();
  void MouseLeave();
  // Opens the menu or fires the callback.
  void ClickAction();

  // The item beside which the button stands, set by the control's SetSmartPopupTarget.
  TCustomRVItemInfo* Item = nullptr;
  TCustomRVData* RVData = nullptr;
  int ItemNo = -1;
  // The control that showed the button: a viewer sets no item, and its click goes to this control.
  QPointer<TCustomDaruZade> OwnerControl;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  // The mouse over the button is the button's alone: none of it falls through to the document under it.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  friend class TRVSmartPopupProperties;
  bool FHot = false;
  bool FAlwaysHot = false;
  bool FClicked = false;  // the left button went down on the button and no double click followed
  TRVSmartPopupProperties* FSmartPopupProperties = nullptr;
};

}  // namespace tavrino::rv
