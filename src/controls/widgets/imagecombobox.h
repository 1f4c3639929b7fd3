#pragma once
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "controls/base/imagelist.h"
#include "controls/widgets/combobox.h"

namespace tavrino::rz {

class TRzCustomImageComboBox;

// One entry of an image combo box: an image, an optional overlay, an indent level and a caption.
class TRzImageComboBoxItem {
 public:
  explicit TRzImageComboBoxItem(TRzCustomImageComboBox* owner) : FOwner(owner) {}

  int Index() const { return FIndex; }
  int IndentLevel() const { return FIndentLevel; }
  void SetIndentLevel(int value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int value);
  int OverlayIndex() const { return FOverlayIndex; }  // -1: none
  void SetOverlayIndex(int value);
  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& value);

  int Tag = 0;
  void* Data = nullptr;  // for the user; the shell combo keeps its folder there

 private:
  friend class TRzCustomImageComboBox;
  TRzCustomImageComboBox* FOwner;
  int FIndex = 0;
  int FIndentLevel = 0;
  int FImageIndex = -1;
  int FOverlayIndex = -1;
  QString FCaption;
};

// An owner-drawn framed combo box whose items show an image (with an optional overlay) indented by a
// level, then a caption. The control owns its items: Delete and ClearItems free them, and whatever is
// left goes with the control.
class TRzCustomImageComboBox : public TRzCustomComboBox {
  Q_OBJECT
 public:
  using TDeleteImageItemEvent = std::function<void(QObject* sender, TRzImageComboBoxItem* item)>;
  using TGetItemDataEvent = std::function<void(QObject* sender, TRzImageComboBoxItem* item)>;

  explicit TRzCustomImageComboBox(QWidget* parent = nullptr);
  ~TRzCustomImageComboBox() override;

  virtual TRzImageComboBoxItem* AddItem(const QString& caption, int imageIndex, int indentLevel);
  TRzImageComboBoxItem* GetImageItem(int index) const;
  void ItemsBeginUpdate();
  void ItemsEndUpdate();
  // Removes the entry and frees its item.
  void Delete(int index);
  void ClearItems() override;
  // The first item whose caption equals S ignoring case; an entry without item compares as empty.
  int IndexOf(const QString& s) const override;
  int IndexOfItem(const TRzImageComboBoxItem* item) const;
  int IndexOfData(const void* data) const;

  TCustomImageList* Images() const { return FImages; }
  virtual void SetImages(TCustomImageList* value);
  int ItemIndent() const { return FItemIndent; }
  void SetItemIndent(int value);
  bool AutoSizeHeight() const { return FAutoSizeHeight; }
  void SetAutoSizeHeight(bool value);

  TDeleteImageItemEvent OnDeleteItem;
  TGetItemDataEvent OnGetItemData;

 protected:
  virtual void DoGetItemData(TRzImageComboBoxItem* item);
  // Font height + 4, at least the images' height.
  virtual void AdjustItemHeight();
  void DrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) override;
  void DeleteItem(quintptr obj) override;
  void changeEvent(QEvent* event) override;
  // The Down key opens the list rather than stepping to the next item.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FreeItem(TRzImageComboBoxItem* item);

  bool FAutoSizeHeight = true;
  QPointer<TCustomImageList> FImages;
  QMetaObject::Connection FImagesLink, FImagesGone;
  int FItemIndent = 12;
  bool FInSetFont = false;
  bool FFreeObjOnDelete = false;
  std::vector<std::unique_ptr<TRzImageComboBoxItem>> FItems;
};

}  // namespace tavrino::rz
