#pragma once
#include <QImage>
#include <QPoint>
#include <cstdint>

#include "ledscreen/screen/effectregistry.h"

namespace tavrino {

class TLEDElement;

// The common base of the numbered entry effects 1 to 45: in preview it leads the area's page from the
// frame that was on show (FBmpLast) to the new one (FBmpFormat) step by step, keeps the finished page
// for the stay time, then moves to the next page; outside preview it shows page 0 unchanged.
class TAnimateBase : public TAnimateClass {
 public:
  void OnInitAnimateData(TLEDElement* Element) override;
  // Subclasses make their step first (only while FlagWait is clear) and call this at the end: it
  // starts the stay on the call after the last frame and, once the stay has passed, turns the page.
  void OnAnimateExecute(TLEDElement* Element) override;
  void OnDrawExecute(TLEDElement* Element) override;
  bool HasFinished() override { return FPageChange; }
  void SetActivePage(TLEDElement* AElement, int AIndex) override;
  // The steps to come lead to the new content of the page; a finished page shows it at once.
  void ContentChanged(TLEDElement* Element) override;
  // Starts the effect over for the current page; subclasses call it first, then set their start state.
  virtual void Reset(TLEDElement* Element);
  // Rebuilds the new frame from the area's page (or its whole content when it runs continuously).
  void FormatBmp(TLEDElement* Element);

  uint32_t FTmrPos = 0;
  bool FlagWait = false;
  bool FPageChange = false;
  bool FStart = false;
  QImage FBmpFormat;
  QImage FBmpLast;
  int FBmpWidth = 0;
  int FBmpHeight = 0;
  bool FTagForordReverse = false;
  uint8_t FMask = 1;

 protected:
  // Hands a composed frame to the area; once the effect has finished on a paged area the frame shown
  // is the whole new page, so that no effect leaves dots of the old frame behind.
  void ShowFrame(TLEDElement* Element, const QImage& AFrame);
  // A black client-sized frame, or a copy of the old one.
  QImage NewFrame() const;
  QImage OldFrameCopy() const;
  // The step of most effects runs only while the finished page is not staying.
  bool CanStep() const { return !FlagWait; }
};

// Effect 0: the area's whole content scrolls left one dot a tick, round and round; it ignores pages
// and the stay time and never finishes.
class TAnimateMoveToLeft : public TAnimateClass {
 public:
  void OnInitAnimateData(TLEDElement* Element) override;
  void OnAnimateExecute(TLEDElement* Element) override;
  void OnDrawExecute(TLEDElement* Element) override;
  // The scroll goes on from where it is over the new content.
  void ContentChanged(TLEDElement* Element) override;

  QPoint P;             // scroll offset in dots
  bool FbFirst = true;  // true until the first wrap
  int FLen = 0;         // content width

 private:
  void ShowTwice(TLEDElement* Element);
};

// Registers the entry effects into an area effect registry: 0, then 1 to 45 in their fixed order.
// Fails like RegisterAnimation on a number the registry already holds.
void RegisterEntryAnimations(TAnimateMgr& AMgr);

// The random source of effects 26 and 45; tests seed it for repeatable runs.
void SetAnimateRandomSeed(uint32_t ASeed);
// Uniform in 0 .. AUpper - 1.
int AnimateRandom(int AUpper);

}  // namespace tavrino
