/*
 * Holds a list of item captions, the index of the chosen one and a set of item settings, together
 * with a vector of radio buttons that each point back to their group. The setters written out here
 * share one helper, SetArranged, which drops an equal value, stores a new one and calls
 * ArrangeButtons, so that virtual method is where a change of look or layout goes on to the
 * buttons. TabOnEnter is the exception and is only stored. The button class is a friend of the
 * group and may call its protected methods.
 */
#pragma once
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

#include "controls/base/imagelist.h"
#include "controls/widgets/groupbox.h"
#include "controls/widgets/radiobutton.h"

namespace tavrino::rz {

// The button's constructor and back pointer need only the name; the full class has to come after
// the button class because it keeps a vector of such buttons.
class TRzCustomRadioGroup;

// A radio button that a radio group makes for each of its items. The mouse and the space and
// Backspace keys reach it only while the group may be changed.
class TRzGroupButton : public TRzRadioButton {
  Q_OBJECT
 public:
  explicit TRzGroupButton(TRzCustomRadioGroup* radioGroup);
  ~TRzGroupButton() override;
  // Made at run time, never read from a form: the form's loading rules do not apply.
  void Loaded() override {}

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // A plain pointer, not a QPointer: it does not turn null when the group is destroyed, so a
  // button must not follow it after that.
  TRzCustomRadioGroup* FGroup;
  bool FInClick = false;
};

// A group box that turns its Items into radio buttons, filled down up to 16 columns, keeps ItemIndex
// in step with the checked one, lets OnChanging refuse a change, and hands one set of item settings to
// every button. Radio buttons placed into it by hand exclude one another as siblings do.
class TRzCustomRadioGroup : public TRzCustomGroupBox {
  Q_OBJECT
 public:
  using TRzIndexChangingEvent = std::function<void(QObject* sender, int newIndex, bool& allowChange)>;
  using TNotifyEvent = std::function<void(QObject* sender)>;

  explicit TRzCustomRadioGroup(QWidget* parent = nullptr);
  ~TRzCustomRadioGroup() override;

  const QStringList& Items() const { return FItems; }
  virtual void SetItems(const QStringList& value);
  int ItemIndex() const { return FItemIndex; }
  // A change checks the new button, which asks OnChanging and runs OnClick as a user's click does.
  virtual void SetItemIndex(int value);
  int Columns() const { return FColumns; }
  virtual void SetColumns(int value);
  // The size is cast to int so that it compares with ItemIndex, which is signed because -1 is one
  // of its values.
  int ButtonCount() const { return static_cast<int>(FButtons.size()); }
  TRzGroupButton* GetButton(int index) const;

  const QFont& ItemFont() const { return FItemFont; }
  virtual void SetItemFont(const QFont& value);
  int ItemHeight() const { return FItemHeight; }
  virtual void SetItemHeight(int value);
  bool SpaceEvenly() const { return FSpaceEvenly; }
  // Takes effect at once. Setting several of these properties in a row runs ArrangeButtons once
  // for each value that really changes, and not at all for the others.
  void SetSpaceEvenly(bool value) { SetArranged(FSpaceEvenly, value); }
  int StartXPos() const { return FStartXPos; }
  void SetStartXPos(int value) { SetArranged(FStartXPos, value); }
  int StartYPos() const { return FStartYPos; }
  void SetStartYPos(int value) { SetArranged(FStartYPos, value); }
  int VerticalSpacing() const { return FVerticalSpacing; }
  void SetVerticalSpacing(int value) { SetArranged(FVerticalSpacing, value); }
  bool ReadOnly() const { return FReadOnly; }
  // CanModify reads the field directly, so the new state already holds while ArrangeButtons runs.
  void SetReadOnly(bool value) { SetArranged(FReadOnly, value); }
  TColor ReadOnlyColor() const { return FReadOnlyColor; }
  void SetReadOnlyColor(TColor value) { SetArranged(FReadOnlyColor, value); }
  bool ReadOnlyColorOnFocus() const { return FReadOnlyColorOnFocus; }
  void SetReadOnlyColorOnFocus(bool value) { SetArranged(FReadOnlyColorOnFocus, value); }
  TColor ItemFrameColor() const { return FItemFrameColor; }
  void SetItemFrameColor(TColor value) { SetArranged(FItemFrameColor, value); }
  bool ItemHotTrack() const { return FItemHotTrack; }
  void SetItemHotTrack(bool value) { SetArranged(FItemHotTrack, value); }
  TColor ItemHotTrackColor() const { return FItemHotTrackColor; }
  void SetItemHotTrackColor(TColor value) { SetArranged(FItemHotTrackColor, value); }
  TRzHotTrackColorType ItemHotTrackColorType() const { return FItemHotTrackColorType; }
  void SetItemHotTrackColorType(TRzHotTrackColorType value) { SetArranged(FItemHotTrackColorType, value); }
  TColor ItemHighlightColor() const { return FItemHighlightColor; }
  void SetItemHighlightColor(TColor value) { SetArranged(FItemHighlightColor, value); }
  bool LightTextStyle() const { return FLightTextStyle; }
  void SetLightTextStyle(bool value) { SetArranged(FLightTextStyle, value); }
  TTextStyle TextStyle() const { return FTextStyle; }
  void SetTextStyle(TTextStyle value) { SetArranged(FTextStyle, value); }
  TColor TextHighlightColor() const { return FTextHighlightColor; }
  void SetTextHighlightColor(TColor value) { SetArranged(FTextHighlightColor, value); }
  TColor TextShadowColor() const { return FTextShadowColor; }
  void SetTextShadowColor(TColor value) { SetArranged(FTextShadowColor, value); }
  int TextShadowDepth() const { return FTextShadowDepth; }
  void SetTextShadowDepth(int value) { SetArranged(FTextShadowDepth, value); }
  TColor TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(TColor value) { SetArranged(FTransparentColor, value); }
  TColor WinMaskColor() const { return FWinMaskColor; }
  void SetWinMaskColor(TColor value) { SetArranged(FWinMaskColor, value); }
  bool TabOnEnter() const { return FTabOnEnter; }
  void SetTabOnEnter(bool value) { FTabOnEnter = value; }
  const QImage& CustomGlyphs() const { return FCustomGlyphs; }
  virtual void SetCustomGlyphs(const QImage& value);
  // Null when no image list was set, and also once the list has been destroyed, as the field is a
  // QPointer.
  TCustomImageList* CustomGlyphImages() const { return FCustomGlyphImages; }
  virtual void SetCustomGlyphImages(TCustomImageList* value);
  bool UseCustomGlyphs() const { return FUseCustomGlyphs; }
  virtual void SetUseCustomGlyphs(bool value);

  // Each moves the content area, so the buttons go where it now begins.
  void SetGroupStyle(TRzGroupBoxStyle value) override;
  void SetBannerHeight(int value) override;
  void SetTransparent(bool value) override;

  // Worked out from the flag at each call and not cached. An override that adds its own condition
  // should keep the ReadOnly test, or that property stops having a say in the answer.
  virtual bool CanModify() const { return !FReadOnly; }
  // SetArranged calls this after storing the field, so an override sees the new value. An override
  // that calls one of those setters with a differing value comes back in here before it has
  // finished.
  virtual void ArrangeButtons();
  void UpdateFromFrameController() override;

  // Empty until assigned, and calling an empty std::function throws, so test it first. The handler
  // answers through allowChange, which it gets by reference.
  TRzIndexChangingEvent OnChanging;
  TNotifyEvent OnClick;

 protected:
  virtual void SetButtonCount(int value);
  virtual void UpdateButtons();
  virtual bool DoChanging(int newIndex);
  // The caption width a column makes room for.
  virtual int CaptionWidth(const QString& caption) const;
  void ButtonClick(QObject* sender);
  void GroupKeyPress(QKeyEvent* event);
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void CaptionChanged() override;

 private:
  friend class TRzGroupButton;
  // T is deduced from both arguments, so the field and the value must have exactly the same type;
  // an int field with a bool value does not compile.
  template <class T>
  void SetArranged(T& field, T value) {
    // Without this test, writing a property back unchanged would lay out the buttons again.
    if (field == value) return;
    field = value;
    ArrangeButtons();
  }
  void ItemFontChanged();

  std::vector<TRzGroupButton*> FButtons;
  QFont FItemFont;
  bool FItemFontChanged = false;
  QStringList FItems;
  // -1 stands for no item chosen, the state of a new group; the first item has index 0.
  int FItemIndex = -1;
  int FColumns = 1;
  bool FUpdating = false;
  bool FSpaceEvenly = false;
  int FStartXPos = 8;
  int FStartYPos = 2;
  int FVerticalSpacing = 3;
  int FItemHeight = 17;
  bool FItemHeightChanged = false;
  int FGlyphWidth = 13, FGlyphHeight = 13;
  int FNumGlyphs = 6;
  QImage FCustomGlyphs;
  // Guarded, since the image list is not owned through this field and may be destroyed before the
  // group.
  QPointer<TCustomImageList> FCustomGlyphImages;
  // A kept connection handle lets this one link be cut without touching other connections to the
  // same image list.
  QMetaObject::Connection FCustomGlyphImagesLink;
  QMetaObject::Connection FCustomGlyphImagesGone;
  bool FUseCustomGlyphs = false;
  TColor FTransparentColor = clOlive;
  TColor FWinMaskColor = clLime;
  bool FLightTextStyle = false;
  TTextStyle FTextStyle = tsNormal;
  TColor FTextHighlightColor = clBtnHighlight;
  TColor FTextShadowColor = clBtnShadow;
  int FTextShadowDepth = 2;
  bool FTabOnEnter = false;
  TColor FItemFrameColor = clBtnShadow;
  bool FItemHotTrack = false;
  TColor FItemHotTrackColor = static_cast<TColor>(0x00149BF0);
  TRzHotTrackColorType FItemHotTrackColorType = htctActual;
  TColor FItemHighlightColor = clHighlight;
  bool FReadOnly = false;
  TColor FReadOnlyColor = clInfoBk;
  bool FReadOnlyColorOnFocus = false;
};

// Inherits the constructors and adds no behaviour; Q_OBJECT gives it a class name of its own in
// Qt's meta-object system, which qobject_cast and className rely on.
class TRzRadioGroup : public TRzCustomRadioGroup {
  Q_OBJECT
 public:
  using TRzCustomRadioGroup::TRzCustomRadioGroup;
};

}  // namespace tavrino::rz
