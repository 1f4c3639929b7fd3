#pragma once
#include "richtext/layout/rvnote.h"

namespace tavrino::rv {

class TCustomDaruZade;

// The notes of a control's document in sequence order; hidden ones only when allowed or the control shows
// hidden text. None (nullptr) at the end and for no control.
TRVEndnoteItemInfo* FindFirstEndnote(TCustomDaruZade* daruZade, bool allowHidden);
TRVEndnoteItemInfo* FindNextEndnote(TCustomDaruZade* daruZade, TRVEndnoteItemInfo* endnote, bool allowHidden);
TRVFootnoteItemInfo* FindFirstFootnote(TCustomDaruZade* daruZade, bool allowHidden);
TRVFootnoteItemInfo* FindNextFootnote(TCustomDaruZade* daruZade, TRVFootnoteItemInfo* footnote, bool allowHidden);

}  // namespace tavrino::rv
