/*
 * Checks how the viewer control and its document data work together. The data object takes
 * options, colour, margins and scroll steps from the control, and passes events such as jumps,
 * hyperlinks, hints and picture saving to the control's callbacks. Most tests set fields on the
 * control, call the data object directly and read the result from either side. Where a callback is
 * optional, the test covers the answer without it as well as its effect. Several tests also check
 * that state lent out for one call or one pass is put back afterwards.
 */
#include "richtext/viewer/rvrvdata.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <stdexcept>

#include "richtext/base/rvcanvas.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/style/rvdocparams.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/daruzade.h"
#include "rvviewerhost.h"

using namespace tavrino::rv;
using tavrino::clNone;
using tavrino::clWhite;
using tavrino::clWindow;

namespace {

using test::TViewer;

TEST(Viewer, DefaultsAreThoseFormsRelyOn) {
  TCustomDaruZade v;
  EXPECT_EQ(v.Options, 0x0019FC25u);
  EXPECT_EQ(v.RVFOptions, 0x00018083u);
  EXPECT_EQ(v.RTFOptions, 0x001Eu);
  EXPECT_EQ(v.Flags, 0x1A05u);
  EXPECT_EQ(v.Color, clNone);
  // Only the sum of the four margins is checked, not how it is divided among them.
  EXPECT_EQ(v.LeftMargin + v.RightMargin + v.TopMargin + v.BottomMargin, 20);
  EXPECT_EQ(v.Delimiters.size(), 31);
  EXPECT_EQ(v.Delimiters.front(), u' ');
  EXPECT_EQ(v.Delimiters.back(), QChar(0x2026));
  EXPECT_EQ(v.NoteText, "?");
  EXPECT_EQ(v.BorderStyle(), bsSingle);
  EXPECT_EQ(v.size(), QSize(100, 40));
  EXPECT_EQ(v.VSmallStep(), 10);
  EXPECT_FALSE(v.DocParametersAssigned());
  // The order matters: asking with true creates the parameters, after which neither this check nor
  // the one before it could hold.
  EXPECT_EQ(v.RVData->GetDocParameters(false), nullptr) << "asking without creating leaves none";
  EXPECT_NE(v.RVData->GetDocParameters(true), nullptr);
  EXPECT_TRUE(v.DocParametersAssigned());
  // The document answers from the control, so a change through either side is one setting.
  v.RVData->SetOptions(rvoTagsArePChars);
  EXPECT_EQ(v.Options, unsigned(rvoTagsArePChars));
  EXPECT_EQ(v.RVData->GetDelimiters(), TCustomDaruZade::DefaultDelimiters);
}

// A colour set on the control wins, then the style sheet's, then the window colour. The control
// starts at clNone, which is what lets the lower levels show through.
TEST(Viewer, ColourFallsBackToTheStyleSheetThenTheWindow) {
  TCustomDaruZade v;
  EXPECT_EQ(v.GetEffectiveColor(), clWindow);
  TRVStyle style;
  style.Color = 0x123456;
  v.SetStyle(&style);
  EXPECT_EQ(v.GetEffectiveColor(), 0x123456);
  EXPECT_EQ(v.RVData->GetColor(), 0x123456);
  v.Color = 0xFF;
  EXPECT_EQ(v.RVData->GetColor(), 0xFF);
  // The style sheet was declared after the viewer and is destroyed first, so it is detached while
  // both still exist.
  v.SetStyle(nullptr);
}

// The step grows just enough to bring the height down to 32000 units: 400000 / 13 = 30769 fits,
// and 640000 needs 20 because 640000 / 19 = 33684 does not. A step that has grown returns to 10
// when the document is short, but a smaller one is kept.
TEST(ViewerData, VerticalStepKeepsTheRangeWithin32000Units) {
  struct Case {
    int docHeight, startStep;
    bool barVisible;
    int expectedStep;
  };
  const Case cases[] = {
      {400000, 10, true, 13},   // 400000 / 12 = 33333 is still too many units
      {320000, 10, true, 10},   // exactly 32000 units
      {640000, 10, true, 20},
      {400000, 10, false, 10},  // no bar, no change
      {1000, 13, true, 10},     // a short document goes back to the default step
      {1000, 8, true, 8},       // a step below the default stays
  };
  for (const Case& c : cases) {
    // A new viewer for each case, so that a step changed by one does not become the start of the
    // next.
    TViewer v;
    v.SetVScrollVisible(c.barVisible);
    v.SetVSmallStep(c.startStep);
    // The height is set by hand, so no text has to be laid out to reach these sizes.
    v.Data().DocumentHeight = c.docHeight;
    v.Data().AdjustVScrollUnits();
    EXPECT_EQ(v.VSmallStep(), c.expectedStep) << c.docHeight << " from step " << c.startStep;
  }
}

TEST(ViewerData, ShortDocumentsAreCentredOrBottomAligned) {
  struct Case {
    TRVVerticalAlign align;
    int docHeight;
    int extra;
  };
  TViewer v;
  // The expected shifts are worked out from the real viewport. With a height of 100, a 20 px
  // document moves down 40 when centred and 80 at the bottom; one taller than the viewport gets 0,
  // never a negative shift.
  const int h = v.viewport()->height();
  const Case cases[] = {{rvveraTop, 20, 0},
                        {rvveraMiddle, 20, (h - 20) / 2},
                        {rvveraBottom, 20, h - 20},
                        {rvveraMiddle, h + 50, 0},
                        {rvveraBottom, h + 50, 0}};
  for (const Case& c : cases) {
    v.VAlign = c.align;
    v.Data().DocumentHeight = c.docHeight;
    EXPECT_EQ(v.Data().GetRVDataExtraVOffs(), c.extra) << int(c.align) << " " << c.docHeight;
    int left = -1, top = -1;
    v.Data().GetOrigin(left, top);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, c.extra);
  }
  // The offset is the scroll position in pixels less the alignment shift.
  v.VAlign = rvveraTop;
  v.Data().DocumentHeight = 5000;
  v.Data().SetDocumentAreaSize(150, 5000, true);
  // Position 7 at a step of 10 px is 70 px, and top alignment takes nothing off it.
  v.SetVPos(7, true);
  EXPECT_EQ(v.Data().GetVOffs(), 70);
}

// The width is passed on in pixels and the height in steps of 10 px, so 1001 px needs 101 steps
// and 1000 px exactly 100. Rounding down would leave the last pixel out of reach.
TEST(ViewerData, AreaSizeIsPassedInWholeStepsRoundedUp) {
  TViewer v;
  v.Data().SetDocumentAreaSize(300, 1001, true);
  EXPECT_EQ(v.AreaWidth(), 300);
  EXPECT_EQ(v.AreaHeight(), 101);
  v.Data().SetDocumentAreaSize(300, 1000, true);
  EXPECT_EQ(v.AreaHeight(), 100);
  // While scrolling is suspended the position stays.
  v.Data().State |= rvstNoScroll;
  v.Data().ScrollTo(300, true);
  v.Data().HScrollTo(50);
  EXPECT_EQ(v.VScrollPos(), 0);
  EXPECT_EQ(v.HScrollPos(), 0);
  v.Data().State &= ~rvstNoScroll;
  // The same two calls now take effect: 300 px down is 30 steps, while the horizontal position
  // stays in pixels.
  v.Data().ScrollTo(300, true);
  v.Data().HScrollTo(50);
  EXPECT_EQ(v.VScrollPos(), 30);
  EXPECT_EQ(v.HScrollPos(), 50);
}

TEST(ViewerData, FormattingLaysOutTheDocumentInTheControl) {
  TViewer v;
  for (int i = 0; i < 40; ++i) v.Data().AddNL(QStringLiteral("line %1").arg(i), 0, 0);
  v.Format();
  // Forty lines of 13 px make 520, and the margins must add to that, hence the strict comparison.
  EXPECT_GT(v.DocumentHeight(), 40 * 13);
  const int step = v.VSmallStep();
  // Adding step - 1 before dividing rounds up: with a step of 10, 530 px gives 53 and 531 px gives
  // 54.
  EXPECT_EQ(v.AreaHeight(), (v.DocumentHeight() + step - 1) / step) << "scroll range in whole steps";
  EXPECT_TRUE(v.verticalScrollBar()->maximum() > 0);
  // Text starts at the margins.
  EXPECT_EQ((*v.Data().DrawItems)[0]->Left, v.LeftMargin);
  EXPECT_EQ((*v.Data().DrawItems)[0]->Top, v.TopMargin);
  // Animation starts on formatting only when asked to.
  EXPECT_FALSE(v.AnimationRunning());
  // Changing the mode starts nothing by itself; the next Format does.
  v.AnimationMode = rvaniOnFormat;
  v.Format();
  EXPECT_TRUE(v.AnimationRunning());
  v.Data().Clear();
  EXPECT_FALSE(v.AnimationRunning()) << "clearing stops an animation started by formatting";
}

// Pictures and bullets have separate style numbers for their clickable forms, so reading a link
// has to switch the number. Text style 0 and an item that is already a hotspot keep theirs.
TEST(ViewerData, HyperlinksReadAsHotItems) {
  struct Case {
    int styleIn, styleOut;
  };
  const Case cases[] = {{rvsPicture, rvsHotPicture}, {rvsBullet, rvsHotspot}, {0, 0}, {rvsHotspot, rvsHotspot}};
  TViewer v;
  for (const Case& c : cases) {
    int style = c.styleIn;
    TRVTag tag;
    TRVRawByteString name;
    v.Data().ReadHyperlink("http://x", "", rvlfRTF, style, tag, name);
    EXPECT_EQ(style, c.styleOut) << c.styleIn;
  }
  // The callback sees the hot style and may change the tag.
  int seenStyle = 0;
  v.OnReadHyperlink = [&](TCustomDaruZade* sender, const QString& target, const QString&, TRVLoadFormat, int& styleNo,
                          TRVTag& itemTag, TRVRawByteString&) {
    EXPECT_EQ(sender, &v);
    seenStyle = styleNo;
    itemTag = target;
  };
  // Starts again from the plain picture style, so the hot style seen in the callback can only come
  // from the conversion done before it is called.
  int style = rvsPicture;
  TRVTag tag;
  TRVRawByteString name;
  v.Data().ReadHyperlink("http://x", "", rvlfRTF, style, tag, name);
  EXPECT_EQ(seenStyle, rvsHotPicture);
  EXPECT_EQ(tag, TRVTag(QStringLiteral("http://x")));
}

TEST(ViewerData, HyperlinksWriteTheHintAndTheTarget) {
  TViewer v;
  v.Data().AddNL("link", 0, 0);
  v.Data().GetItem(0)->Hint = "a";
  int urlCalls = 0;
  v.OnURLNeeded = [&](TCustomDaruZade*, int id, QString& url) {
    ++urlCalls;
    url = QStringLiteral("u%1").arg(id);
  };
  // Both strings start with old content to show that they are replaced, not appended to.
  QString target = "old", extras = "old";
  v.Data().WriteHyperlink(3, &v.Data(), 0, rvsfHTML, target, extras);
  EXPECT_EQ(extras, "title=\"a\"");
  EXPECT_EQ(target, "u3");
  // A write callback decides alone.
  v.OnWriteHyperlink = [&](TCustomDaruZade*, int, TCustomRVData*, int, TRVSaveFormat, QString& t, QString& e) {
    EXPECT_EQ(e, "title=\"a\"");
    t = "w";
  };
  // The write callback already finds the hint in the extras. The URL callback is still assigned
  // but is not asked, so its count stays at 1.
  v.Data().WriteHyperlink(3, &v.Data(), 0, rvsfHTML, target, extras);
  EXPECT_EQ(target, "w");
  EXPECT_EQ(urlCalls, 1);
  // Without a hint nothing extra is written.
  v.Data().GetItem(0)->Hint.clear();
  // With the write callback gone, the target comes from the URL callback again: id 4 gives "u4".
  v.OnWriteHyperlink = nullptr;
  v.Data().WriteHyperlink(4, &v.Data(), 0, rvsfRTF, target, extras);
  EXPECT_EQ(extras, "");
  EXPECT_EQ(target, "u4");
}

TEST(ViewerData, JumpsArriveAfterTheCurrentEvent) {
  TViewer v;
  std::vector<int> jumps;
  v.OnJump = [&](TCustomDaruZade* sender, int id) {
    EXPECT_EQ(sender, &v);
    jumps.push_back(id);
  };
  EXPECT_TRUE(v.Data().IsAssignedJump());
  // The call only queues the jump, so the handler has not run when it returns; sending the posted
  // events delivers it.
  v.Data().DoJump(7);
  EXPECT_TRUE(jumps.empty());
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(jumps, std::vector<int>{7});
  // A jump still queued when the viewer goes is dropped.
  auto gone = std::make_unique<TViewer>();
  gone->OnJump = [&](TCustomDaruZade*, int id) { jumps.push_back(id); };
  gone->Data().DoJump(8);
  gone.reset();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(jumps, std::vector<int>{7});
}

// The inputs start with values that differ from the expected answer, or that must survive, so a
// relay that writes and one that leaves its argument alone can be told apart.
TEST(ViewerData, RelaysAnswerTheirDefaultsWithoutCallbacks) {
  TViewer v;
  TDaruZadeRVData& d = v.Data();
  d.AddNL("x", 0, 0);
  EXPECT_EQ(d.GetURL(1), "");
  EXPECT_EQ(d.SaveComponentToFile("p", nullptr, rvsfHTML), "");
  TRVRawByteString text = "keep";
  EXPECT_FALSE(d.SaveItemToFile("p", &d, 0, rvsfHTML, true, text));
  EXPECT_EQ(text, "keep");
  bool invalid = true;
  EXPECT_EQ(d.ImportPicture("f.png", 1, 1, invalid), nullptr);
  EXPECT_TRUE(invalid) << "untouched without a callback";
  EXPECT_EQ(d.RVFControlNeeded("c", TRVTag()), nullptr);
  EXPECT_EQ(d.RVFImageListNeeded(1), nullptr);
  QString location;
  bool doDefault = false;
  d.HTMLSaveImage(&d, 0, "p", clWhite, location, doDefault);
  EXPECT_TRUE(doDefault);
  EXPECT_FALSE(d.IsAssignedRVMouseDown() || d.IsAssignedRVMouseUp() || d.IsAssignedJump());
  // There is nothing to compare here: with no handler assigned these calls just have to return.
  d.DoRVMouseMove(1);
  d.DoRVMouseUp(Qt::LeftButton, {}, 0, 0, 0);

  // With callbacks: a cleared do-default flag means the callback saved the item.
  v.OnSaveItemToFile = [](TCustomDaruZade*, const QString&, TCustomRVData*, int, TRVSaveFormat, bool,
                          TRVRawByteString& out, bool& dd) {
    out = "mine";
    dd = false;
  };
  // The result is the opposite of the callback's do-default flag: cleared means saved, so the
  // answer is true.
  EXPECT_TRUE(d.SaveItemToFile("p", &d, 0, rvsfHTML, true, text));
  EXPECT_EQ(text, "mine");
  // A callback marks the picture invalid through the control; the flag is reset afterwards.
  v.OnImportPicture = [](TCustomDaruZade* s, const QString&, int, int) -> std::unique_ptr<TGraphic> {
    s->CurPictureInvalid = true;
    return nullptr;
  };
  // Starts false, so the true below must have come from the control's flag, which is then cleared
  // so that it does not carry over to the next picture.
  invalid = false;
  d.ImportPicture("f.png", 1, 1, invalid);
  EXPECT_TRUE(invalid);
  EXPECT_FALSE(v.CurPictureInvalid);
}

// The item's own hint is tried first, and the callback may edit it in place. The hint from above
// is used when the outcome is empty, or when the item number is -1 and there is no item to ask.
TEST(ViewerData, ItemHintsComeFromTheItemThenTheCallbackThenAbove) {
  TViewer v;
  TDaruZadeRVData& d = v.Data();
  d.AddNL("x", 0, 0);
  d.GetItem(0)->Hint = "item";
  EXPECT_EQ(d.GetItemHint(&d, 0, "upper"), "item");
  EXPECT_EQ(d.GetItemHint(&d, -1, "upper"), "upper");
  v.OnItemHint = [](TCustomDaruZade*, TCustomRVData*, int, QString& hint) { hint += "+"; };
  EXPECT_EQ(d.GetItemHint(&d, 0, "upper"), "item+");
  v.OnItemHint = [](TCustomDaruZade*, TCustomRVData*, int, QString& hint) { hint.clear(); };
  EXPECT_EQ(d.GetItemHint(&d, 0, "upper"), "upper");
}

TEST(ViewerData, SavingAPictureNamesTheItemOnlyDuringTheCallback) {
  TViewer v;
  TDaruZadeRVData& d = v.Data();
  d.AddNL("x", 0, 0);
  // -5 is neither the item number expected in the callback nor the resting value -1, so a callback
  // that never ran would be noticed.
  int itemNoSeen = -5;
  void* dataSeen = nullptr;
  v.OnSaveImage2 = [&](TCustomDaruZade*, const TGraphic*, TRVSaveFormat, const QString&, const QString&, int&,
                       QString& location, bool& doDefault) {
    itemNoSeen = v.Style()->ItemNo;
    dataSeen = v.Style()->RVData;
    location = "img.png";
    doDefault = false;
  };
  int no = 0;
  QString location;
  bool doDefault = true;
  d.SaveImage2(&d, 0, nullptr, rvsfHTML, "p", "i", no, location, doDefault);
  EXPECT_EQ(itemNoSeen, 0);
  EXPECT_EQ(dataSeen, &d);
  EXPECT_EQ(location, "img.png");
  EXPECT_FALSE(doDefault);
  // Null and -1 are the resting values. Left set, they would make later code take this item for
  // the one being saved.
  EXPECT_EQ(v.Style()->RVData, nullptr);
  EXPECT_EQ(v.Style()->ItemNo, -1);
  // Also when the callback throws.
  v.OnSaveImage2 = [](TCustomDaruZade*, const TGraphic*, TRVSaveFormat, const QString&, const QString&, int&,
                      QString&, bool&) { throw std::runtime_error("disk full"); };
  // The exception must reach the caller, and the two fields must be reset on the way out as well.
  EXPECT_THROW(d.SaveImage2(&d, 0, nullptr, rvsfHTML, "p", "i", no, location, doDefault), std::runtime_error);
  EXPECT_EQ(v.Style()->RVData, nullptr);
  EXPECT_EQ(v.Style()->ItemNo, -1);
}

// Repeating the same text does not count as showing it again; a different text does. An empty hint
// clears both the remembered text and the tooltip.
TEST(ViewerData, AHintIsShownOnceUntilItChanges) {
  TViewer v;
  v.Data().SetControlHint("tip");
  v.Data().SetControlHint("tip");
  EXPECT_EQ(v.Data().HintShows(), 1);
  EXPECT_EQ(v.toolTip(), "tip");
  v.Data().SetControlHint("other");
  EXPECT_EQ(v.Data().HintShows(), 2);
  v.Data().SetControlHint("");
  EXPECT_EQ(v.Data().ShownHint(), "");
  EXPECT_EQ(v.toolTip(), "");
}

TEST(ViewerData, ExtraDocumentsAreCopiedIn) {
  TViewer v;
  TDaruZadeRVData& d = v.Data();
  EXPECT_EQ(d.GetExtraDocuments(), nullptr) << "not made by asking";
  TRVExtraDocumentList* own = d.GetExtraDocumentsList();
  ASSERT_NE(own, nullptr);
  TViewer a, b;
  *own = {{"a", a.RVData.get()}, {"b", b.RVData.get()}};
  // The list is handed its own address, so the copy must not empty the target before reading the
  // source.
  d.SetExtraDocumentsList(own);
  EXPECT_EQ(*d.GetExtraDocuments(), (TRVExtraDocumentList{{"a", a.RVData.get()}, {"b", b.RVData.get()}}));
  const TRVExtraDocumentList other{{"c", nullptr}};
  d.SetExtraDocumentsList(&other);
  EXPECT_EQ(*d.GetExtraDocuments(), other);
  EXPECT_EQ(d.GetExtraDocuments(), own) << "copied into the same list";
  // Null empties the list but does not remove it, so the pointer can still be followed on the next
  // line.
  d.SetExtraDocumentsList(nullptr);
  EXPECT_TRUE(d.GetExtraDocuments()->empty());
}

TEST(ViewerData, OneDragAtATime) {
  TViewer v;
  TDaruZadeRVData& d = v.Data();
  EXPECT_TRUE(d.CanStartDragging());
  QObject* source1 = nullptr;
  int effects = 0;
  EXPECT_TRUE(d.PrepareOleDrag(source1, effects));
  EXPECT_EQ(effects, 1);
  ASSERT_NE(source1, nullptr);
  EXPECT_TRUE(d.IsDragging());
  EXPECT_FALSE(d.CanStartDragging());
  // A second request while a drag is running is refused, yet it still hands back the source of the
  // running drag.
  QObject* source2 = nullptr;
  EXPECT_FALSE(d.PrepareOleDrag(source2, effects));
  EXPECT_EQ(source2, source1);
  d.FinishOleDrag(false);
  EXPECT_FALSE(d.IsDragging());
  // The drag has been finished by now, so the refusals below come from the option alone, and no
  // source is made.
  v.Options |= rvoDisallowDrag;
  EXPECT_FALSE(d.CanStartDragging());
  QObject* source3 = nullptr;
  EXPECT_FALSE(d.PrepareOleDrag(source3, effects));
  EXPECT_EQ(source3, nullptr);

  d.InitDragging(100, 100);
  // The threshold is half the system drag distance, rounded up: a distance of 10 gives 11 / 2 = 5.
  // Moving 4 px on both axes is not enough, while 5 px on one axis is, in either direction.
  const int half = (QApplication::startDragDistance() + 1) / 2;
  EXPECT_FALSE(d.IsDragDistanceReached(100 + half - 1, 100 - half + 1));
  EXPECT_TRUE(d.IsDragDistanceReached(100 + half, 100));
  EXPECT_TRUE(d.IsDragDistanceReached(100, 100 - half));
}

TEST(ViewerData, ReaderMappingsLiveForOneRead) {
  TViewer v;
  TDaruZadeRVData& d = v.Data();
  std::unique_ptr<TRVIntegerList>*text = nullptr, *para = nullptr, *list = nullptr;
  TRVStyleUnits* units = nullptr;
  // The pointers received are addresses inside the read data made by this call, so what the reader
  // stores through them is visible there at once. They must not be used after DoneStyleMappings,
  // which removes that data.
  d.InitStyleMappings(text, para, list, units);
  ASSERT_NE(d.GlobalReadData(), nullptr);
  *text = std::make_unique<TRVIntegerList>();
  *units = rvstuTwips;
  EXPECT_EQ(d.GlobalReadData()->RVFTextStylesMapping.get(), text->get());
  EXPECT_EQ(d.GlobalReadData()->Units, rvstuTwips);
  d.DoneStyleMappings(true);
  EXPECT_EQ(d.GlobalReadData(), nullptr);
}

TEST(ViewerData, TheFormattingPassKeepsOneFontCache) {
  TViewer v;
  TDaruZadeRVData& d = v.Data();
  d.CreateFontInfoCache(v.Canvas(), v.Canvas());
  TRVFontInfoCache* cache = d.GetFontInfoCache(v.Canvas(), v.Canvas(), &d);
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(d.GetFontInfoCache(v.Canvas(), v.Canvas(), &d), cache);
  // The pointer is passed by reference and comes back null, so the caller is not left holding a
  // freed cache. This also ends the pass, which the requests below rely on.
  d.DestroyFontInfoCache(cache);
  EXPECT_EQ(cache, nullptr);
  // Without a pass cache each request is a new one owned by the asker, and freed by it.
  TRVFontInfoCache* own = d.GetFontInfoCache(v.Canvas(), v.Canvas(), &d);
  ASSERT_NE(own, nullptr);
  d.DestroyFontInfoCache(own);
  EXPECT_EQ(own, nullptr);
}

}  // namespace
