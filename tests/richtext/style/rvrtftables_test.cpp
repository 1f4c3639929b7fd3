/*
 * Checks the font, colour and style-sheet tables kept by TRVRTFTables. Adding a font or colour
 * already present makes no second entry, while the style-sheet map keeps repeats. Lookups give a
 * zero-based position, or -1 when nothing matches, and each table is emptied by its own clear
 * call.
 */
#include "richtext/style/rvrtftables.h"

#include <gtest/gtest.h>

using namespace tavrino;
using namespace tavrino::rv;

TEST(RVRTFTables, FontTableFindsByNameInAnyCaseAndCharset) {
  TRVRTFTables t;
  TCustomRVFontInfo style;
  style.FontName = "Tahoma";
  style.Charset = 134;
  EXPECT_EQ(t.AddFontFromStyle(style), 0);
  EXPECT_EQ(t.FFontTable.AddUnique("TAHOMA", 134), 0);
  // The charset is part of the identity, so the same name with charset 0 becomes entry 1.
  EXPECT_EQ(t.FFontTable.AddUnique("Tahoma", 0), 1);
  TFont font;
  font.Name = "tahoma";
  font.Charset = 134;
  EXPECT_EQ(t.GetFontIndex(font), 0);
  EXPECT_EQ(t.GetFontStyleIndex(style), 0);
  font.Name = "Arial";
  EXPECT_EQ(t.GetFontIndex(font), -1);
  EXPECT_EQ(t.AddFont(font), 2);
  t.ClearFonts();
  EXPECT_EQ(t.FFontTable.Count(), 0);
}

TEST(RVRTFTables, FontFromStyleTakesOnlyValidProperties) {
  TRVRTFTables t;
  TCustomRVFontInfo style;
  style.FontName = "Courier New";
  style.Charset = 0;
  // With no valid properties and the last argument false, nothing is added and the result is -1.
  EXPECT_EQ(t.AddFontFromStyleEx(style, {}, false), -1);
  EXPECT_EQ(t.FFontTable.Count(), 0);
  // The last argument true forces an entry even so, filled with the fallbacks Arial and charset 1.
  EXPECT_EQ(t.AddFontFromStyleEx(style, {}, true), 0);
  EXPECT_EQ(t.FFontTable[0]->FontName, "Arial");
  EXPECT_EQ(t.FFontTable[0]->Charset, 1);
  EXPECT_EQ(t.AddFontFromStyleEx(style, {rvfiFontName}, false), 1);
  EXPECT_EQ(t.FFontTable[1]->FontName, "Courier New");
  EXPECT_EQ(t.FFontTable[1]->Charset, 1);
  EXPECT_EQ(t.AddFontFromStyleEx(style, {rvfiCharset}, false), 2);
  EXPECT_EQ(t.FFontTable[2]->FontName, "Arial");
  EXPECT_EQ(t.FFontTable[2]->Charset, 0);
}

TEST(RVRTFTables, ColoursAndStyleSheetMap) {
  TRVRTFTables t;
  t.AddColor(clRed);
  // clNone takes no slot, so blue lands at 1, and the second red adds nothing.
  t.AddColor(clNone);
  t.AddColor(clBlue);
  t.AddColor(clRed);
  EXPECT_EQ(t.FColorList.Count(), 2);
  EXPECT_EQ(t.GetColorIndex(clBlue), 1);
  EXPECT_EQ(t.GetColorIndex(clNone), -1);
  t.ClearColors();
  EXPECT_EQ(t.GetColorIndex(clRed), -1);

  // The positions hold 4, 4, 7: for 4, false finds the first match (0) and true the last (1).
  for (int n : {4, 4, 7}) t.AddStyleSheetMap(n);
  EXPECT_EQ(t.GetStyleSheetIndex(4, false), 0);
  EXPECT_EQ(t.GetStyleSheetIndex(4, true), 1);
  EXPECT_EQ(t.GetStyleSheetIndex(7, true), 2);
  EXPECT_EQ(t.GetStyleSheetIndex(9, false), -1);
  t.ClearStyleSheetMap();
  EXPECT_EQ(t.GetStyleSheetIndex(4, false), -1);
}
