#pragma once
#include <QChar>
#include <QString>

namespace tavrino::rv {

class TCustomDaruZade;
class TCustomRVData;

// Linear character positions: the document tree (items, and items such as tables owning sub-documents) read
// as one run of characters, as plain edit-control messages see it. Every item that starts a line brings a
// line break, an item with sub-documents a line break before each of them and one after the last, any
// other non-text item one character; the document's own first line break does not count.

// The characters a line break counts for; with 2 the extracted text uses CR LF instead of CR.
inline int LineBreakLength = 1;
// What a non-text item without sub-documents is in extracted text (a tab item is a tab).
inline constexpr QChar NonTextChar = u' ';

// The selection of the innermost chosen sub-document: its start and its length, negative for a selection
// made backwards; both 0 without a selection.
void GetLinearSelection(TCustomDaruZade& view, int& selStart, int& selLength);
// Selects the range when both ends fall into one sub-document (a cell's editor opens for it); otherwise
// nothing changes.
void SetLinearSelection(TCustomDaruZade& view, int selStart, int selLength);
// The plain text of the range; a negative length runs to the end.
void GetLinearTextRange(TCustomDaruZade& view, int rangeStart, int rangeLength, QString& text);

int GetRVDataLinearLength(TCustomRVData* rvData);
int GetItemLinearLength(TCustomRVData* rvData, int itemNo);
// The linear index of (itemNo, offs) in targetRVData, searched inside rvData; pos gets the count walked
// also when the target is not found.
bool GetLinearPosition(TCustomRVData* rvData, TCustomRVData* targetRVData, int& pos, int offs, int itemNo);
// The position of linear index pos (counted down while walking) inside rvData.
bool LinearToRVDataPos(TCustomRVData* rvData, int& pos, int& offs, int& itemNo, TCustomRVData*& targetRVData);
// Between characters and item offsets: offsets in an item stored in a code page count its bytes.
int LinearCharsToItemOffs(TCustomRVData* rvData, int itemNo, int chars);
int ItemOffsToLinearChars(TCustomRVData* rvData, int itemNo, int offs);

}  // namespace tavrino::rv
