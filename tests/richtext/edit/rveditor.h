#pragma once
// The test editor, without the test framework: the fuzz targets drive the same editor.
#include <QBuffer>
#include <QByteArray>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "../layout/rvlayouthost.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/edit/rvedit.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv::test {

// A handler's body that raises at its raiseAt-th notice: an operation is taken through every point a handler
// can fail at by raising at the first, the second, ... until a run raises nowhere.
inline void RaiseAtNotice(int raiseAt, int& notices, bool& raised) {
  if (++notices == raiseAt) {
    raised = true;
    throw std::runtime_error("handler failed");
  }
}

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

// List 0 of the style sheet: numbered "1.", "2." ...
inline void AddNumberedList(TRVStyle& style) {
  TRVListInfo* numbered = style.ListStyles().Add();
  TRVListLevel* level = numbered->Levels.Add();
  level->ListType = rvlstDecimal;
  level->FormatString = QStringLiteral("%0:s.");
}

}  // namespace tavrino::rv::test
