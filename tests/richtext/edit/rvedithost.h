#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <functional>
#include <memory>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvstrings.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/style/rvparainfo.h"
#include "rveditor.h"

namespace tavrino::rv::test {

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

// Each item's text with its line break, page break and cleared text flow: what the keys hand on.
inline std::string BreakFlags(const TCustomRVData& data) {
  std::string out;
  for (int i = 0; i < data.ItemCount(); ++i) {
    const TCustomRVItemInfo* item = data.GetItem(i);
    out += QStringLiteral("[%1 br%2 pb%3 cl%4 cr%5]")
               .arg(data.GetItemTextW(i))
               .arg(item->BR())
               .arg(item->PageBreakBefore())
               .arg(item->ClearLeft())
               .arg(item->ClearRight())
               .toStdString();
  }
  return out;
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
