#pragma once
#include <QImage>
#include <QTime>
#include <memory>

#include "ledscreen/screen/ledelement.h"

class QTimer;

namespace tavrino {

// The analog clock: a round face with hour, minute and second hands in one colour, redrawn from the
// local time once a second. The card draws its own clock from the area's parameters.
class TLEDVirtualClock : public TLEDElement {
 public:
  TLEDVirtualClock();
  ~TLEDVirtualClock() override;

  void Create() override;
  void PreviewChanged(bool AValue) override;
  // The face for the current time, centred in the client area.
  void RefreshBitmap() override;

  TColor Color() const { return FColor; }
  void SetColor(TColor AValue);
  // Runs from creation until preview first goes off, afterwards only in preview.
  QTimer& Timer() const { return *FTimer; }

 private:
  std::unique_ptr<QTimer> FTimer;
  TColor FColor = clBlack;
};

// A face ASize dots across (one more when even, so that it has a centre dot) on black: 60 tick dots
// with a small cross at each hour, and the three hands of ATime, drawn one dot wide without
// smoothing, each line without its end point. Faces under 5 dots have no room for a dial and stay
// black.
QImage DrawAnalogClock(int ASize, TColor AColor, const QTime& ATime);

}  // namespace tavrino
