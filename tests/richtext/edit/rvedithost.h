#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <functional>
#include <memory>

#include "../layout/rvlayouthost.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvstrings.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/edit/rvedit.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv::test {

// An editor shown off screen, 300 x 200, measuring with the fixed-metric style sheet (8 px a character,
// margins 5) and set up as the application's editing panel sets its editor.
class TEditor : public TDaruZadeEdit {
 public:
  explicit TEditor(int textStyles = 4, int paraStyles = 3) : Canvas_(TCanvas::CreateMeasuringCanvas()) {
    StyleSheet = MakeFakeStyle(Fake, textStyles, paraStyles);
    StyleSheet->UseSound = false;
    // Mouse drags select characters, not whole words.
    StyleSheet->SelectionMode = rvsmChar;
    SetStyle(StyleSheet.get());
    SetCanvas(Canvas_.get());
    Options = rvoAllowSelection | rvoScrollToEnd | rvoShowPageBreaks | rvoTagsArePChars | rvoAutoCopyText |
              rvoAutoCopyRVF | rvoAutoCopyImage | rvoAutoCopyRTF | rvoFormatInvalidate | rvoDblClickSelectsWord |
              rvoRClickDeselects;
    RVFOptions = rvfoSavePicturesBody | rvfoSaveControlsBody | rvfoIgnoreUnknownPicFmt | rvfoIgnoreUnknownCtrls |
                 rvfoConvUnknownStylesToZero | rvfoConvLargeImageIdxToZero | rvfoSaveBinary | rvfoSaveBack |
                 rvfoLoadBack | rvfoSaveTextStyles | rvfoSaveParaStyles | rvfoSaveLayout | rvfoLoadLayout;
    setAttribute(Qt::WA_DontShowOnScreen);
    resize(300, 200);
    show();
    // Showing formatted the empty document, which gave it its editable paragraph; tests build their own.
    RVData->Clear();
  }
  // Clearing moves the caret and the current styles, and a test body's handlers, which may count into its
  // locals, must not hear of it after the body has returned.
  ~TEditor() override {
    OnChange = OnCaretMove = OnCurTextStyleChanged = OnCurParaStyleChanged = nullptr;
    RVData->Clear();
  }

  TRVEditRVData& Data() { return EditData(); }
  TFontInfo* Text(int i) { return StyleSheet->TextStyles().GetItem(i); }
  TParaInfo* Para(int i) { return StyleSheet->ParaStyles().Items(i); }

  QByteArray SaveRVF() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    SaveRVFToStream(buffer, false);
    return bytes;
  }
  // The items as "text|style|para|options" lines, for messages that show what differs.
  QString Dump() {
    QString out;
    for (int i = 0; i < ItemCount(); ++i)
      out += QStringLiteral("%1|%2|%3|%4\n")
                 .arg(RVData->GetItem(i)->StyleNo >= 0 ? RVData->GetItemTextW(i) : QStringLiteral("<obj>"))
                 .arg(RVData->GetItem(i)->StyleNo)
                 .arg(RVData->GetItem(i)->ParaNo)
                 .arg(RVData->GetItem(i)->ItemOptions);
    return out;
  }
  // Caret at an item position.
  void Caret(int itemNo, int offs) {
    Data().SetSelectionBounds(itemNo, offs, itemNo, offs);
  }
  void Select(int startItem, int startOffs, int endItem, int endOffs) {
    Data().SetSelectionBounds(startItem, startOffs, endItem, endOffs);
  }

  // The client point of an item position: its draw item's left edge plus 8 px a character, mid-line.
  QPoint PointOf(int itemNo, int offs) {
    TRVEditRVData& data = Data();
    int d = -1, dOffs = 0;
    data.Item2DrawItem(itemNo, offs, d, dOffs, rvdpBetterBelow);
    const TRVDrawLineInfo* item = (*data.DrawItems)[d];
    int x = item->Left;
    if (data.GetItem(itemNo)->StyleNo >= 0)
      x += (dOffs - 1) * 8;
    else if (dOffs > 0)
      x += item->Width;
    return QPoint(x - data.GetHOffs(), item->Top + item->Height / 2 - data.GetVOffs());
  }
  // Selects from one item position to another by dragging the left button.
  void Drag(int startItem, int startOffs, int endItem, int endOffs) {
    const QPoint from = PointOf(startItem, startOffs), to = PointOf(endItem, endOffs);
    QTest::mousePress(viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport(), to);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, to);
  }

  TRVFakeGraphicInterface* Fake = nullptr;
  std::unique_ptr<TRVStyle> StyleSheet;
  std::unique_ptr<TCanvas> Canvas_;
};

// One paragraph of two items: first in text style 0, second continuing it in style 1.
inline void AddTwoStyleParagraph(TEditor& ed, const QString& first, const QString& second) {
  ed.Data().AddNL(first, 0, 0);
  ed.Data().AddNL(second, 1, -1);
}

// A plain picture of the given size.
inline std::unique_ptr<TGraphic> Picture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::red);
  return std::make_unique<TBitmap>(image);
}

// A picture that tells when it is freed.
class TProbePicture : public TRVGraphicItemInfo {
 public:
  TProbePicture(TCustomRVData* rvData, bool* freed)
      : TRVGraphicItemInfo(rvData, Picture(16, 16), rvvaBaseline), FFreed(freed) {}
  ~TProbePicture() override { *FFreed = true; }

 private:
  bool* FFreed;
};

// The message of the component's error that f raises; empty when it raises none.
inline QString ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDaruZadeError& e) {
    return e.Message();
  }
  return {};
}

// List 0 of the style sheet: numbered "1.", "2." ...
inline void AddNumberedList(TRVStyle& style) {
  TRVListInfo* numbered = style.ListStyles().Add();
  TRVListLevel* level = numbered->Levels.Add();
  level->ListType = rvlstDecimal;
  level->FormatString = QStringLiteral("%0:s.");
}

// Every group is undone (the document must save as before) and redone (as after), byte for byte.
inline void ExpectUndoRedo(TEditor& ed, const QByteArray& before, const QByteArray& after) {
  int groups = 0;
  while (!ed.Data().UndoList->Empty()) {
    ed.Undo();
    ++groups;
  }
  EXPECT_EQ(ed.SaveRVF(), before) << ed.Dump().toStdString();
  for (int i = 0; i < groups; ++i) ed.Redo();
  EXPECT_EQ(ed.SaveRVF(), after) << ed.Dump().toStdString();
}

// Where every draw item of the document stands and how wide the document is: what an edit's own reformat must
// leave as a whole new layout would.
inline std::string LaidOut(TCustomRVFormattedData& d) {
  QString s = QStringLiteral("width %1:").arg(d.DocumentWidth);
  for (int i = 0; d.DrawItems && i < d.DrawItems->Count(); ++i) {
    const TRVDrawLineInfo* dli = (*d.DrawItems)[i];
    s += QStringLiteral(" %1@%2,%3,%4,%5").arg(dli->ItemNo).arg(dli->Left).arg(dli->Top).arg(dli->Width).arg(dli->Height);
  }
  return s.toStdString();
}

// Qt's drag events over a window: enter and move to the point, then drop there; the effect taken.
inline Qt::DropAction SendDragAndDrop(QWidget* window, const QMimeData& data, QPoint at, Qt::KeyboardModifiers keys,
                                      Qt::DropActions allowed) {
  QDragEnterEvent enter(at, allowed, &data, Qt::LeftButton, keys);
  QCoreApplication::sendEvent(window, &enter);
  QDragMoveEvent move(at, allowed, &data, Qt::LeftButton, keys);
  QCoreApplication::sendEvent(window, &move);
  QDropEvent drop(QPointF(at), allowed, &data, Qt::LeftButton, keys);
  QCoreApplication::sendEvent(window, &drop);
  return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

}  // namespace tavrino::rv::test
