/*
 * Covers the small conversions the rich-text code shares: screen, device and length units,
 * rotation matrices, print colours, item tags, link parsing and clipboard retries. Most tests run
 * a table of inputs against results worked out by hand, so rounding and edge cases are fixed
 * exactly. The pixel density override and the URL hook are global, and the tests that set them
 * also reset them.
 */
#include "richtext/base/rvunits.h"

#include <gtest/gtest.h>

#include "platform/base/errors.h"
#include "richtext/base/rvwingraphic.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;

namespace {

using tavrino::rv::TCanvas;  // the rich-text canvas, not the platform one it builds on

TEST(ScreenAndDevice, ConvertsWithRoundedMulDiv) {
  TRVScreenAndDevice sad;
  sad.ppixDevice = sad.ppiyDevice = 600;
  // With the screen at 96 dpi, 10 * 600 / 96 = 62.5 rounds to 63, and back 63 * 96 / 600 = 10.08
  // gives 10. Halves round away from zero, so -10 gives -63.
  EXPECT_EQ(ScreenToDeviceX(10, &sad), 63);
  EXPECT_EQ(DeviceToScreenX(63, &sad), 10);
  EXPECT_EQ(ScreenToDeviceY(-10, &sad), -63);
  QRect r(63, 63, 600, 600);
  DeviceToScreenRect(r, &sad);
  EXPECT_EQ(r, QRect(10, 10, 96, 96));
  EXPECT_EQ(RV_MulDiv(5, 1, 2), 3);
  EXPECT_EQ(RV_MulDiv(-5, 1, 2), -3);
  // A zero divisor returns -1, as the Windows MulDiv function does, so callers cannot tell it from
  // a true -1.
  EXPECT_EQ(RV_MulDiv(1, 1, 0), -1);
  // Unlike RV_MulDiv, this rounds halves to the even neighbour: 2.5 goes down to 2 and 3.5 up to
  // 4.
  EXPECT_EQ(RV_Round(2.5), 2);
  EXPECT_EQ(RV_Round(3.5), 4);

  TRVWinGraphicInterface gi;
  QImage image(4, 4, QImage::Format_RGB32);
  TCanvas canvas(&image);
  TRVScreenAndDevice fromCanvas{1, 1, 1, 1, 7, 8};
  // Only the resolutions are taken from the canvas; the margins already in the structure stay as
  // they were.
  InitScreenAndDevice(fromCanvas, canvas, gi);
  EXPECT_EQ(fromCanvas.ppixScreen, 96);
  EXPECT_EQ(fromCanvas.ppiyDevice, 96);
  EXPECT_EQ(fromCanvas.LeftMargin, 7);

  EXPECT_TRUE(PointInBox(0, 0, 0, 0, 1, 1));
  // The right edge is outside the box, so boxes that touch never both claim a point.
  EXPECT_FALSE(PointInBox(1, 0, 0, 0, 1, 1));
}

TEST(Units, TwipsAndFontSizes) {
  // One centimetre is 1440 / 2.54 = 566.9 twips, rounded to 567.
  EXPECT_EQ(UnitsToTwips(1, rvuCentimeters), 567);
  EXPECT_DOUBLE_EQ(TwipsToUnits(1440, rvuPoints), 72);
  EXPECT_EQ(UnitsToTwips(96, rvuPixels), 1440);
  PixelsPerInchOverride = 120;
  EXPECT_EQ(UnitsToTwips(120, rvuPixels), 1440);
  EXPECT_EQ(GetScreenPixelsPerInch(), 120);
  // Zero switches the override off, and the density goes back to 96 for the tests that follow.
  PixelsPerInchOverride = 0;
  EXPECT_EQ(GetScreenPixelsPerInch(), 96);
  // The results fit two thirds of the size, rounded: 10 gives 6.67 and so 7, 11 gives 7.33 and
  // also 7.
  for (auto [size, sub] : {std::pair{10, 7}, {11, 7}, {12, 8}, {9, 6}}) EXPECT_EQ(SubSuperScriptFontSize(size), sub);
}

TEST(RotationTransform, MovesTheDocumentIntoItsBox) {
  // The document is 20 high in a box of 100 by 60. Unrotated or turned by 180 degrees, the room
  // left is 60 - 20 = 40, and centring uses half of it. At 90 and 270 degrees the document's
  // height runs across the width, so the room is 100 - 20 = 80. At 90 and 180 degrees that shift
  // is subtracted, because the document's down direction then points left or up.
  struct Case {
    const char* name;
    TRVDocRotation rotation;
    int valign;
    TXForm expected;
  } cases[] = {
      {"none, top", rvrotNone, 0, {1, 0, 0, 1, 0, 0}},
      {"none, centred", rvrotNone, 1, {1, 0, 0, 1, 0, 20}},
      {"90", rvrot90, 0, {0, 1, -1, 0, 100 - 3 - 5, 3 - 5}},
      {"90, bottom", rvrot90, 2, {0, 1, -1, 0, 100 - 3 - 5 - 80, 3 - 5}},  // across the width
      {"180, bottom", rvrot180, 2, {-1, 0, 0, -1, 100 - 6, 60 - 10 - 40}},
      {"270, centred", rvrot270, 1, {0, -1, 1, 0, 5 - 3 + 40, 60 - 5 - 3}},
  };
  for (const Case& c : cases) {
    TXForm x;
    MakeRotationTransform(x, c.rotation, 3, 5, 100, 60, 20, c.valign);
    EXPECT_EQ(x, c.expected) << c.name;
  }
}

TEST(ColorModes, PrintColours) {
  EXPECT_EQ(ColorLuminance(clWhite), 255);
  // Pure green weighs about 0.59, so 255 becomes 150, and multiplying by 0x010101 copies that
  // value into the three channels.
  EXPECT_EQ(ColorToGray(0x00FF00), 150 * 0x010101);
  EXPECT_EQ(ColorToGray(clBtnFace), 0xF0F0F0);  // system colours resolved first
  EXPECT_EQ(ColorToGray(clNone), clNone);
  // Text and background differ only in black-on-white mode, where blue text turns black but a blue
  // background turns white. Printer colours replace system colours with fixed ones, so the button
  // face becomes 0xC0C0C0 here, not the 0xF0F0F0 it resolves to on screen.
  struct Case {
    const char* name;
    TColor color;
    TRVColorMode mode;
    TColor text, back;
  } cases[] = {
      {"blue, black on white", clBlue, rvcmBlackOnWhite, clBlack, clWhite},
      {"white, black and white", clWhite, rvcmBlackAndWhite, clWhite, clWhite},
      {"none", clNone, rvcmGrayScale, clNone, clNone},
      {"window, printer colours", clWindow, rvcmPrinterColor, clWhite, clWhite},
      {"button face, printer colours", clBtnFace, rvcmPrinterColor, 0xC0C0C0, 0xC0C0C0},
      {"window text, grey", clWindowText, rvcmGrayScale, 0, 0},
      {"shadow, grey", clBtnShadow, rvcmGrayScale, 0x808080, 0x808080},
      {"system colour unchanged in colour", clWindow, rvcmColor, clWindow, clWindow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorForColorMode(c.color, c.mode), c.text) << c.name;
    EXPECT_EQ(BackColorForColorMode(c.color, c.mode), c.back) << c.name;
  }
  // A system colour with no fixed counterpart is returned unchanged.
  EXPECT_EQ(SystemColorToFixed(clHighlight), clHighlight);
}

TEST(ItemTags, CompareAsIntegersOrStrings) {
  EXPECT_TRUE(SameItemTags(TRVTag(5), TRVTag(5), false));
  EXPECT_FALSE(SameItemTags(TRVTag(5), TRVTag(6), false));
  EXPECT_TRUE(SameItemTags(TRVTag(0), TRVTag(0), true));
  EXPECT_FALSE(SameItemTags(TRVTag(0), TRVTag(QStringLiteral("a")), true));
  // With the string flag set, a copy equals its source by content.
  EXPECT_TRUE(SameItemTags(TRVTag(QStringLiteral("a")), CopyItemTag(TRVTag(QStringLiteral("a")), true), true));
  EXPECT_FALSE(SameItemTags(TRVTag(QStringLiteral("a")), TRVTag(QStringLiteral("b")), true));
}

TEST(Links, RecognisesUrlsAndEmails) {
  struct Case {
    const char* text;
    bool url, email;
  } cases[] = {
      {"www.", false, false},          {"WWW.example.com", true, false}, {"http://x", true, false},
      {"mailto:a@b.c", true, true},    {"user@host", false, false},     {"a.b@host", false, false},
      {"ftp.site", true, false},       {"news:x", true, false},         {"plain text", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LooksLikeURL(QString::fromLatin1(c.text)), c.url) << c.text;
    EXPECT_EQ(LooksLikeEmail(QString::fromLatin1(c.text)), c.email) << c.text;
  }
  URLDetectionHook = [](const QString& t) { return t == QStringLiteral("custom"); };
  EXPECT_TRUE(LooksLikeURL(QStringLiteral("custom")));
  // The hook adds to the built-in rules and does not replace them, so ordinary URLs still pass
  // while it is set.
  EXPECT_TRUE(LooksLikeURL(QStringLiteral("http://a")));
  URLDetectionHook = nullptr;
}

TEST(Links, DecodesPercentEscapes) {
  // Decoding makes a single pass: "%2541" becomes "%41" and not "A". Line break codes stay escaped
  // unless crlf is set, incomplete or invalid escapes are kept as text, and %e9 maps straight to
  // U+00E9.
  struct Case {
    const char* text;
    bool crlf;
    QString decoded;
  } cases[] = {
      {"a%20b", false, QStringLiteral("a b")},  {"a%0Db", false, QStringLiteral("a%0Db")},
      {"a%0Db", true, QStringLiteral("a\rb")},  {"a%2", false, QStringLiteral("a%2")},
      {"%2541", false, QStringLiteral("%41")},  {"%e9", false, QStringLiteral("\u00E9")},
      {"%zz%", false, QStringLiteral("%zz%")},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeURLPercent(QString::fromLatin1(c.text), c.crlf), c.decoded) << c.text;
}

TEST(Links, RootsAndRelativePaths) {
  EXPECT_EQ(GetLinkRoot(QStringLiteral("http://host?q")), QStringLiteral("http://host"));
  EXPECT_EQ(GetLinkRoot(QStringLiteral("http://host/a/b")), QStringLiteral("http://host"));
  EXPECT_EQ(GetLinkRoot(QStringLiteral("dir\\file")), QStringLiteral("dir"));
  EXPECT_EQ(GetLinkRoot(QStringLiteral("file")), QStringLiteral("file"));
  EXPECT_EQ(GetPathRoot(QStringLiteral("C:\\a\\b")), QStringLiteral("C:"));
  // The root of a network path includes the share as well as the server.
  EXPECT_EQ(GetPathRoot(QStringLiteral("\\\\srv\\share\\x")), QStringLiteral("\\\\srv\\share"));
  EXPECT_EQ(GetPathFolderPart(QStringLiteral("C:\\a\\b\\c.htm")), QStringLiteral("\\a\\b\\"));
  EXPECT_EQ(GetPathFolderPart(QStringLiteral("c.htm")), QString());

  struct Case {
    const char* base;
    const char* file;
    const char* relative;
  } cases[] = {
      {"C:\\a\\b\\", "C:\\a\\c\\d.htm", "../c/d.htm"},
      {"C:\\a\\b\\", "D:\\a\\c\\d.htm", "D:\\a\\c\\d.htm"},
      {"C:\\a\\b\\", "C:\\a\\b\\d.htm", "d.htm"},
      {"C:\\a\\b\\", "C:\\a\\b\\e\\f\\d.htm", "e/f/d.htm"},
      {"C:\\a\\b\\c\\", "C:\\x.htm", "../../../x.htm"},
      {"C:\\a\\", "C:\\a\\q.php?x=1", "C:\\a\\q.php?x=1"},
      {"http://h/a/b/", "http://h/a/c/p.htm", "../c/p.htm"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MakeRelativePath(QString::fromLatin1(c.base), QString::fromLatin1(c.file)),
              QString::fromLatin1(c.relative))
        << c.file;
}

TEST(Clipboard, RetriesWhileAnotherProgramHoldsIt) {
  int attempts = 0;
  std::vector<int> waits;
  auto sleep = [&](int ms) { waits.push_back(ms); };
  auto busyThreeTimes = [&] {
    // The first three attempts fail and the fourth succeeds, so three waits are recorded, each 250
    // ms longer than the last.
    if (++attempts < 4) throw Exception(QStringLiteral("Cannot open clipboard"));
  };
  EXPECT_TRUE(OpenClipboardWithRetry(busyThreeTimes, sleep));
  EXPECT_EQ(attempts, 4);
  EXPECT_EQ(waits, (std::vector<int>{250, 500, 750}));  // 1500 ms in all

  attempts = 0;
  waits.clear();
  auto alwaysBusy = [&] {
    ++attempts;
    throw Exception(QStringLiteral("Cannot open clipboard"));
  };
  EXPECT_THROW(OpenClipboardWithRetry(alwaysBusy, sleep), Exception);
  // The fifth failure is passed on to the caller with no wait after it, so giving up takes 2500 ms
  // in all.
  EXPECT_EQ(attempts, 5);
  EXPECT_EQ(waits, (std::vector<int>{250, 500, 750, 1000}));

  waits.clear();
  // Only the library's Exception is taken as a busy clipboard; another error leaves at once,
  // without a wait.
  EXPECT_THROW(OpenClipboardWithRetry([] { throw std::runtime_error("other"); }, sleep), std::runtime_error);
  EXPECT_TRUE(waits.empty());
  EXPECT_TRUE(OpenClipboardWithRetry());
}

}  // namespace
