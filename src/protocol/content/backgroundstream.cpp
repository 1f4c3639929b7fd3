#include "protocol/content/backgroundstream.h"

#include <algorithm>

#include "gif/gifimage.h"
#include "ledscreen/render/bitplanes.h"
#include "ledscreen/base/graphicsaid.h"
#include "platform/system/trace.h"
#include "protocol/content/picturestream.h"

namespace tavrino {

namespace {

constexpr uint8_t kItemCommand = 0x4A;
constexpr uint8_t kBackgroundContent = 0x07;  // content attribute flag of a background

}  // namespace

TBackGroundStream::TBackGroundStream() = default;
TBackGroundStream::~TBackGroundStream() = default;

void TBackGroundStream::SetScreenType(int Value) {
  TProgramBaseItemStream::SetScreenType(Value);
  ThresholdsFollowScreen(Value, FQValueG, FQValueB);
}

void TBackGroundStream::SetGifImage(gif::TGIFImage& AGif) {
  auto copy = std::make_unique<gif::TGIFImage>();
  copy->Assign(&AGif);
  FPicture = std::move(copy);
}

void TBackGroundStream::LoadFromXML(const IFreeNode& AFN) {
  const IFreeNode area = AFN->Parent();
  FAreaName = area && area->IsValid() ? NodeName(area) : QString();
  RunNamed(FAreaName, true, [&] {
    LoadThresholds(AFN, ScreenType(), FQValueR, FQValueG, FQValueB);
    FPicture = AreaGifFromBase64(AFN->Text(), FQValueR, FQValueG, FQValueB, FBoundRect.size(), ScreenType());
  });
}

int TBackGroundStream::FrameCount() const {
  if (FAnimateStyle != kGifBackground) return 1;
  const int frames = FPicture ? FPicture->Images().Count() : 0;
  return std::min(frames, kBackgroundFrameBudget / ScreenType());
}

void TBackGroundStream::CreateStream() {
  if (FHasCreateStream) return;
  RunNamed(FAreaName, true, [&] {
    QByteArray content;
    if (FAnimateStyle == kGifBackground) {
      DebugPrint("GIF图片个数:", FPicture ? FPicture->Images().Count() : 0);
      // Each frame is fitted into the area itself: the encoder takes its bitmap from the top left, so a
      // bitmap reaching from the screen's corner to the area's far corner would give an area away from
      // that corner a shifted, partly black part of its background.
      // Only the pixels that become dots are worked out: one in kBackgroundDotPitch squared.
      const TThreshold threshold(FQValueR, FQValueG, FQValueB, 1);
      QByteArray planes;
      for (int i = 0; i < FrameCount(); ++i) {
        EncodeFittedDotPlanes(ScreenType(), FPicture->Images()[i]->Bitmap(), threshold, FBoundRect, planes,
                              kBackgroundDotPitch);
        content.append(planes.constData() + kBitPlaneHeadSize, planes.size() - kBitPlaneHeadSize);
      }
    } else {
      content = QByteArray(kPackDataSize, '\0');
    }
    FStream = content;
    CalcPackCount();
  });
  FHasCreateStream = true;
}

void TBackGroundStream::WriteBody(TMemoryStream& Stream) {
  CreateStream();
  SetCommandID(kItemCommand);
  WritePieceHead(Stream, FProgramID, kBackgroundContent, FBlockIndex);
  WriteByte(uint8_t(FrameCount()));
  WriteByte(FAnimateStyle);
  WriteValue(0, 2);  // effect, speed
  WriteByte(FDelay);
  WriteValue(0, 6);
  WriteNextPack(Stream);
}

void TBackGroundStream::AddSendRules(QStringList& Rules) {
  TProgramBaseItemStream::AddSendRules(Rules);
  Rules << QStringLiteral("1=N下发背景指令") << QStringLiteral("1=N当前背景所在节目的节目编号")
        << QStringLiteral("1=N背景节目属性标志 参考\"注4\"") << QStringLiteral("1=N当前文本文本所在节目中的分区")
        << QStringLiteral("1=N分区下内容数") << QStringLiteral("1=N第n条内容") << QStringLiteral("2=N总包数")
        << QStringLiteral("2=N第N包") << QStringLiteral("1=N内容总页数") << QStringLiteral("1=N背景动画类型")
        << QStringLiteral("1=N动画方式") << QStringLiteral("1=N移动速度") << QStringLiteral("1=N停留时间")
        << QStringLiteral("1=N环绕边框") << QStringLiteral("5=N预留") << QStringLiteral("1024=N内容");
}

}  // namespace tavrino
