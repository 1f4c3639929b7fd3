/*
 * Maps RTF control words to what the reader has to do for them. MakeTable fills one vector of
 * TRVRTFsymbol entries through six small helpers, one for each way an entry can be laid out, and
 * sorts it by word. RTFKeywordTable keeps that vector for the life of the program, and
 * FindRTFKeyword searches it through a hash index whose values point into the vector. Both are
 * built on first use and not changed afterwards, so a pointer handed out stays valid. A found
 * entry gives the kind of word, its code or character, and its default number.
 */
#include "richtext/format/rvrtfkeywords.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "richtext/format/rvrtfreader.h"

namespace tavrino::rv {

using namespace rtfkw;

namespace {

// These fill the last field of an entry, which tells whether the word changes character
// formatting, paragraph formatting or neither. "b" is marked C and "qc" is marked P, while row,
// section, picture and list words keep N, the default of Pr and Fx.
constexpr TRVRTFKeywordAffect N = rtf_af_None, C = rtf_af_CharProp, P = rtf_af_ParaProp;

// The code field holds the character itself here, not an action code: "tab" gives 9 and "~" gives
// 160. Words may share a character. "par", "sect" and an escaped line feed or carriage return all
// give 10, while "line" gives 13, so a line break can still be told from a paragraph end.
TRVRTFsymbol Ch(const char* k, int code) { return {k, 0, false, rtf_kwd_Char, code, N}; }
// The UTF-16 unit goes into the default-number field and the fallback into the code field, so one
// entry serves both Unicode and 8-bit text. "emdash" holds 8212 with 151, its Windows-1252 byte;
// "emspace" holds 8195 with 32, an ordinary space, because that code page has no wide one. The two
// joiners, "zwnj" and "zwj", have 0 as their fallback.
TRVRTFsymbol W(const char* k, int unit, int fallback) { return {k, unit, false, rtf_kwd_WideChar, fallback, N}; }
// Dest, Prop and Spec each count from 0 and end up in the same integer field, so a code means
// nothing until the kind is known: idShpPict, ipU and isBin are all 0. Check the kind field before
// switching on the code.
TRVRTFsymbol D(const char* k, Dest code) { return {k, 0, false, rtf_kwd_Dest, code, N}; }
// A property whose default is used only when the word has no number.
TRVRTFsymbol Pr(const char* k, Prop code, int def = 0, TRVRTFKeywordAffect a = N) {
  // The false in the third field lets a number in the document win over def. "b" alone gives 1 but
  // "b0" gives 0, which turns bold off; "fs" alone gives 24, which is 12 points since RTF counts
  // font sizes in half-points. Choose def as the meaning of the bare word.
  return {k, def, false, rtf_kwd_Prop, code, a};
}
// A property that always uses its value.
TRVRTFsymbol Fx(const char* k, Prop code, int value, TRVRTFKeywordAffect a = N) {
  // The true in the third field is the only difference from Pr. It lets words share a code and
  // differ by value: "ql", "qc", "qr" and "qj" all carry ipAlign. It also mixes with Pr on one
  // code: "pnlvl" passes its own number through ipPnLvl, while "pnlvlbody" is fixed at 10 and
  // "pnlvlblt" at 11.
  return {k, value, true, rtf_kwd_Prop, code, a};
}
// These words change how the input after them is read, instead of setting a property or opening a
// named destination. The number of "bin" is the count of raw bytes that follow it, and it counts
// as 0 when missing.
TRVRTFsymbol S(const char* k, Spec code) { return {k, 0, false, rtf_kwd_Spec, code, N}; }

std::vector<TRVRTFsymbol> MakeTable() {
  // The order of entries here is free, since the table is sorted below. Synonyms share both code
  // and value, as "cell" and "nestcell" do, and destinations without a code of their own share
  // idSkip. The padding and spacing words add a side to a base code, so "trpaddt" is ipTrPadd plus
  // rtf_side_Top. The enum leaves four codes for each base, so side values have to stay within 0
  // to 3: adding 4 to ipTrPadd would already give ipTrPaddF.
  std::vector<TRVRTFsymbol> t = {
      Ch("par", 10), Ch("sect", 10), Ch("\n", 10), Ch("\r", 10), Ch("line", 13), Ch("tab", 9), Ch("~", 160),
      Ch("{", 123), Ch("}", 125), Ch("\\", 92),
      W("bullet", 8226, 149), W("ldblquote", 8220, 147), W("rdblquote", 8221, 148), W("lquote", 8216, 145),
      W("rquote", 8217, 146), W("endash", 8211, 150), W("emdash", 8212, 151), W("emspace", 8195, 32),
      W("enspace", 8194, 32), W("qmspace", 8197, 32), W("-", 173, 173), W("_", 8209, 45), W("zwnj", 8204, 0),
      W("zwj", 8205, 0),
      S("bin", isBin), S("'", isHex), S("*", isSkipDest),
      D("shppict", idShpPict), D("nonshppict", idNonShpPict), D("pict", idPict), D("fonttbl", idFontTbl),
      D("stylesheet", idStyleSheet), D("colortbl", idColorTbl), D("bkmkstart", idBkmkStart), D("info", idInfo),
      D("author", idAuthor), D("title", idTitle), D("doccomm", idDocComm), D("field", idField),
      D("fldinst", idFldInst), D("fldrslt", idFldRslt), D("nesttableprops", idNestTableProps),
      D("header", idHeader), D("footer", idFooter), D("headerl", idHeaderL), D("footerl", idFooterL),
      D("headerr", idHeader), D("footerr", idFooter), D("headerf", idHeaderF), D("footerf", idFooterF),
      D("footnote", idFootnote), D("pntxta", idPnTxtA), D("pntxtb", idPnTxtB), D("pn", idPn),
      D("listtable", idListTable), D("list", idList), D("listname", idListName), D("listlevel", idListLevel),
      D("leveltext", idLevelText), D("levelnumbers", idLevelNumbers), D("listoverridetable", idListOverrideTable),
      D("listoverride", idListOverride), D("lfolevel", idLfoLevel), D("object", idObject),
      D("objdata", idObjData), D("result", idResult), D("upr", idUpr), D("ud", idUd),
      D("nonesttables", idSkip), D("buptim", idSkip), D("comment", idSkip), D("creatim", idSkip),
      D("ftncn", idSkip), D("ftnsep", idSkip), D("ftnsepc", idSkip), D("keywords", idSkip), D("operator", idSkip),
      D("printim", idSkip), D("private1", idSkip), D("revtim", idSkip), D("rxe", idSkip), D("subject", idSkip),
      D("tc", idSkip), D("pntext", idSkip), D("listtext", idSkip),
      // Unicode and code page
      Pr("u", ipU), Pr("uc", ipUC, 1), Pr("ansicpg", ipAnsiCpg), Pr("page", ipPage), Pr("v", ipV, 1, C),
      // character
      Pr("b", ipBold, 1, C), Pr("i", ipItalic, 1, C), Pr("strike", ipStrike, 1, C), Pr("ul", ipUl, 1, C),
      Fx("ulnone", ipUlNone, 0, C), Pr("uld", ipUlKind, 3, C), Pr("uldash", ipUlKind, 5, C),
      Pr("uldashd", ipUlKind, 9, C), Pr("uldashdd", ipUlKind, 11, C), Pr("uldb", ipUlKind, 2, C),
      Pr("ulldash", ipUlKind, 7, C), Pr("ulth", ipUlKind, 1, C), Pr("ulthd", ipUlKind, 4, C),
      Pr("ulthdash", ipUlKind, 6, C), Pr("ulthdashd", ipUlKind, 10, C), Pr("ulthdashdd", ipUlKind, 12, C),
      Pr("ulthldash", ipUlKind, 8, C), Pr("ulc", ipUlc, 0, C), Fx("ltrch", ipCharBiDi, rtf_bidi_LTR, C),
      Fx("rtlch", ipCharBiDi, rtf_bidi_RTL, C), Pr("charscalex", ipCharScaleX, 100, C),
      Pr("expndtw", ipExpndTw, 0, C), Fx("sub", ipSScript, rtf_ss_Subscript, C),
      Fx("super", ipSScript, rtf_ss_Superscript, C), Fx("nosupersub", ipSScript, rtf_ss_Normal, C),
      Pr("up", ipUp, 6, C), Pr("dn", ipDn, 6, C), Pr("caps", ipCaps, 1, C), Pr("fs", ipFs, 24, C),
      Pr("cf", ipCf, 0, C), Pr("chcbpat", ipChcbpat, 0, C), Pr("highlight", ipHighlight, 0, C),
      Pr("lang", ipLang, 0, C), Pr("deflang", ipDefLang), Pr("plain", ipPlain, 0, C), Pr("f", ipF, 0, C),
      Pr("af", ipAf, 0, C), Pr("deff", ipDeff), Pr("cs", ipCs, 0, C),
      // paragraph
      Pr("sl", ipSl, 240, P), Pr("slmult", ipSlMult, 1, P), Pr("li", ipLi, 0, P), Pr("ri", ipRi, 0, P),
      Pr("fi", ipFi, 0, P), Fx("qc", ipAlign, rtf_al_Center, P), Fx("ql", ipAlign, rtf_al_Left, P),
      Fx("qr", ipAlign, rtf_al_Right, P), Fx("qj", ipAlign, rtf_al_Justify, P),
      Fx("ltrpar", ipParaBiDi, rtf_bidi_LTR, P), Fx("rtlpar", ipParaBiDi, rtf_bidi_RTL, P), Pr("pard", ipPard, 0, P),
      Pr("sb", ipSb, 0, P), Pr("sa", ipSa, 0, P), Pr("outlinelevel", ipOutlineLevel, -1, P),
      Fx("keep", ipKeep, 1, P), Fx("keepn", ipKeepN, 1, P), Pr("cbpat", ipCbpat, 0, P), Pr("cfpat", ipCfpat, 0, P),
      Pr("shading", ipShading, 0, P), Pr("tx", ipTx, 0, P), Fx("tqr", ipTabAlign, rtf_tab_Right, P),
      Fx("tqc", ipTabAlign, rtf_tab_Center, P), Fx("tqdec", ipTabAlign, rtf_tab_Decimal, P),
      Fx("tldot", ipTabLeader, rtf_tl_Dot, P), Fx("tlhyph", ipTabLeader, rtf_tl_Hyphen, P),
      Fx("tlul", ipTabLeader, rtf_tl_Underline, P), Fx("tlth", ipTabLeader, rtf_tl_Underline, P),
      Fx("tleq", ipTabLeader, rtf_tl_EqualSign, P), Fx("tlmdot", ipTabLeader, rtf_tl_MiddleDot, P),
      Pr("jclisttab", ipJcListTab, 0, P), Pr("s", ipS, 0, P), Pr("ls", ipLs, 1, P), Pr("ilvl", ipIlvl, 1, P),
      Pr("absnoovrlp", ipAbsNoOvrlp, 0, P), Pr("chbrdr", ipChBrdr, 0, P),
      Fx("brdrl", ipBrdrSide, rtf_side_Left, P), Fx("brdrt", ipBrdrSide, rtf_side_Top, P),
      Fx("brdrr", ipBrdrSide, rtf_side_Right, P), Fx("brdrb", ipBrdrSide, rtf_side_Bottom, P),
      Pr("brdrw", ipBrdrW, 1, P), Pr("brdrcf", ipBrdrCf, 0, P), Pr("brsp", ipBrsp, 0, P),
      Fx("trbrdrl", ipTrBrdrSide, rtf_side_Left), Fx("trbrdrt", ipTrBrdrSide, rtf_side_Top),
      Fx("trbrdrr", ipTrBrdrSide, rtf_side_Right), Fx("trbrdrb", ipTrBrdrSide, rtf_side_Bottom),
      Pr("trbrdrh", ipTrBrdrInside), Pr("trbrdrv", ipTrBrdrInside),
      Fx("clbrdrl", ipClBrdrSide, rtf_side_Left), Fx("clbrdrt", ipClBrdrSide, rtf_side_Top),
      Fx("clbrdrr", ipClBrdrSide, rtf_side_Right), Fx("clbrdrb", ipClBrdrSide, rtf_side_Bottom),
      // section and document
      Pr("cols", ipCols, 1), Fx("sbknone", ipSbk, rtf_sbk_None), Fx("sbkcol", ipSbk, rtf_sbk_Column),
      Fx("sbkeven", ipSbk, rtf_sbk_Even), Fx("sbkodd", ipSbk, rtf_sbk_Odd), Fx("sbkpage", ipSbk, rtf_sbk_Page),
      Pr("pgnx", ipPgnX), Pr("pgny", ipPgnY), Fx("pgndec", ipPgnFmt, rtf_pg_Decimal),
      Fx("pgnucrm", ipPgnFmt, rtf_pg_UpperRoman), Fx("pgnlcrm", ipPgnFmt, rtf_pg_LowerRoman),
      Fx("pgnucltr", ipPgnFmt, rtf_pg_UpperLetter), Fx("pgnlcltr", ipPgnFmt, rtf_pg_LowerLetter),
      Pr("headery", ipHeaderY, 720), Pr("footery", ipFooterY, 720), Pr("titlepg", ipTitlePg), Pr("sectd", ipSectd),
      Pr("paperw", ipPaperW, 12240), Pr("paperh", ipPaperH, 15840), Pr("margl", ipMargL, 1800),
      Pr("margr", ipMargR, 1800), Pr("margt", ipMargT, 1440), Pr("margb", ipMargB, 1440),
      Pr("pgnstart", ipPgnStart, 1), Pr("facingp", ipFacingP), Pr("margmirror", ipMargMirror),
      Pr("landscape", ipLandscape), Pr("viewscale", ipViewScale, 100), Pr("viewzk", ipViewZk),
      Fx("ftnrstcont", ipFtnRestart, 0), Fx("ftnrestart", ipFtnRestart, 0), Fx("ftnrstpg", ipFtnRestart, 1),
      // rows and cells
      Pr("trowd", ipTrowd), Fx("trql", ipTrAlign, rtf_al_Left), Fx("trqr", ipTrAlign, rtf_al_Right),
      Fx("trqc", ipTrAlign, rtf_al_Center), Pr("trgaph", ipTrGapH), Pr("trleft", ipTrLeft), Pr("trrh", ipTrRH),
      Pr("trhdr", ipTrHdr), Pr("trkeep", ipTrKeep),
      Pr("trpaddl", Prop(ipTrPadd + int(rtf_side_Left))), Pr("trpaddt", Prop(ipTrPadd + int(rtf_side_Top))),
      Pr("trpaddr", Prop(ipTrPadd + int(rtf_side_Right))), Pr("trpaddb", Prop(ipTrPadd + int(rtf_side_Bottom))),
      Pr("trpaddfl", Prop(ipTrPaddF + int(rtf_side_Left))), Pr("trpaddft", Prop(ipTrPaddF + int(rtf_side_Top))),
      Pr("trpaddfr", Prop(ipTrPaddF + int(rtf_side_Right))), Pr("trpaddfb", Prop(ipTrPaddF + int(rtf_side_Bottom))),
      Pr("trspdl", Prop(ipTrSpd + int(rtf_side_Left))), Pr("trspdt", Prop(ipTrSpd + int(rtf_side_Top))),
      Pr("trspdr", Prop(ipTrSpd + int(rtf_side_Right))), Pr("trspdb", Prop(ipTrSpd + int(rtf_side_Bottom))),
      Pr("trspdfl", Prop(ipTrSpdF + int(rtf_side_Left))), Pr("trspdft", Prop(ipTrSpdF + int(rtf_side_Top))),
      Pr("trspdfr", Prop(ipTrSpdF + int(rtf_side_Right))), Pr("trspdfb", Prop(ipTrSpdF + int(rtf_side_Bottom))),
      Pr("trwWidth", ipTrwWidth), Pr("trftsWidth", ipTrftsWidth),
      Fx("clvmrg", ipClVMerge, rtf_cm_Merged), Fx("clvmgf", ipClVMerge, rtf_cm_First),
      Fx("clmrg", ipClHMerge, rtf_cm_Merged), Fx("clmgf", ipClHMerge, rtf_cm_First),
      Fx("cltxtbrl", ipClTextFlow, rtf_ctf_TopDown), Fx("cltxbtlr", ipClTextFlow, rtf_ctf_BottomUp),
      Pr("clwWidth", ipClwWidth), Pr("clftsWidth", ipClftsWidth), Pr("clcbpat", ipClCbpat),
      Pr("clcbpatraw", ipClCbpat), Pr("clcfpat", ipClCfpat), Pr("clshdng", ipClShdng),
      Fx("clvertalt", ipClVertAl, rtf_val_Top), Fx("clvertalc", ipClVertAl, rtf_val_Center),
      Fx("clvertalb", ipClVertAl, rtf_val_Bottom), Pr("cellx", ipCellX), Pr("daruzadecbw", ipDzCbw),
      Pr("daruzadecbh", ipDzCbh), Pr("daruzadetbw", ipDzTbw), Pr("daruzadecbwtw", ipDzCbwTw),
      Pr("daruzadecbhtw", ipDzCbhTw), Pr("daruzadetbwtw", ipDzTbwTw),
      // table structure and notes
      Pr("intbl", ipInTbl), Pr("itap", ipItap, 1), Pr("cell", ipCell), Pr("nestcell", ipCell), Pr("row", ipRow),
      Pr("nestrow", ipRow), Pr("lastrow", ipLastRow), Pr("chftn", ipChFtn), Pr("ftnalt", ipFtnAlt),
      // font, colour and style tables
      Fx("fnil", ipFontFamily, rtf_ff_Default), Fx("froman", ipFontFamily, rtf_ff_Roman),
      Fx("fswiss", ipFontFamily, rtf_ff_Swiss), Fx("fmodern", ipFontFamily, rtf_ff_Modern),
      Fx("fscript", ipFontFamily, rtf_ff_Script), Fx("fdecor", ipFontFamily, rtf_ff_Decorative),
      Fx("ftech", ipFontFamily, rtf_ff_Symbol), Fx("fbidi", ipFontFamily, rtf_ff_BiDi), Pr("fcharset", ipFCharset),
      Pr("red", ipRed), Pr("green", ipGreen), Pr("blue", ipBlue), Pr("ts", ipTs), Pr("ds", ipDs),
      Pr("sbasedon", ipSBasedOn), Pr("slink", ipSLink), Pr("snext", ipSNext), Pr("additive", ipAdditive),
      Pr("shidden", ipSHidden), Pr("sqformat", ipSQFormat),
      // pictures and objects
      Pr("picw", ipPicW), Pr("pich", ipPicH), Pr("picscalex", ipPicScaleX, 100), Pr("picscaley", ipPicScaleY, 100),
      Pr("picwgoal", ipPicWGoal), Pr("pichgoal", ipPicHGoal), Pr("wbmwidthbytes", ipWbmWidthBytes),
      Pr("wbmbitspixel", ipWbmBitsPixel, 1), Pr("wbmplanes", ipWbmPlanes, 1),
      Fx("emfblip", ipPicType, rtf_pict_EMF), Fx("pngblip", ipPicType, rtf_pict_PNG),
      Fx("jpegblip", ipPicType, rtf_pict_JPEG), Fx("macpict", ipPicType, rtf_pict_MacPict),
      Fx("pmmetafile", ipPicType, rtf_pict_PmMetafile), Fx("dibitmap", ipPicType, rtf_pict_DIB),
      Fx("wbitmap", ipPicType, rtf_pict_DDB), Pr("wmetafile", ipWMetafile, 1), Pr("picbmp", ipPicBmp),
      Fx("objemb", ipObjType, rtf_obj_Emb), Fx("objlink", ipObjType, rtf_obj_Link),
      Fx("objautlink", ipObjType, rtf_obj_AutLink), Fx("objsub", ipObjType, rtf_obj_Sub),
      Fx("objpub", ipObjType, rtf_obj_Pub), Fx("objicemb", ipObjType, rtf_obj_ICEmb),
      Fx("objhtml", ipObjType, rtf_obj_HTML), Fx("objocx", ipObjType, rtf_obj_OCX), Pr("objw", ipObjW),
      Pr("objh", ipObjH),
      // old-style numbering
      Pr("pnseclvl", ipPnSecLvl, 1), Pr("pnlvl", ipPnLvl, 1), Fx("pnlvlblt", ipPnLvl, 11),
      Fx("pnlvlbody", ipPnLvl, 10), Pr("pnhang", ipPnHang), Fx("pndec", ipPnType, rtf_pn_Decimal),
      Fx("pnucltr", ipPnType, rtf_pn_UpperLetter), Fx("pnucrm", ipPnType, rtf_pn_UpperRoman),
      Fx("pnlcltr", ipPnType, rtf_pn_LowerLetter), Fx("pnlcrm", ipPnType, rtf_pn_LowerRoman),
      Pr("pnb", ipPnB, 1), Pr("pni", ipPnI, 1), Pr("pnuldash", ipPnUl, 1), Pr("pnuldashd", ipPnUl, 1),
      Pr("pnuldashdd", ipPnUl, 1), Pr("pnulhair", ipPnUl, 1), Pr("pnulth", ipPnUl, 1), Pr("pnulwave", ipPnUl, 1),
      Pr("pnul", ipPnUl, 1), Pr("pnuld", ipPnUl, 1), Pr("pnuldb", ipPnUl, 1), Pr("pnulw", ipPnUl, 1),
      Fx("pnulnone", ipPnUl, 0), Pr("pnstrike", ipPnStrike, 1), Pr("pncf", ipPnCf), Pr("pnf", ipPnF),
      Pr("pnfs", ipPnFs, 24), Pr("pnindent", ipPnIndent), Pr("pnsp", ipPnSp), Fx("pnqc", ipPnAlign, rtf_al_Center),
      Fx("pnql", ipPnAlign, rtf_al_Left), Fx("pnqr", ipPnAlign, rtf_al_Right), Pr("pnstart", ipPnStart, 1),
      // list tables
      Pr("listid", ipListId), Pr("listsimple", ipListSimple, 1), Pr("levelstartat", ipLevelStartAt, 1),
      Pr("levelnfc", ipLevelNfc), Pr("leveljc", ipLevelJc), Pr("levelold", ipLevelOld, 1),
      Pr("levelindent", ipLevelIndent), Pr("levelspace", ipLevelSpace), Pr("levelfollow", ipLevelFollow),
      Pr("levellegal", ipLevelLegal, 1), Pr("levelnorestart", ipLevelNoRestart, 1),
      Pr("listoverridecount", ipListOverrideCount), Pr("listoverridestartat", ipListOverrideStartAt),
  };
  // "brdrnone" .. "brdroutset" carry the border types in order.
  static const char* const kBorderStyles[] = {
      "brdrnone",   "brdrs",      "brdrth",     "brdrsh",       "brdrdb",     "brdrdot",     "brdrdash",
      "brdrhair",   "brdrdashsm", "brdrdashd",  "brdrdashdd",   "brdrtriple", "brdrtnthsg",  "brdrthtnsg",
      "brdrtnthtnsg", "brdrtnthmg", "brdrthtnmg", "brdrtnthtnmg", "brdrtnthlg", "brdrthtnlg", "brdrtnthtnlg",
      "brdrwavy",   "brdrwavydb", "brdrdashdotstr", "brdremboss", "brdrengrave", "brdrinset", "brdroutset"};
  // The position in the array becomes the value, so "brdrnone" is 0, "brdrs" is 1, "brdrhair" is 7
  // and "brdroutset" is 27. A name inserted in the middle would shift the value of each one after
  // it and break the match with the border types. The loop has to run before the sort, or these
  // words would stand out of order at the end.
  for (int i = 0; i < int(std::size(kBorderStyles)); ++i) t.push_back(Fx(kBorderStyles[i], ipBrdrStyle, i, P));
  // The order is by byte value, independent of locale, with capitals before small letters.
  // std::sort does not keep equal elements in their written order, so a word entered twice would
  // leave it open which entry comes first; keep each word unique.
  std::sort(t.begin(), t.end(), [](const TRVRTFsymbol& a, const TRVRTFsymbol& b) {
    return std::strcmp(a.Keyword, b.Keyword) < 0;
  });
  return t;
}

}  // namespace

// Hands out the one shared table by const reference, in strcmp order. Entries found by
// FindRTFKeyword lie inside this vector, so they can be compared by address with its elements.
const std::vector<TRVRTFsymbol>& RTFKeywordTable() {
  // A function-local static: made once, and safely when readers start on several threads.
  static const std::vector<TRVRTFsymbol> table = MakeTable();
  return table;
}

// Expects the bare word, without the leading backslash and without its number: "fs24" has to
// arrive as "fs", since "fs24" itself is not in the table. The match is exact and case-sensitive,
// so "trwwidth" does not find "trwWidth". The result belongs to the table and must not be deleted;
// an unknown word gives null, which the caller has to check.
const TRVRTFsymbol* FindRTFKeyword(const QByteArray& keyword) {
  // A control word is looked up for nearly every one a document holds; hashing it beats comparing it
  // with a dozen of the table's words. The first of equal words is the one found.
  static const std::unordered_map<std::string_view, const TRVRTFsymbol*> index = [] {
    // The keys are views and own no characters. They rely on the words in the table living at
    // least as long as the index does.
    std::unordered_map<std::string_view, const TRVRTFsymbol*> words;
    // Calling this while the index is being made completes the table first. Statics are destroyed
    // in reverse order of completion, so the index also goes before the entries it points to.
    const auto& t = RTFKeywordTable();
    words.reserve(t.size());
    // Taking the address needs the loop variable to be a reference; a copy would leave each
    // pointer aimed at a dead local. try_emplace leaves an existing key alone, which is what makes
    // the first of equal words win.
    for (const TRVRTFsymbol& s : t) words.try_emplace(s.Keyword, &s);
    return words;
  }();
  // The view covers the caller's bytes with an explicit length, so a lookup copies nothing and
  // does not stop at a zero byte inside the keyword.
  const auto it = index.find(std::string_view(keyword.constData(), size_t(keyword.size())));
  return it == index.end() ? nullptr : it->second;
}

}  // namespace tavrino::rv
