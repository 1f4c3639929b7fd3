// The cool-word editor on its own: captions and the effect list from the language document, the
// preview's speed, counter, zoom and frame commands, the toolbar's style conversions, and document storage.
#include "app/dialogs/animatewordedit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <atomic>

#include "controls/composite/toolbar.h"
#include "controls/widgets/colorbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/label.h"
#include "controls/widgets/spinedit.h"
#include "controls/widgets/toolbutton.h"
#include "gif/gifimage.h"
#include "ledscreen/base/eventnotify.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/document/docvalues.h"
#include "platform/base/clock.h"
#include "platform/base/timer.h"
#include "platform/system/dmservices.h"
#include "richtext/edit/rvedit.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"
#include "testsupport.h"
#include "realinput.h"

namespace tavrino::test {
namespace {

namespace x11 = tavrino::test::x11;

// Format_RGB32 pixels read back with alpha 255, as qRgb builds them, so tests can compare pixel()
// with qRgb values directly.
QImage Filled(int w, int h, QRgb color) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

// Serialises a GIF so that two of them can be compared byte for byte. The returned array keeps its
// own hold on the data after the local buffer is gone.
QByteArray GifBytes(gif::TGIFImage& gif) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  gif.SaveToStream(buffer);
  return buffer.data();
}

// Each test gets a fresh editor and its own services object. Timers run on the manual clock, so
// the preview moves on when a test calls TTimer::Advance and frame counts are exact.
class AnimateWordEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    // Switched on before the form exists, because the form's preview is already playing once it is
    // constructed.
    TTimer::UseManualClock(true);
    dm = std::make_unique<TDMServices>(TempRoot() + QStringLiteral("/animateword.ini"));
    form = std::make_unique<TfrmAnimateWord>();
  }
  void TearDown() override {
    // The reverse of the set-up order: the form goes while the services it was created under still
    // exist, and the real clock returns last.
    form.reset();
    dm.reset();
    TTimer::UseManualClock(false);
  }
  // A GIF of frames each filled with its own colour, as tall as asked.
  std::unique_ptr<gif::TGIFImage> Frames(int count, int w, int h) {
    auto gif = std::make_unique<gif::TGIFImage>();
    // Even indexes are green and odd ones red, so the first frame, which the counter shows as 001,
    // is green.
    for (int i = 0; i < count; ++i) AddGifFrame(*gif, Filled(w, h, i % 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0)), false, 30);
    return gif;
  }
  // What the preview displays right now, converted to RGB32 so that its pixels compare with qRgb
  // values.
  QImage Shown() { return form->ImgShow->pixmap().toImage().convertToFormat(QImage::Format_RGB32); }
  void Type(const QString& text) { QTest::keyClicks(form->Rve, text); }

  std::unique_ptr<TDMServices> dm;
  std::unique_ptr<TfrmAnimateWord> form;
};

TEST_F(AnimateWordEdit, CaptionsAndTheEffectsComeFromTheLanguageInEffectOrder) {
  EXPECT_EQ(form->windowTitle(), QStringLiteral("炫酷字编辑"));
  EXPECT_EQ(form->RzbtnOk->Caption(), QStringLiteral("保存"));
  EXPECT_EQ(form->lbAnimateMode->Caption(), QStringLiteral("动画特技:"));
  ASSERT_EQ(form->cboAnimateMode->Count(), 27);
  // The object stored with each entry equals its position, so a combo index can serve as the
  // effect number.
  for (int i = 0; i < 27; ++i) EXPECT_EQ(int(form->cboAnimateMode->Object(i)), i);
  EXPECT_EQ(form->cboAnimateMode->Item(14), QStringLiteral("跳跃"));
  EXPECT_EQ(form->cboAnimateMode->ItemIndex(), 0);

  // An effect other than the default 0, so that the check after the language change shows the
  // selection survives the new captions.
  form->SetModeIndex(14);
  EXPECT_EQ(form->Mode(), IntToGifMode(14));
  dm->LoadLanguage(QStringLiteral("Language\\English.xml"));
  // A local notifier the form was never handed; the form must still receive the message sent
  // through it.
  TEventNotify bus;
  bus.NotifyEvent(kMsgLanguageChanged);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Cool word editor"));
  EXPECT_EQ(form->cboAnimateMode->Count(), 27);
  EXPECT_EQ(form->cboAnimateMode->ItemIndex(), 14);
  EXPECT_EQ(form->cboAnimateMode->Item(14), QStringLiteral("Jump"));
  // At the default speed the interval is 60 ms: 1000 / 60 = 16.67, shown as 17.
  EXPECT_EQ(form->lbSpeedShow->Caption(), QStringLiteral(" 17 frames/s"));
}

TEST_F(AnimateWordEdit, TheCreationDefaults) {
  EXPECT_TRUE(form->RzToolbar1->isHidden());
  EXPECT_TRUE(form->edtWaitTime->isHidden());
  EXPECT_TRUE(form->seAnimateSpeed->isHidden());
  EXPECT_EQ(form->cboFonts->Text(), QStringLiteral("Tahoma"));
  EXPECT_EQ(form->cboFontSizes->Text(), QStringLiteral("10"));
  EXPECT_EQ(form->cboFontSizes->Count(), 95);
  EXPECT_EQ(form->cbFontColor->Count(), 8);
  // TColor holds red in its low byte, so 0x0000FF is red, the same colour as clRed below; a QRgb
  // has red in the high byte instead.
  EXPECT_EQ(form->cbFontColor->Selected(), TColor(0x0000FF));
  EXPECT_EQ(form->cboFontInterval->Text(), QStringLiteral("0"));
  EXPECT_EQ(form->cboLineInterval->Text(), QStringLiteral("100"));
  const rv::TFontInfo& style = *form->rvs->TextStyles().Items(0);
  EXPECT_EQ(style.FontName, QStringLiteral("Tahoma"));
  EXPECT_EQ(style.Size, 10);
  EXPECT_EQ(style.Color, clRed);
  EXPECT_EQ(style.BackColor, clBlack);
  EXPECT_TRUE(style.Unicode);
  EXPECT_EQ(form->Rve->Color, clBlack);
  EXPECT_EQ(form->ShowWidth(), 64);
  EXPECT_EQ(form->ShowHeight(), 32);
  EXPECT_EQ(form->ImgShow->size(), QSize(64, 32));
  EXPECT_TRUE(form->IsPlay());
}

// Pasted RTF brings no notes into a cool word: it has nowhere to show them.
TEST_F(AnimateWordEdit, PastedRtfLeavesNotesOut) {
  form->show();
  Type(QStringLiteral("ab"));
  // Counted after typing, so that the comparison at the end covers the paste alone: the bold
  // italic run must not add a text style either.
  const int before = form->rvs->TextStyles().Count();
  auto* data = new QMimeData;
  // A bold italic run, a plain x and a footnote. Only "boldx" may arrive; the note's text and its
  // mark must leave nothing behind.
  data->setData(QStringLiteral("text/rtf"),
                QByteArrayLiteral("{\\rtf1\\ansi {\\b\\i bold}x{\\footnote\\pard {\\super\\chftn} note}}"));
  // The clipboard takes ownership of the mime data, so the test must not delete it.
  QApplication::clipboard()->setMimeData(data);
  form->Rve->Paste();
  QString text;
  for (int i = 0; i < form->Rve->ItemCount(); ++i) {
    // In RichView a negative style number marks an item that is not text, which is how a note kept
    // as an item would show up.
    EXPECT_GE(form->Rve->GetItemStyle(i), 0) << i;
    text += form->Rve->GetItemTextW(i);
  }
  EXPECT_TRUE(text.endsWith(QStringLiteral("boldx"))) << text.toStdString();
  EXPECT_EQ(form->rvs->TextStyles().Count(), before);
}

TEST_F(AnimateWordEdit, SpeedLevelsSetTheShowTimerAndItsLabel) {
  EXPECT_EQ(form->Speed(), 10);
  EXPECT_EQ(form->tmrShow->Interval(), 60);
  EXPECT_EQ(form->lbSpeedShow->Caption(), QStringLiteral(" 17 帧/秒"));
  const struct {
    int Level, Interval;
    const char* Shown;
  } cases[] = {{1, 350, " 3 "}, {9, 80, " 12 "}, {15, 2, " 500 "}};
  // The label rounds 1000 / interval with halves going to the even number: 350 ms gives 2.86,
  // shown as 3, and 80 ms gives 12.5, shown as 12. Truncation would break the first case and
  // rounding halves up the second.
  for (const auto& c : cases) {
    // The spin edit is hidden from the user, yet setting its value still drives the timer and the
    // label.
    form->seAnimateSpeed->SetIntValue(c.Level);
    EXPECT_EQ(form->tmrShow->Interval(), c.Interval) << c.Level;
    EXPECT_EQ(form->lbSpeedShow->Caption(), QLatin1String(c.Shown) + QStringLiteral("帧/秒")) << c.Level;
  }
}

TEST_F(AnimateWordEdit, ThePreviewCountsFramesAndCentresThemInTheArea) {
  form->SetGif(Frames(21, 64, 16));
  // One interval at the default speed, hence one tick, which shows the first frame.
  TTimer::Advance(60);
  EXPECT_EQ(form->lbFrameShow->Caption(), QStringLiteral(" 001/021"));
  QImage shown = Shown();
  ASSERT_EQ(shown.size(), QSize(64, 32));
  // 16 rows high in an area 32 high: rows 8 to 23.
  EXPECT_EQ(shown.pixel(10, 7), qRgb(0, 0, 0));
  EXPECT_EQ(shown.pixel(10, 8), qRgb(0, 255, 0));
  EXPECT_EQ(shown.pixel(10, 23), qRgb(0, 255, 0));
  EXPECT_EQ(shown.pixel(10, 24), qRgb(0, 0, 0));
  // Twenty more ticks show frames 2 to 21. Count is back at 0 as soon as the last frame is up, so
  // the tick after that starts over at 001.
  for (int i = 0; i < 20; ++i) TTimer::Advance(60);
  EXPECT_EQ(form->lbFrameShow->Caption(), QStringLiteral(" 021/021"));
  EXPECT_EQ(form->Count(), 0);
  TTimer::Advance(60);
  EXPECT_EQ(form->lbFrameShow->Caption(), QStringLiteral(" 001/021"));

  // A taller GIF shows its middle rows.
  auto tall = std::make_unique<gif::TGIFImage>();
  QImage striped = Filled(64, 40, qRgb(255, 0, 0));
  // With 40 rows in an area of 32, (40 - 32) / 2 = 4 rows are cut at the top and at the bottom.
  // Rows 4 and 35 are therefore the first and last visible ones, landing on rows 0 and 31.
  for (int x = 0; x < 64; ++x) striped.setPixel(x, 4, qRgb(0, 0, 255)), striped.setPixel(x, 35, qRgb(0, 0, 255));
  AddGifFrame(*tall, striped, false, 30);
  form->SetGif(std::move(tall));
  form->ShowWordFrame(1);
  shown = Shown();
  EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(shown.pixel(0, 31), qRgb(0, 0, 255));
  EXPECT_EQ(shown.pixel(0, 1), qRgb(255, 0, 0));

  // A frame number above the count: black, the counter follows.
  form->ShowWordFrame(5);
  EXPECT_EQ(form->lbFrameShow->Caption(), QStringLiteral(" 005/001"));
  EXPECT_EQ(Shown().pixel(0, 0), qRgb(0, 0, 0));
}

TEST_F(AnimateWordEdit, FrameCommandsZoomPauseAndWait) {
  form->SetGif(Frames(5, 64, 32));
  form->BtnPauseClick();
  // Time for ten ticks at 60 ms; while paused none of them may advance the count.
  TTimer::Advance(600);
  EXPECT_EQ(form->Count(), 0);
  form->BtnFastForwardClick();
  form->BtnFastForwardClick();
  EXPECT_EQ(form->Count(), 2);
  // Skipping forward goes to the last frame, and a further step stays at 5 instead of wrapping to
  // the start as playback does.
  form->BtnSkipForwardClick();
  form->BtnFastForwardClick();
  EXPECT_EQ(form->Count(), 5);
  EXPECT_EQ(form->lbFrameShow->Caption(), QStringLiteral(" 005/005"));
  // The mirror case: back to frame 1, where a further step back stays.
  form->BtnSkipBackwardClick();
  form->BtnRewindClick();
  EXPECT_EQ(form->Count(), 1);
  form->BtnPlayClick();
  form->BtnFastForwardClick();  // only while paused
  EXPECT_EQ(form->Count(), 1);
  // Without a GIF there is no last frame to skip to, so the count stays 0.
  form->SetGif(nullptr);
  form->BtnSkipForwardClick();
  EXPECT_EQ(form->Count(), 0);

  // The zoom step is limited to -3 to 3: five steps in stop at 3, and eight steps out from there
  // stop at -3 rather than reaching -5.
  for (int i = 0; i < 5; ++i) form->BtnZoomInClick();
  EXPECT_EQ(form->Step(), 3);
  for (int i = 0; i < 8; ++i) form->BtnZoomOutClick();
  EXPECT_EQ(form->Step(), -3);
  form->BtnViewClick();
  EXPECT_EQ(form->Step(), 0);

  // A pause after the last frame: 1.5 s on the tick clock.
  std::atomic<uint32_t> now{5000};  // read by the screen timer thread too
  // The source refers to the local variable, so it must be reset before this test returns. Keep to
  // EXPECT in between: a failing ASSERT would leave early with the reference still installed.
  SetTickSource([&now] { return now.load(); });
  form->edtWaitTime->setText(QStringLiteral("1.5"));
  EXPECT_EQ(form->WaiteTime(), 1500);
  form->SetGif(Frames(2, 64, 32));
  // Two ticks show both frames and bring the count back to 0. The wait is measured on the tick
  // source, which Advance does not move, so the next tick still holds frame 2.
  TTimer::Advance(120);
  EXPECT_EQ(form->Count(), 0);
  TTimer::Advance(60);
  EXPECT_EQ(form->lbFrameShow->Caption(), QStringLiteral(" 002/002"));
  // One millisecond short of the 1500 ms wait, so the last frame must still be held; the next
  // millisecond releases it.
  now += 1499;
  TTimer::Advance(60);
  EXPECT_EQ(form->lbFrameShow->Caption(), QStringLiteral(" 002/002"));
  now += 1;
  TTimer::Advance(60);
  EXPECT_EQ(form->lbFrameShow->Caption(), QStringLiteral(" 001/002"));
  SetTickSource({});
}

TEST_F(AnimateWordEdit, ToolbarChoicesStyleTheSelectionAndTheCaretShowsTheStyle) {
  form->resize(680, 440);
  form->show();
  Type(QStringLiteral("ab"));
  // Selects everything typed, so that the toolbar choices apply to existing text.
  QTest::keyClick(form->Rve, Qt::Key_A, Qt::ControlModifier);
  form->cboFontSizes->SetItemIndex(form->cboFontSizes->findText(QStringLiteral("16")));
  // The argument tells the handler which choice to apply: here 6 goes with the font size and 7
  // with the colour.
  form->btnApplyTextClick(6);
  form->cbFontColor->SetItemIndex(2);  // Lime
  form->btnApplyTextClick(7);
  const rv::TFontInfo& style = *form->rvs->TextStyles().Items(form->Rve->GetItemStyle(0));
  EXPECT_EQ(style.Size, 16);
  EXPECT_EQ(style.Color, TColor(0x00FF00));
  EXPECT_TRUE(style.Unicode);
  form->BtnRightJustify->SetDown(true);
  form->btnApplyParaClick(1);
  EXPECT_EQ(form->rvs->ParaStyles().Items(form->Rve->GetItemPara(0))->Alignment, rv::rvaRight);

  // A size the box does not offer becomes the fallback's when the caret enters it.
  rv::TFontInfo* odd = form->rvs->TextStyles().AddFont(QStringLiteral("Tahoma"), 150, clRed, clBlack, 0);
  // The style just added is the last in the list, so this is its number.
  const int oddNo = form->rvs->TextStyles().Count() - 1;
  form->Rve->AddNL(QStringLiteral("x"), oddNo, 0);
  // RichView must lay out an item added by AddNL before the caret can move into it.
  form->Rve->Format();
  QTest::keyClick(form->Rve, Qt::Key_End, Qt::ControlModifier);
  // The style itself is changed from 150 to 10, not merely the text in the box.
  EXPECT_EQ(odd->Size, 10);
  EXPECT_EQ(form->cboFontSizes->Text(), QStringLiteral("10"));
}

TEST_F(AnimateWordEdit, ThePackedDocumentRoundTripsAndBadDataChangesNothing) {
  form->show();
  form->Rve->InsertText(QStringLiteral("炫酷"));
  QBuffer packed;
  packed.open(QIODevice::WriteOnly);
  form->SaveWordDocument(packed, true);
  const QByteArray bytes = packed.data();
  // Checked in both directions: unpacking gives back the document, and packing the same document
  // again yields identical bytes.
  EXPECT_EQ(TfrmAnimateWord::UnpackWordStream(bytes), form->DocumentRVF());
  EXPECT_EQ(TfrmAnimateWord::PackWordStream(form->DocumentRVF()), bytes);

  TfrmAnimateWord other;
  QBuffer in;
  in.setData(bytes);
  in.open(QIODevice::ReadOnly);
  other.LoadWordDocument(&in, true);
  EXPECT_EQ(other.DocumentRVF(), form->DocumentRVF());

  const QByteArray before = other.DocumentRVF();
  // A short malformed stream, whose length is given because it contains zero bytes, and a properly
  // packed one whose content is no document. Both must throw before the loaded document is
  // touched.
  for (const QByteArray& bad : {QByteArray("\x05\x00\x00\x00xx", 6), PackRVF(QByteArray("not a document"))}) {
    QBuffer corrupt;
    corrupt.setData(bad);
    corrupt.open(QIODevice::ReadOnly);
    EXPECT_THROW(other.LoadWordDocument(&corrupt, true), Exception);
    EXPECT_EQ(other.DocumentRVF(), before);
  }
  // An empty stream is not an error, unlike a corrupt one: loading it leaves at most one item.
  QBuffer empty;
  other.LoadWordDocument(&empty, true);
  EXPECT_EQ(other.Rve->ItemCount() <= 1, true);
}

TEST_F(AnimateWordEdit, TheSynchronousBuildDrawsTheWordAndAnEmptyWordIsOneBlackFrame) {
  form->SetShowWidth(96);
  form->SetShowHeight(24);
  form->BuildGifAndShow(IntToGifMode(0));
  // Nothing has been typed yet, so the build yields a single frame, at the size set above rather
  // than the default 64 by 32.
  ASSERT_EQ(form->Gif().Images().Count(), 1);
  EXPECT_EQ(form->Gif().Width(), 96);
  EXPECT_EQ(form->Gif().Height(), 24);
  EXPECT_EQ(form->Bmp().size(), QSize(96, 24));

  Type(QStringLiteral("Hi"));
  form->BuildGifAndShow(IntToGifMode(0));
  EXPECT_EQ(form->Gif().Images().Count(), 21);
  EXPECT_EQ(form->Bmp().width(), 96);
  EXPECT_FALSE(form->AllInfo().FItems.empty());
}

TEST_F(AnimateWordEdit, ARebuildReportsHowFarItIsAndStopsWhenAsked) {
  Type(QStringLiteral("Jump"));
  form->BuildGifAndShow(IntToGifMode(14));
  const QImage word = form->Bmp();
  std::vector<int> shares;
  // Each build works on its own clone, so neither can alter the form's copy that the other starts
  // from.
  auto info = CloneTxtInfo(form->AllInfo());
  // The callback runs once per frame here, 70 calls for 70 frames; returning true lets the build
  // go on.
  auto whole = BuildWordGif(word, *info, IntToGifMode(14), 64, 32, [&](int Percent) {
    shares.push_back(Percent);
    return true;
  });
  EXPECT_EQ(whole->Images().Count(), 70);
  // Must be an ASSERT, since back() on an empty vector is undefined.
  ASSERT_EQ(shares.size(), 70u);
  EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
  // The shares rise in order and end at 99, so the callback never reports 100.
  EXPECT_EQ(shares.back(), 99);
  // The same word, layout, effect and size must give the same bytes as the form's own build.
  EXPECT_EQ(GifBytes(*whole), GifBytes(form->Gif()));
  // Refusing at the first report still returns a GIF, only with fewer frames; how many were
  // finished is left open.
  auto stopped = BuildWordGif(word, *CloneTxtInfo(form->AllInfo()), IntToGifMode(14), 64, 32,
                              [](int) { return false; });
  EXPECT_LT(stopped->Images().Count(), 70);
}

// Shift+Tab, which X11 sends as Backtab with no text, types in the cool word what Tab types, also in place of
// a selection.
TEST_F(AnimateWordEdit, ShiftTabTypesWhatTabTypesAlsoInPlaceOfTheSelection) {
  QString afterTab;
  // The order matters: the Tab pass records the text that the Shift+Tab pass is compared with.
  for (const Qt::KeyboardModifiers keys : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
    SCOPED_TRACE(keys ? "Shift+Tab" : "Tab");
    form->Rve->Clear();
    form->Rve->Format();
    Type(QStringLiteral("ab"));
    // Offsets in a text item start at 1: in "ab" position 2 is before the b and 3 after it, so
    // only the b is selected.
    form->Rve->SetSelectionBounds(0, 2, 0, 3);
    ASSERT_EQ(form->Rve->GetSelTextW(), "b");
    // Sent as a real X11 key, because a key event made by QTest would skip the platform's
    // translation to Backtab.
    x11::Key(form->Rve, Qt::Key_Tab, keys);
    QString text;
    for (int i = 0; i < form->Rve->ItemCount(); ++i)
      text += form->Rve->GetItemStyle(i) == rv::rvsTab ? QStringLiteral("[T]") : form->Rve->GetItemTextW(i);
    EXPECT_FALSE(text.contains(QLatin1Char('b'))) << text.toStdString();
    // Together with the check above: the b is gone and something has taken its place, whether a
    // tab item or plain characters.
    EXPECT_NE(text, "a") << "something was typed";
    if (!keys)
      afterTab = text;
    else
      EXPECT_EQ(text, afterTab);
  }
}

}  // namespace
}  // namespace tavrino::test
