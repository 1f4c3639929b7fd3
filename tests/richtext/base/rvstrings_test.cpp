/*
 * Checks message texts, list and tab names, clipboard format ids, and the scores that rate how
 * alike two numbers or two colours are. Expected values are written out in full, so a changed
 * wording, id order or weight shows up as a failed comparison. The clipboard test relies on
 * registration shared by the whole process: ids read at its start are looked up again later and
 * must not have moved.
 */
#include "richtext/base/rvstrings.h"

#include <gtest/gtest.h>

#include "richtext/base/rvsimilarity.h"

using namespace tavrino;
using namespace tavrino::rv;

namespace {

TEST(ComponentStrings, ErrorTextsAndNames) {
  EXPECT_EQ(RVErrorText(TRVError::NilParameter), QStringLiteral("Parameter can't be NIL"));
  EXPECT_EQ(RVErrorText(TRVError::SavingImageToDocX), QStringLiteral("Error while saving image to DocX"));
  EXPECT_EQ(RVErrorText(TRVError::Generic), QStringLiteral("DaruZade Error"));
  try {
    RaiseRVError(TRVError::InvalidCheckpointIndex, 7);
  } catch (const EDaruZadeError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid checkpoint index - 7"));
  }
  try {
    RaiseRVError(TRVError::InvalidPropertyValue, QStringLiteral("Units"));
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid value of property Units"));
  }
  EXPECT_EQ(RVListTypeName(rvlstDecimal), QStringLiteral("1,2,3"));
  EXPECT_EQ(RVListTypeName(rvlstUnicodeBullet), QStringLiteral("unicode bullet"));
  // A number that matches no list type gives an empty string rather than an error.
  EXPECT_EQ(RVListTypeName(static_cast<TRVListType>(10)), QString());
  EXPECT_EQ(RVTabAlignName(rvtaCenter), QStringLiteral("center"));
}

TEST(ComponentStrings, ClipboardFormatsAreRegisteredInOrderOnce) {
  const uint16_t rvf = RVClipboardFormatRVF(), rtf = RVClipboardFormatRTF(), url = RVClipboardFormatURL(),
                 html = RVClipboardFormatHTML();
  EXPECT_GE(rvf, 0xC000);
  EXPECT_EQ(rtf, rvf + 1);
  EXPECT_EQ(url, rvf + 2);
  EXPECT_EQ(html, rvf + 3);
  EXPECT_EQ(ClipboardFormatName(rvf), QStringLiteral("DaruZade Format"));
  EXPECT_EQ(ClipboardFormatName(rtf), QStringLiteral("Rich Text Format"));
  EXPECT_EQ(ClipboardFormatName(url), QStringLiteral("UniformResourceLocator"));
  EXPECT_EQ(ClipboardFormatName(html), QStringLiteral("HTML Format"));
  // Names match without regard to case, so this finds the existing id instead of registering a new
  // one.
  EXPECT_EQ(RegisterClipboardFormat(QStringLiteral("html format")), html);
  EXPECT_EQ(RVClipboardFormatRVF(), rvf);
  EXPECT_EQ(ClipboardFormatMimeType(rvf), QStringLiteral("application/x-daruzade-rvf"));
  EXPECT_EQ(ClipboardFormatMimeType(rtf), QStringLiteral("text/rtf"));
  EXPECT_EQ(ClipboardFormatMimeType(url), QStringLiteral("text/x-moz-url"));
  EXPECT_EQ(ClipboardFormatMimeType(html), QStringLiteral("text/html"));
  EXPECT_EQ(ClipboardFormatMimeType(RegisterClipboardFormat(QStringLiteral("Other"))),
            QStringLiteral("application/x-qt-windows-mime;value=\"Other\""));
  EXPECT_EQ(ClipboardFormatName(1), QString());
}

TEST(Similarity, IntegersAndColours) {
  // The scores fit weight - weight * difference / base, where a base of 0 counts as 1: 10 against
  // 15 gives 1000 - 1000 * 5 / 10 = 500, and 4 against 5 keeps its 2 because 2 * 1 / 4 truncates
  // to 0.
  struct Ints {
    int a, b, weight, score;
  } ints[] = {{10, 10, 1000, 1000}, {10, 15, 1000, 500}, {10, 30, 1000, -1000}, {0, 0, 300, 300},
              {0, 2, 300, -300},   {0, -1, 300, 0},     {4, 5, 2, 2}};
  for (const Ints& c : ints) EXPECT_EQ(CompareInts(c.a, c.b, c.weight), c.score) << c.a << " " << c.b;
  // Values from damaged files may lie far apart; the score saturates instead of overflowing.
  EXPECT_EQ(CompareInts(1, INT32_MAX, 10000), -(1 << 26));
  EXPECT_EQ(CompareInts(0, INT32_MIN, 10000), -(1 << 26));
  EXPECT_EQ(CompareInts(-1, INT32_MAX, 50000), -(1 << 26));

  EXPECT_EQ(CompareColors(clBlack, clWhite, 3333, 3000), -9999);
  EXPECT_EQ(CompareColors(clRed, clRed, 3333, 3000), 3000);
  // Two unset colours beat two equal real ones: 3 * 3333 + 3000 = 12999. An unset colour against a
  // real one is neutral.
  EXPECT_EQ(CompareColors(clNone, clNone, 3333, 3000), 12999);
  EXPECT_EQ(CompareColors(clNone, clRed, 3333, 3000), 0);
  EXPECT_EQ(CompareColors(clWindow, clWhite, 10000, 50000), 50000);  // system colours resolved
}

}  // namespace
