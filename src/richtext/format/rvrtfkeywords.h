#pragma once
// Action codes of the RTF keyword table, shared by the table and the reader.

namespace tavrino::rv::rtfkw {

// Destination keywords.
enum Dest : int {
  idShpPict, idNonShpPict, idPict, idFontTbl, idStyleSheet, idColorTbl, idBkmkStart, idInfo, idAuthor, idTitle,
  idDocComm, idField, idFldInst, idFldRslt, idNestTableProps, idHeader, idFooter, idHeaderL, idFooterL, idHeaderF,
  idFooterF, idFootnote, idPnTxtA, idPnTxtB, idPn, idListTable, idList, idListName, idListLevel, idLevelText,
  idLevelNumbers, idListOverrideTable, idListOverride, idLfoLevel, idObject, idObjData, idResult, idUpr, idUd,
  idSkip
};

// Property keywords; where several words share a code, DefValue (fixed) tells them apart.
enum Prop : int {
  // Unicode, code page, page break, hidden text
  ipU, ipUC, ipAnsiCpg, ipPage, ipV,
  // character
  ipBold, ipItalic, ipStrike, ipUl, ipUlNone, ipUlKind, ipUlc, ipCharBiDi, ipCharScaleX, ipExpndTw, ipSScript,
  ipUp, ipDn, ipCaps, ipFs, ipCf, ipChcbpat, ipHighlight, ipLang, ipDefLang, ipPlain, ipF, ipAf, ipDeff, ipCs,
  // paragraph
  ipSl, ipSlMult, ipLi, ipRi, ipFi, ipAlign, ipParaBiDi, ipPard, ipSb, ipSa, ipOutlineLevel, ipKeep, ipKeepN,
  ipCbpat, ipCfpat, ipShading, ipTx, ipTabAlign, ipTabLeader, ipJcListTab, ipS, ipLs, ipIlvl, ipAbsNoOvrlp,
  ipChBrdr, ipBrdrSide, ipBrdrW, ipBrdrCf, ipBrsp, ipBrdrStyle, ipTrBrdrSide, ipTrBrdrInside, ipClBrdrSide,
  // section and document
  ipCols, ipSbk, ipPgnX, ipPgnY, ipPgnFmt, ipHeaderY, ipFooterY, ipTitlePg, ipSectd, ipPaperW, ipPaperH, ipMargL,
  ipMargR, ipMargT, ipMargB, ipPgnStart, ipFacingP, ipMargMirror, ipLandscape, ipViewScale, ipViewZk,
  ipFtnRestart,
  // rows and cells (the side codes follow in order left, top, right, bottom)
  ipTrowd, ipTrAlign, ipTrGapH, ipTrLeft, ipTrRH, ipTrHdr, ipTrKeep, ipTrPadd, ipTrPaddF = ipTrPadd + 4,
  ipTrSpd = ipTrPaddF + 4, ipTrSpdF = ipTrSpd + 4, ipTrwWidth = ipTrSpdF + 4, ipTrftsWidth, ipClVMerge, ipClHMerge,
  ipClTextFlow, ipClwWidth, ipClftsWidth, ipClCbpat, ipClCfpat, ipClShdng, ipClVertAl, ipCellX, ipDzCbw, ipDzCbh,
  ipDzTbw, ipDzCbwTw, ipDzCbhTw, ipDzTbwTw,
  // table structure and notes
  ipInTbl, ipItap, ipCell, ipRow, ipLastRow, ipChFtn, ipFtnAlt,
  // font, colour and style tables
  ipFontFamily, ipFCharset, ipRed, ipGreen, ipBlue, ipTs, ipDs, ipSBasedOn, ipSLink, ipSNext, ipAdditive,
  ipSHidden, ipSQFormat,
  // pictures and objects
  ipPicW, ipPicH, ipPicScaleX, ipPicScaleY, ipPicWGoal, ipPicHGoal, ipWbmWidthBytes, ipWbmBitsPixel, ipWbmPlanes,
  ipPicType, ipWMetafile, ipPicBmp, ipObjType, ipObjW, ipObjH,
  // old-style numbering
  ipPnSecLvl, ipPnLvl, ipPnHang, ipPnType, ipPnB, ipPnI, ipPnStrike, ipPnUl, ipPnCf, ipPnF, ipPnFs, ipPnIndent,
  ipPnSp, ipPnAlign, ipPnStart,
  // list tables
  ipListId, ipListSimple, ipLevelStartAt, ipLevelNfc, ipLevelJc, ipLevelOld, ipLevelIndent, ipLevelSpace,
  ipLevelFollow, ipLevelLegal, ipLevelNoRestart, ipListOverrideCount, ipListOverrideStartAt
};

// Special keywords.
enum Spec : int { isBin, isHex, isSkipDest };

}  // namespace tavrino::rv::rtfkw
