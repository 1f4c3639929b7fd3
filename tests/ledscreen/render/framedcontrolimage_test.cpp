// Rich text prints a control it holds as a picture of the control; the framed edits of the control library
// are controls of their own, not plain edits, and must look like themselves in that picture.
#include <gtest/gtest.h>

#include <QImage>

#include "controls/widgets/edit.h"
#include "controls/widgets/memo.h"
#include "controls/widgets/spinedit.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvctrlimage.h"
#include "testsupport.h"

namespace {

TEST(FramedControlImages, FramedEditsLookAsTheyPaintThemselves) {
  QWidget host;
  host.resize(200, 80);
  auto* spin = new tavrino::rz::TRzSpinEdit(&host);
  spin->setGeometry(5, 5, 100, 24);
  spin->SetText(QStringLiteral("12"));
  auto* edit = new tavrino::rz::TRzEdit(&host);
  edit->setGeometry(5, 40, 100, 24);
  edit->SetText(QStringLiteral("text"));
  edit->SetFrameVisible(true);
  // A framed memo draws its own frame and wraps its words; the plain memo's image does neither.
  auto* memo = new tavrino::rz::TRzMemo(&host);
  memo->setGeometry(110, 5, 80, 70);
  memo->SetText(QStringLiteral("a memo line long enough to wrap"));
  memo->SetFrameVisible(true);
  memo->SetColor(tavrino::clYellow);
  const struct {
    QWidget* Control;
    const char* Name;
  } cases[] = {{spin, "spinedit"}, {edit, "framededit"}, {memo, "framedmemo"}};
  for (const auto& c : cases) {
    if (auto* framed = dynamic_cast<tavrino::rz::TRzCustomEdit*>(c.Control)) framed->SetColor(tavrino::clYellow);
    const auto image = tavrino::rv::GetControlImage(*c.Control, tavrino::clWhite);
    image->Image.save(tavrino::test::OutputPath(QStringLiteral("controlimage_%1.png").arg(QLatin1String(c.Name))));
    QImage own(c.Control->size(), QImage::Format_RGB32);
    own.fill(Qt::white);
    c.Control->render(&own);
    // The spin buttons, the own frame and the right-aligned number are all there.
    EXPECT_EQ(image->Image.convertToFormat(QImage::Format_RGB32), own) << c.Name;
  }
}

}  // namespace
