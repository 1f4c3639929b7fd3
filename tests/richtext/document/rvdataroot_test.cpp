/*
 * Checks what a document root passes to its owner and writes out for fields: progress of long
 * saves, extra export code, jumps, and sequences and labels in RTF and plain text. A root subclass
 * overrides the virtual hooks and records what arrives, and the tests compare these records or the
 * bytes in a buffer. Progress follows a fixed order of calls: an initial call that decides whether
 * to report, a run call for each position, and a closing call. The caller keeps the last
 * percentage between those calls.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include <QLineEdit>

#include "richtext/document/rvcontrolitem.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvlabelitem.h"
#include "rvtestdata.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::test::MakeStyle;
using tavrino::rv::test::TTestRVData;

namespace {

// A root whose control listens to progress and adds its own export code.
class TListeningRoot : public TTestRVData {
 public:
  using TTestRVData::TTestRVData;
  // Stage and percentage of each report, in order of arrival.
  std::vector<std::pair<TRVProgressStage, int>> Reports;
  bool Listening = true;
  bool IsAssignedOnProgress() override { return Listening; }
  void DoProgress(TRVLongOperation, TRVProgressStage stage, uint8_t percent) override {
    Reports.push_back({stage, percent});
  }
  // Gives code for the document area only, so a test can tell which area was asked for.
  TRVAnsiString GetExtraRTFCode(TRVRTFSaveArea area, const void*, int, int, bool) override {
    return area == rv_rtfs_Doc ? "\\extra" : "";
  }
  std::vector<int> Jumps;
  void DoJump(int id) override { Jumps.push_back(id); }
};

// The initial call returns whether reports will follow. A size of 1000 is still too small, 5000
// without a listener gives false too, and 2000 with a listener gives true.
TEST(DocumentProgress, ReportedOnlyForLongSavesToAListener) {
  TListeningRoot root;
  // The initial call sets this to 0 even when it returns false.
  int progress = -1;
  EXPECT_FALSE(root.SaveProgressInit(progress, 1000, rvloRTFWrite));
  EXPECT_EQ(progress, 0);
  EXPECT_TRUE(root.Reports.empty());
  root.Listening = false;
  EXPECT_FALSE(root.SaveProgressInit(progress, 5000, rvloRTFWrite));
  root.Listening = true;
  ASSERT_TRUE(root.SaveProgressInit(progress, 2000, rvloRTFWrite));
  // The percentage is rounded to the nearest whole number: 30 of 2000 is 1.5 and is told as 2,
  // while 1005 is 50.25, stays at 50 and is not told again. Positions 10 and 20 together produce
  // just the single report of 1.
  for (int position : {10, 20, 30, 1000, 1005, 2000}) root.SaveProgressRun(progress, position, 2000, rvloRTFWrite);
  root.SaveProgressDone(rvloRTFWrite);
  // Only changes of the whole percentage are told.
  EXPECT_EQ(root.Reports, (std::vector<std::pair<TRVProgressStage, int>>{
                              {rvpstgStarting, 0}, {rvpstgRunning, 1}, {rvpstgRunning, 2}, {rvpstgRunning, 50},
                              {rvpstgRunning, 100}, {rvpstgEnding, 0}}));
  EXPECT_EQ(root.GetExtraRTFCode(rv_rtfs_Doc, nullptr, 0, 0, false), "\\extra");
  TTestRVData alone;
  EXPECT_EQ(alone.GetExtraRTFCode(rv_rtfs_Doc, nullptr, 0, 0, false), "") << "a root without a control adds none";
  EXPECT_TRUE(alone.GetExtraHTMLCode(rv_thms_Head, true).isEmpty());
}

// Builds one line from a text, a sequence and a label and looks for it whole in the RTF.
TEST(DocumentRTF, SequencesAreWrittenAsFieldsAndLabelsAsText) {
  auto style = MakeStyle(1, 1);
  TListeningRoot d(style.get());
  d.AddNL(QStringLiteral("Figure "), 0, 0);
  auto seq = std::make_unique<TRVSeqItemInfo>(&d, QStringLiteral("Figure"), rvseqDecimal, 0, 0, false);
  // Paragraph -1 keeps the field on the line of the text before it; without that the expected
  // string would be broken by a paragraph end.
  seq->ParaNo = -1;
  d.AddItem(QString(), std::move(seq));
  auto label = std::make_unique<TRVLabelItemInfo>(&d, 0, QStringLiteral(": a cat"));
  label->ParaNo = -1;
  d.AddItem(QString(), std::move(label));
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  ASSERT_TRUE(d.SaveRTFToStream(out, {}, false, 0, clNone, nullptr, nullptr, nullptr, nullptr, nullptr, true, false));
  const QByteArray rtf = out.data();
  // The four backslashes in the source are two in the output, which RTF reads as one literal
  // backslash in the field code. The result part holds 1, the sequence's current number.
  EXPECT_TRUE(rtf.contains("Figure {\\field{\\*\\fldinst {SEQ Figure \\\\* MERGEFORMAT }}{\\fldrslt {1}}}: a cat"))
      << rtf.toStdString();
}

// Fields are saved as the text they show, while for a control the root is asked through
// SaveComponentToFile.
TEST(DocumentText, FieldsShowTheirTextAndControlsWhatTheOwnerSays) {
  struct TOwnerRoot : TListeningRoot {
    using TListeningRoot::TListeningRoot;
    QString SaveComponentToFile(const QString&, QObject* control, TRVSaveFormat format) override {
      // Answers for the plain text format only and takes the control's object name, so the output
      // proves which control was passed.
      return format == rvsfText ? QStringLiteral("<%1>").arg(control->objectName()) : QString();
    }
  };
  auto style = MakeStyle(1, 1);
  TOwnerRoot d(style.get());
  d.AddNL(QStringLiteral("Fig. "), 0, 0);
  // A sequence that starts again at 4 in upper-case Roman numerals, hence "IV" in the saved line.
  auto seq = std::make_unique<TRVSeqItemInfo>(&d, QStringLiteral("Fig"), rvseqUpperRoman, 0, 4, true);
  seq->ParaNo = -1;
  d.AddItem(QString(), std::move(seq));
  auto label = std::make_unique<TRVLabelItemInfo>(&d, 0, QStringLiteral(" 标签 "));
  label->ParaNo = -1;
  d.AddItem(QString(), std::move(label));
  auto* edit = new QLineEdit;
  edit->setObjectName(QStringLiteral("name"));
  d.AddControlEx("c", edit, -1, rvvaBaseline);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  ASSERT_TRUE(d.SaveTextToStream({}, out, 80, false, false, true, false, 0, true));
  // The stream holds UTF-16, two bytes to a code unit, so the byte count is halved for the length.
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(out.data().constData()), out.data().size() / 2),
            QStringLiteral("Fig. IV 标签 <name>"));
}

// Both labels are executed, but only the one whose text style has Jump set reports a jump.
TEST(LabelLinks, ALabelInAHyperlinkStyleFollowsItsLink) {
  auto style = MakeStyle(2, 1);
  style->TextStyles().Items(1)->Jump = true;
  TListeningRoot d(style.get());
  d.FFirstJumpNo = 10;
  TRVLabelItemInfo plain(&d, 0, QStringLiteral("x"));
  TRVLabelItemInfo link(&d, 1, QStringLiteral("y"));
  link.JumpID = 3;
  plain.Execute(&d);
  link.Execute(&d);
  // The id passed on is the root's first jump number plus the label's own: 10 + 3 = 13.
  EXPECT_EQ(d.Jumps, std::vector<int>{13});
  EXPECT_TRUE(link.GetBoolValueEx(rvbpJump, style.get()));
  EXPECT_FALSE(plain.GetBoolValueEx(rvbpAllowsFocus, style.get()));
}

}  // namespace
