/*
 * Checks how skin records travel between memory and ini text. A record lists its fields by passing
 * them to a TSkinKeys visitor through Keys(), and the two visitors here use that walk to fill the
 * fields or to collect the key names. The first test sends each listed kind through save, load and
 * save again. The later ones pin what a plain round trip would not show: key order in derived
 * records, values for missing or unreadable keys, and fields that loading or saving changes on
 * purpose.
 */
#include <gtest/gtest.h>

#include "platform/system/inifile.h"
#include "skin/data/skindata.h"
#include "testsupport.h"

namespace tavrino::skin {
namespace {

IniFile IniOf(const char* text) {
  IniFile ini;
  ini.SetText(QString::fromUtf8(text));
  return ini;
}

// Words for CreateSkinControlRecord. The round trip covers just the kinds listed here, so a new
// kind needs its word added. "button" is also in the object list below, where the other factory
// turns it into a different record.
const char* const ControlKindWords[] = {
    "panel",       "expanel",    "menubutton", "button", "checkradio", "gauge",    "splitter",  "trackbar",
    "label",       "stdlabel",   "updown",     "grid",   "tab",        "mainmenubar", "controlbar", "appmenu",
    "memo",        "edit",       "checklistbox", "listbox", "combobox", "scrollbar", "spinedit", "scrollbox",
    "treeview",    "bevel",      "slider",     "listview", "richedit"};
const char* const ObjectKindWords[] = {"menuitem", "mainmenubaritem", "stdbutton", "mainmenubarbutton",
                                       "button",   "caption",         "animate",   "userobject"};

// Gives every field a value of its kind that no default has, different from key to key.
class TFiller : public TSkinKeys {
 public:
  // The default passed in is ignored. The first call of a fresh filler stores -1001, the next use
  // of FN as an integer -1002.
  void Integer(const char*, int& Field, int) override { Field = -1000 - ++FN; }
  void Text(const char*, QString& Field, const char*) override { Field = QStringLiteral("text %1").arg(++FN); }
  // Flags and the enum kinds below get one fixed value each and leave FN alone; just numbers,
  // texts, points and rectangles differ from key to key.
  void Flag(const char*, bool& Field) override { Field = true; }
  void Rect(const char*, TRect& Field) override {
    ++FN;
    // With FN at 5 this gives {-5, 6, 25, 35}: four different numbers, one negative, so swapped
    // sides or a lost sign would show in the saved text.
    Field = {-FN, FN + 1, FN + 20, FN + 30};
  }
  void Point(const char*, TPoint& Field) override {
    ++FN;
    Field = {FN, -FN};
  }
  // Two styles at once, so that a set with more than one member has to survive the round trip.
  void FontStyle(const char*, TFontStyles& Field) override { Field = fsItalic | fsStrikeOut; }
  void Alignment(const char*, TAlignment& Field) override { Field = taLeftJustify; }
  void StretchType(const char*, TbsStretchType& Field) override { Field = bsstVert; }
  void MorphKind(const char*, TbsMorphKind& Field) override { Field = mkPush; }
  void InActiveEffect(const char*, TbsInActiveEffect& Field) override { Field = ieInvert; }
  void Command(const char*, TbsStdCommand& Field) override { Field = cmRollUp; }

 private:
  int FN = 0;
};

// The keys of a record's table, in order.
class TKeyLister : public TSkinKeys {
 public:
  // Filled in the order in which Keys() visits the fields; the fields themselves are left
  // untouched.
  QStringList Keys;
  void Integer(const char* K, int&, int) override { Keys << K; }
  void Text(const char* K, QString&, const char*) override { Keys << K; }
  void Flag(const char* K, bool&) override { Keys << K; }
  void Rect(const char* K, TRect&) override { Keys << K; }
  void Point(const char* K, TPoint&) override { Keys << K; }
  void FontStyle(const char* K, TFontStyles&) override { Keys << K; }
  void Alignment(const char* K, TAlignment&) override { Keys << K; }
  void StretchType(const char* K, TbsStretchType&) override { Keys << K; }
  void MorphKind(const char* K, TbsMorphKind&) override { Keys << K; }
  void InActiveEffect(const char* K, TbsInActiveEffect&) override { Keys << K; }
  void Command(const char* K, TbsStdCommand&) override { Keys << K; }
};

// Takes a non-const record because Keys() hands out its fields by writable reference.
template <class R>
QStringList KeysOf(R& record) {
  TKeyLister l;
  record.Keys(l);
  return l.Keys;
}

// Joins the section as "key=value" lines in the order the ini returns them, so comparing two
// results also compares key order.
QString SectionText(IniFile& ini, const QString& section) {
  QString text;
  for (const auto& [k, v] : ini.ReadSectionValues(section)) text += k + u'=' + v + u'\n';
  return text;
}

// Every kind: a record with all fields set is written, read back into a new record and written
// again; the two sections are the same text, in the order of the record's table.
TEST(SkinRecords, EveryKindWritesWhatItReads) {
  for (const char* kind : ControlKindWords) {
    auto a = CreateSkinControlRecord(kind, "x");
    ASSERT_TRUE(a) << kind;
    EXPECT_STREQ(a->KindWord(), kind);
    TFiller filler;
    a->Keys(filler);
    IniFile ini;
    // The record writes to the section named at its creation, "x", and b is created with the same
    // name so that it finds it.
    a->SaveToFile(ini);
    auto b = CreateSkinControlRecord(kind, "x");
    b->LoadFromFile(ini);
    IniFile again;
    b->SaveToFile(again);
    EXPECT_EQ(SectionText(again, "x"), SectionText(ini, "x")) << kind;
    // The text comparison alone would miss a key that is never written, as it would be absent from
    // both sides. This compares the written keys with the table itself.
    EXPECT_EQ(ini.ReadSection("x"), KeysOf(*b)) << kind;
  }
  for (const char* kind : ObjectKindWords) {
    auto a = CreateSkinObjectRecord(kind, "x");
    ASSERT_TRUE(a) << kind;
    EXPECT_STREQ(a->KindWord(), kind);
    TFiller filler;
    a->Keys(filler);
    IniFile ini;
    a->SaveToFile(ini);
    auto b = CreateSkinObjectRecord(kind, "x");
    b->LoadFromFile(ini);
    IniFile again;
    b->SaveToFile(again);
    QString expected = SectionText(ini, "x");
    // The filler sets morphing to true and the first save writes 1, but loading an animate record
    // always leaves Morphing false, so the second save writes 0.
    if (QLatin1String(kind) == "animate") expected.replace("morphing=1", "morphing=0");
    EXPECT_EQ(SectionText(again, "x"), expected) << kind;
  }
  // Kind words are matched by case, and an unknown or empty word gives a null record.
  EXPECT_FALSE(CreateSkinControlRecord("Button", "x"));
  EXPECT_FALSE(CreateSkinObjectRecord("", "x"));
}

TEST(SkinRecords, SubclassesWriteTheirParentsKeysFirst) {
  struct Case {
    const char* Kind;
    const char* Parent;
    QStringList Own;
  } cases[] = {
      {"menubutton", "button", {"trackbuttonrect"}},
      {"checklistbox", "listbox", {"itemcheckrect", "uncheckimagerect", "checkimagerect"}},
      {"memo", "edit", {"bgcolor", "activebgcolor"}},
  };
  for (const Case& c : cases) {
    auto child = CreateSkinControlRecord(c.Kind, "x");
    auto parent = CreateSkinControlRecord(c.Parent, "x");
    // List equality includes order: the parent's keys come first and the record's own keys follow
    // in the order given here.
    EXPECT_EQ(KeysOf(*child), KeysOf(*parent) + c.Own) << c.Kind;
  }
  TbsDataSkinControl base("x");
  TbsDataSkinCustomControl custom("x");
  EXPECT_EQ(KeysOf(base), QStringList({"pictureindex", "maskpictureindex", "skinrect"}));
  EXPECT_EQ(KeysOf(custom).mid(0, 4), QStringList({"pictureindex", "maskpictureindex", "skinrect", "lefttoppoint"}));
  TbsDataSkinStdButton std("x");
  TbsDataSkinMainMenuBarButton bar("x");
  EXPECT_EQ(KeysOf(bar), KeysOf(std));
  TbsDataUserObject user("x");
  EXPECT_EQ(KeysOf(user), QStringList({"skinrect"}));
}

TEST(SkinRecords, MissingKeysTakeTheTablesValuesNotTheConstructors) {
  const IniFile empty;
  TbsDataSkinButtonControl button("b");
  EXPECT_EQ(button.FontHeight, 12);
  // Loading assigns keys that are absent too: the constructor's 12 becomes the table's 14 although
  // the ini is empty.
  button.LoadFromFile(empty);
  EXPECT_EQ(button.FontHeight, 14);
  EXPECT_EQ(button.AnimateInterval, 25);
  EXPECT_EQ(button.GlowLayerAlphaBlendValue, 255);
  EXPECT_EQ(button.PictureIndex, -1);
  EXPECT_EQ(button.FontName, "Arial");

  TbsDataSkinStdLabelControl label("l");
  label.LoadFromFile(empty);
  EXPECT_EQ(label.ActiveFontColor, 16711680);

  TbsDataSkinListBox list("l");
  list.LoadFromFile(empty);
  EXPECT_EQ(list.VScrollBarName, "vscrollbar");
  EXPECT_EQ(list.HScrollBarName, "hscrollbar");
  EXPECT_EQ(list.BothScrollBarName, "bothhscrollbar");

  TbsDataSkinComboBox combo("c");
  combo.LoadFromFile(empty);
  EXPECT_EQ(combo.ListBoxName, "");

  TbsDataSkinGridControl grid("g");
  // Each font name has its own default. FixedFontName stays Arial and does not follow the fontname
  // that was read.
  grid.LoadFromFile(IniOf("[g]\nfontname=Tahoma\n"));
  EXPECT_EQ(grid.FontName, "Tahoma");
  EXPECT_EQ(grid.FixedFontName, "Arial");

  TbsDataSkinAppMenu menu("m");
  menu.LoadFromFile(empty);
  EXPECT_EQ((std::vector<int>{menu.ItemOffset1, menu.PageItemOffset2, menu.FontPageHeight}),
            (std::vector<int>{3, 10, 16}));

  TbsDataSkinCaption caption("c");
  caption.LoadFromFile(empty);
  EXPECT_EQ(caption.GlowSize, 3);
  TbsDataSkinAnimate animate("a");
  animate.LoadFromFile(empty);
  EXPECT_EQ(animate.CountFrames, 1);
  EXPECT_EQ(animate.TimerInterval, 50);
  EXPECT_EQ(animate.Command, cmDefault);
}

TEST(SkinRecords, ValuesReadByTheirKind) {
  // Enum words match in lower case: stvert and mkleftslide are recognised, while mkPush and STFULL
  // fall back to mkDefault and bsstHorz.
  IniFile ini = IniOf(
      "[r]\nfontcolor=-16777201\nfontheight=x\nstretchtype=stvert\nmorphkind=mkPush\n"
      "[s]\nstretchtype=STFULL\nmorphkind=mkleftslide\n");
  TbsDataSkinButtonControl r("r"), s("s");
  r.LoadFromFile(ini);
  s.LoadFromFile(ini);
  EXPECT_EQ(r.FontColor, -16777201) << "system colours are negative";
  EXPECT_EQ(r.FontHeight, 14) << "a value that is not an integer gives the default";
  EXPECT_EQ(r.StretchType, bsstVert);
  EXPECT_EQ(r.MorphKind, mkDefault);
  EXPECT_EQ(s.StretchType, bsstHorz);
  EXPECT_EQ(s.MorphKind, mkLeftSlide);
  r.SaveToFile(ini);
  EXPECT_EQ(ini.ReadString("r", "fontcolor"), "-16777201");

  IniFile effects = IniOf("[e]\na=iedarkness\nb=nonsense\n");
  EXPECT_EQ(IniReadInActiveEffect(effects, "e", "a"), ieDarkness);
  // An unknown word and a missing key have different results, ieGrayScale and ieBrightness, so the
  // two cases must not be merged.
  EXPECT_EQ(IniReadInActiveEffect(effects, "e", "b"), ieGrayScale);
  EXPECT_EQ(IniReadInActiveEffect(effects, "e", "missing"), ieBrightness);
}

TEST(SkinRecords, UpDownAlwaysHasAZeroFrame) {
  IniFile ini = IniOf("[u]\nlefttoppoint=1,2\nrightbottompoint=3,4\nclientrect=1,2,3,4\nupbuttonrect=1,1,5,5\n");
  TbsDataSkinUpDownControl u("u");
  u.LoadFromFile(ini);
  EXPECT_EQ(u.LTPoint, TPoint());
  EXPECT_EQ(u.RBPoint, TPoint());
  EXPECT_EQ(u.ClRect, TRect());
  EXPECT_EQ(u.UpButtonRect, (TRect{1, 1, 5, 5}));
  // The frame is zeroed on saving as well as on loading: values set in memory after the load are
  // still written as zeros.
  u.RTPoint = {7, 7};
  u.ClRect = {1, 1, 9, 9};
  u.SaveToFile(ini);
  EXPECT_EQ(ini.ReadString("u", "righttoppoint"), "0,0");
  EXPECT_EQ(ini.ReadString("u", "clientrect"), "0,0,0,0");
}

TEST(SkinRecords, ObjectsCompleteTheirFields) {
  IniFile ini = IniOf(
      "[max]\nhint=Maximize\ncommand=cmmaximize\n"
      "[lower]\nhint=maximize\ncommand=cmmaximize\n"
      "[roll]\nhint=Roll Up\ncommand=cmrollup\nrestorehint=Unroll\n"
      "[capital]\ncommand=cmMaximize\n"
      "[anim]\nmorphing=1\nhint=Minimize\ncommand=cmminimize\n"
      "[menu]\ncheckimagerect=1,2,11,12\nradioimagerect=3,3,9,9\nactiveradioimagerect=0,0,4,4\n"
      "[user]\nskinrect=1,2,3,4\nhint=gone\n");
  TbsDataSkinStdButton max("max"), lower("lower"), roll("roll"), capital("capital");
  for (TbsDataSkinStdButton* b : {&max, &lower, &roll, &capital}) b->LoadFromFile(ini);
  // Without a restorehint, the exact hint "Maximize" gives "Restore". The lower-case hint gives
  // nothing, and a restorehint in the file, as in [roll], is kept.
  EXPECT_EQ(max.RestoreHint, "Restore");
  EXPECT_EQ(lower.RestoreHint, "");
  EXPECT_EQ(roll.RestoreHint, "Unroll");
  // A command word that is not recognised, here because of its capital M, becomes
  // cmMinimizeToTray, whereas the animate record without a command key above gets cmDefault.
  EXPECT_EQ(capital.Command, cmMinimizeToTray);

  TbsDataSkinAnimate anim("anim");
  anim.LoadFromFile(ini);
  EXPECT_FALSE(anim.Morphing);
  EXPECT_EQ(anim.RestoreHint, "Restore");

  TbsDataSkinMenuItem menu("menu");
  menu.LoadFromFile(ini);
  // A missing active rectangle takes the normal one, {1, 2, 11, 12}. An active rectangle that is
  // given stays as read, and the arrow, with neither key, stays zero.
  EXPECT_EQ(menu.ActiveCheckImageRect, (TRect{1, 2, 11, 12}));
  EXPECT_EQ(menu.ActiveRadioImageRect, (TRect{0, 0, 4, 4}));
  EXPECT_EQ(menu.ActiveArrowImageRect, TRect());

  TbsDataUserObject user("user");
  user.LoadFromFile(ini);
  EXPECT_EQ(user.SkinRect, (TRect{1, 2, 3, 4}));
  EXPECT_EQ(user.Hint, "");
  user.SaveToFile(ini);
  // Saving replaces the whole section, so the hint line that was in the ini is gone.
  EXPECT_EQ(ini.ReadSection("user"), QStringList({"skinrect"}));

  TbsDataSkinButton button("b");
  TbsDataSkinCaption caption("c");
  // These spellings are the keys used in skin files. Changing one would make a file that has it
  // load the default instead.
  EXPECT_TRUE(KeysOf(button).contains("disableskinrsect"));
  EXPECT_TRUE(KeysOf(caption).contains("reflactioncolor"));
  EXPECT_TRUE(KeysOf(caption).contains("reflactionactivecolor"));
}

TEST(SkinRecords, SkinColoursAndWindowRecords) {
  TbsSkinColors colours;
  EXPECT_EQ(colours.cBtnFace, 0);
  colours.LoadFromFile(IniOf("[SKINCOLORS]\ncwindow=255\n"));
  EXPECT_EQ(colours.cBtnFace, -16777201);
  EXPECT_EQ(colours.cWindow, 255);
  EXPECT_EQ((std::vector<int>{colours.cBtnText, colours.cWindowText, colours.cHighLight, colours.cHighLightText,
                              colours.cBtnHighLight, colours.cBtnShadow}),
            (std::vector<int>{-16777198, -16777208, -16777203, -16777202, -16777196, -16777200}));
  IniFile ini = IniOf("[SKINCOLORS]\nforeign=1\n");
  colours.SaveToFile(ini);
  // Eight colour keys plus the foreign one that was already there.
  EXPECT_EQ(ini.ReadSection("SKINCOLORS").size(), 9) << "colours are written without erasing";

  TbsDataSkinHintWindow hint;
  hint.LoadFromFile(IniOf("[HINTWINDOW]\nfontname=Tahoma\nforeign=1\n"));
  EXPECT_EQ(hint.FontName, "Tahoma");
  EXPECT_EQ(hint.FontHeight, 14);
  IniFile out = IniOf("[HINTWINDOW]\nforeign=1\n");
  hint.SaveToFile(out);
  // Unlike the colours, the hint window's section is erased before it is written, so foreign keys
  // do not survive.
  EXPECT_FALSE(out.ValueExists("HINTWINDOW", "foreign"));
  TbsDataSkinLayerFrame frame;
  frame.LoadFromFile(IniOf(""));
  EXPECT_EQ(frame.AlphaBlendValue, 255);
  EXPECT_EQ(frame.BlurMaskPictureIndex, -1);
}

}  // namespace
}  // namespace tavrino::skin
