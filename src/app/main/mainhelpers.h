#pragma once
#include <QString>
#include <optional>

#include "app/base/guarded.h"
#include "controls/base/imagelist.h"
#include "platform/base/freenode.h"
#include "platform/graphics/font.h"

namespace tavrino {

class TLEDTimeClock;
namespace rz {
class TRzSpinEdit;
}

// The main window's pictures: full-colour tiles, which an embossed shape turns into grey squares, so a
// disabled one is the picture itself in light greys.
class TPictureImageList : public rz::TCustomImageList {
 public:
  using rz::TCustomImageList::TCustomImageList;

 protected:
  QImage Rendered(int index, bool enabled) const override;
};

// The pictures of the zoom and page bar, 24 x 24 each, by their place in the bar's list: 0 zoom in,
// 1 zoom out, 2 original size, 5 previous page, 6 next page (3 and 4 are empty).
enum TZoomPageImage { zpZoomIn = 0, zpZoomOut = 1, zpOriginal = 2, zpPrevPage = 5, zpNextPage = 6 };
inline constexpr int kZoomPageImageSize = 24;
TPictureImageList* MakeZoomPageImages(QObject* AOwner);

// The file dialogs' filter of screen files.
inline const QString kScreenFileFilter = QStringLiteral("*.led|*.led");

// A font as the card lights it on a screen of AScreenType colours (1 red, 2 red and green, 3 full): its colour
// without the colours the screen lacks (ReduceColorToPlanes), so that a colour 屏参设置 took away shows dark on
// the design screen as on the card, and yellow shows red.
TFont FontOnScreen(TFont AFont, int AScreenType);

// The data module's question; true for "Yes".
bool AskQuestion(const QString& Text);

// A digital clock's six field switches and three part colours as its area stores them; a switch the area
// lacks shows its field. The switches go through their setters, which rebuild the display format.
void ReadClockFields(TLEDTimeClock& AClock, const IFreeNode& AArea);
// Whether the area shows the clock field its switch Key names; a switch the area lacks shows it.
bool ClockFieldShown(const IFreeNode& AArea, const QString& Key);
// Whether an enabled date or time part of the clock leaves one of its fields out.
bool LeavesClockFieldsOut(const TLEDTimeClock& AClock);
// Before a change to a digital clock: it is to draw what it builds only while it leaves no field out, since
// the whole formats it would then draw hold every field.
void PrepareClockChange(TLEDTimeClock& AClock);
// After a change: the clock's format built again from its switches as they now stand and drawn, the fields
// shown when a field is left out, else the whole formats, as the clock shown again from its area builds it.
void BuildClockFormat(TLEDTimeClock& AClock);

// A clock's, countdown's or temperature's display format built from its node's settings as the design
// screen builds it, and stored in the node for the card (a file just opened may hold an older one); other
// areas are left as they are. Defined beside the areas' loading, in mainwindow_program.cpp.
void StoreBuiltTimeFormat(const IFreeNode& AArea);

// The value of a spin box that is being typed into, kept within the box's range at once, since what is
// typed is stored before the box is left and a send or save from the toolbar takes no focus: a number past
// either end becomes that end, and "08" becomes "8"; the least value, and one put for a text that is no
// number yet (cleared, a sign alone), is selected so that the next digit takes its place. nullopt when the
// box's text was replaced: its change has then come again with the kept value.
std::optional<int> KeptTypedValue(rz::TRzSpinEdit* Spin);

// Sets a loading flag for a scope and clears it however the scope is left.
class TLoadingScope {
 public:
  explicit TLoadingScope(bool& AFlag) : FFlag(AFlag) { FFlag = true; }
  ~TLoadingScope() { FFlag = false; }
  TLoadingScope(const TLoadingScope&) = delete;
  TLoadingScope& operator=(const TLoadingScope&) = delete;

 private:
  bool& FFlag;
};

}  // namespace tavrino
