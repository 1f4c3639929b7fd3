#pragma once
#include <cstdint>

namespace tavrino::rv {

// The settings a document asks its root for. Each set is a bit mask, bit n standing for the member with
// ordinal n, so the members keep their order.

enum TRVOption : uint32_t {
  rvoAllowSelection = 1u << 0,
  rvoSingleClick = 1u << 1,
  rvoScrollToEnd = 1u << 2,
  rvoClientTextWidth = 1u << 3,
  rvoShowCheckpoints = 1u << 4,
  rvoShowPageBreaks = 1u << 5,
  rvoShowSpecialCharacters = 1u << 6,
  rvoShowHiddenText = 1u << 7,
  rvoTagsArePChars = 1u << 8,
  rvoAutoCopyText = 1u << 9,
  rvoAutoCopyUnicodeText = 1u << 10,
  rvoAutoCopyRVF = 1u << 11,
  rvoAutoCopyImage = 1u << 12,
  rvoAutoCopyRTF = 1u << 13,
  rvoFormatInvalidate = 1u << 14,
  rvoDblClickSelectsWord = 1u << 15,
  rvoRClickDeselects = 1u << 16,
  rvoDisallowDrag = 1u << 17,
  rvoShowItemHints = 1u << 18,
  rvoShowGridLines = 1u << 19,
  rvoFastFormatting = 1u << 20,
};
using TRVOptions = uint32_t;

enum TRVFOption : uint32_t {
  rvfoSavePicturesBody = 1u << 0,
  rvfoSaveControlsBody = 1u << 1,
  rvfoIgnoreUnknownPicFmt = 1u << 2,
  rvfoIgnoreUnknownCtrls = 1u << 3,
  rvfoIgnoreUnknownCtrlProperties = 1u << 4,
  rvfoConvUnknownStylesToZero = 1u << 5,
  rvfoConvLargeImageIdxToZero = 1u << 6,
  rvfoSaveBinary = 1u << 7,
  rvfoUseStyleNames = 1u << 8,
  rvfoSaveBack = 1u << 9,
  rvfoLoadBack = 1u << 10,
  rvfoSaveTextStyles = 1u << 11,
  rvfoSaveParaStyles = 1u << 12,
  rvfoSaveLayout = 1u << 13,
  rvfoLoadLayout = 1u << 14,
  rvfoSaveDocProperties = 1u << 15,
  rvfoLoadDocProperties = 1u << 16,
  rvfoCanChangeUnits = 1u << 17,
};
using TRVFOptions = uint32_t;

enum TRVFWarning : uint32_t {
  rvfwUnknownPicFmt = 1u << 0,
  rvfwUnknownCtrls = 1u << 1,
  rvfwConvUnknownStyles = 1u << 2,
  rvfwConvLargeImageIdx = 1u << 3,
  rvfwConvToUnicode = 1u << 4,
  rvfwConvFromUnicode = 1u << 5,
  rvfwInvalidPicture = 1u << 6,
  rvfwUnknownStyleProperties = 1u << 7,
  rvfwUnknownCtrlProperties = 1u << 8,
  rvfwConvUnits = 1u << 9,
  // A quoted text tag read into a document of integer tags was read as no tag.
  rvfwConvStringTags = 1u << 10,
};
using TRVFWarnings = uint32_t;

enum TRVFReaderStyleMode : uint8_t { rvf_sIgnore, rvf_sInsertMap, rvf_sInsertMerge };

enum TRVFlag : uint32_t {
  rvflUseJumps = 1u << 0,
  rvflIgnoreMouseLeave = 1u << 1,
  rvflTrim = 1u << 2,
  rvflShareContents = 1u << 3,
  rvflUseExternalLeading = 1u << 4,
  rvflMouseXYAlwaysCorrect = 1u << 5,
  rvflAllowCustomDrawItems = 1u << 6,
  rvflPrinting = 1u << 7,
  rvflRootEditor = 1u << 8,
  rvflRoot = 1u << 9,
  rvflDBDaruZadeEdit = 1u << 10,
  rvflCanUseCustomPPI = 1u << 11,
  rvflCanProcessGetText = 1u << 12,
  rvflProcessedWidthHeight = 1u << 13,
};
using TRVFlags = uint32_t;

enum TRVState : uint64_t {
  rvstMakingSelection = 1ull << 0,
  rvstLineSelection = 1ull << 1,
  rvstDrawHover = 1ull << 2,
  rvstSkipFormatting = 1ull << 3,
  rvstFormatting = 1ull << 4,
  rvstFormattingPart = 1ull << 5,
  rvstChangingBkPalette = 1ull << 6,
  rvstCompletelySelected = 1ull << 7,
  rvstClearing = 1ull << 8,
  rvstDoNotMoveChildren = 1ull << 9,
  rvstForceStyleChangeEvent = 1ull << 10,
  rvstIgnoreNextChar = 1ull << 11,
  rvstDoNotTab = 1ull << 12,
  rvstDeselecting = 1ull << 13,
  rvstUnAssigningChosen = 1ull << 14,
  rvstNoScroll = 1ull << 15,
  rvstFinalizingUndo = 1ull << 16,
  rvstRTFSkipPar = 1ull << 17,
  rvstLoadingAsPartOfItem = 1ull << 18,
  rvstLoadingAsSubDoc = 1ull << 19,
  rvstNoKillFocusEvents = 1ull << 20,
  rvstEditorUnformatted = 1ull << 21,
  rvstNameSet = 1ull << 22,
  rvstFirstParaAborted = 1ull << 23,
  rvstLastParaAborted = 1ull << 24,
  rvstInvalidSelection = 1ull << 25,
  rvstDoNotClearCurTag = 1ull << 26,
  rvstStartingDragDrop = 1ull << 27,
  rvstCanDragDropDeleteSelection = 1ull << 28,
  rvstKeyPress = 1ull << 29,
  rvstDoNotSaveContent = 1ull << 30,
  rvstPreserveSoftPageBreaks = 1ull << 31,
  rvstNoDBExitUpdate = 1ull << 32,
  rvstSavingPage = 1ull << 33,
  rvstCreatingInplace = 1ull << 34,
  rvstNoSpecialCharacters = 1ull << 35,
  rvstJumpsJustBuilt = 1ull << 36,
  rvstNoStyleTemplateAdustment = 1ull << 37,
};
using TRVStates = uint64_t;

// What a document tells its control about an item entering, changing or leaving it.
enum TRVItemAction : uint8_t { rviaInserting, rviaInserted, rviaTextModifying, rviaDestroying, rviaMovingToUndoList };

enum TRVControlAction : uint8_t {
  rvcaAfterRVFLoad,
  rvcaDestroy,
  rvcaMoveToUndoList,
  rvcaMoveFromUndoList,
  rvcaDestroyInUndoList,
  rvcaBeforeRVFSave,
  rvcaAfterRVFSave,
};

// How pictures follow the palette of the control. This platform draws in true colour, so no item keeps
// palette data; the setting is kept for the items and writers that pass it on.
enum TRVPaletteAction : uint8_t { rvpaDoNothing, rvpaAssignPalette, rvpaCreateCopies, rvpaCreateCopiesEx };

// Where a hyperlink comes from or goes to, for the hooks that translate its target.
// What a writer of the component's own format saves: the whole document, the selection, one printed page,
// a page and all after it, or the whole of a document saved inside a page.
enum TRVFSaveScope : uint8_t { rvfss_Full, rvfss_Selection, rvfss_Page, rvfss_FromPage, rvfss_FullInPage };

enum TRVLoadFormat : uint8_t { rvlfText, rvlfHTML, rvlfRTF, rvlfRVF, rvlfURL, rvlfDocX, rvlfOther };

enum TRVRTFOption : uint32_t {
  rvrtfSaveStyleSheet = 1u << 0,
  rvrtfDuplicateUnicode = 1u << 1,
  rvrtfSaveEMFAsWMF = 1u << 2,
  rvrtfSaveJpegAsJpeg = 1u << 3,
  rvrtfSavePngAsPng = 1u << 4,
  rvrtfSaveBitmapDefault = 1u << 5,
  rvrtfSaveEMFDefault = 1u << 6,
  rvrtfSavePicturesBinary = 1u << 7,
  rvrtfPNGInsteadOfBitmap = 1u << 8,
  rvrtfSaveDocParameters = 1u << 9,
  rvrtfSaveHeaderFooter = 1u << 10,
};
using TRVRTFOptions = uint32_t;

// Where the control may add its own code to an export (asked of the absolute root while writing).
enum TRVRTFSaveArea : uint8_t {
  rv_rtfs_TextStyle,
  rv_rtfs_ParaStyle,
  rv_rtfs_ListStyle,
  rv_rtfs_StyleTemplate,
  rv_rtfs_StyleTemplateText,
  rv_rtfs_CellProps,
  rv_rtfs_RowProps,
  rv_rtfs_Doc,
};
enum TRVDocXSaveArea : uint8_t {
  rv_docxs_TextStyle,
  rv_docxs_ParaStyle,
  rv_docxs_ListStyle,
  rv_docxs_StyleTemplate,
  rv_docxs_StyleTemplateText,
  rv_docxs_StyleTemplatePara,
  rv_docxs_CellProps,
  rv_docxs_RowProps,
  rv_docxs_TableProps,
  rv_docxs_SectProps,
  rv_docxs_Settings,
  rv_docxs_CoreProperties,
};
enum TRVHTMLSaveArea : uint8_t { rv_thms_Head, rv_thms_BodyAttribute, rv_thms_Body, rv_thms_End };

// Long operations that report their progress, and the stages of a report.
enum TRVLongOperation : uint8_t {
  rvloRVFRead,
  rvloRVFWrite,
  rvloTextRead,
  rvloTextWrite,
  rvloRTFWrite,
  rvloHTMLWrite,
  rvloDocXWrite,
  rvloRTFRead,
};
enum TRVProgressStage : uint8_t { rvpstgStarting, rvpstgRunning, rvpstgEnding };

}  // namespace tavrino::rv
