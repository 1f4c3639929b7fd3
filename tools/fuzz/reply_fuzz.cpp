// Card replies: the bytes arrive in two pieces (the first byte says where they are cut); every complete
// frame is cut off the receive buffer and parsed as the reply of every command, and the whole input is
// parsed as one frame too.
#include "fuzztarget.h"
#include "protocol/device/devicepackets.h"
#include "protocol/base/packstream.h"

namespace tavrino::fuzz {
namespace {

template <class Packet>
void ParseAs(QByteArrayView frame) {
  Packet p;
  p.LoadFromBuffer(frame);
  (void)p.IsValidPacked();
  (void)p.HexCode();
}

void ParseAsEveryReply(QByteArrayView frame) {
  ParseAs<TPackStream>(frame);
  ParseAs<TSwitchScreenStream>(frame);
  ParseAs<TLightScreenStream>(frame);
  ParseAs<TSetTimeStream>(frame);
  ParseAs<TScreenParamStream>(frame);
  ParseAs<TDeviceVersionStream>(frame);
}

int FrameLength(QByteArrayView b) { return uint8_t(b[3]) | uint8_t(b[4]) << 8; }

void FuzzReply(QByteArrayView data) {
  if (data.isEmpty()) return;
  const QByteArrayView rest = data.sliced(1);
  const qsizetype cut = rest.size() * uint8_t(data[0]) / 255;
  QByteArray buffer, frame;
  for (QByteArrayView piece : {rest.first(cut), rest.sliced(cut)}) {
    buffer += piece;
    while (ExtractFrame(buffer, frame)) {
      if (frame.size() < 18 || uint8_t(frame.front()) != kFrameStart || uint8_t(frame.back()) != kFrameEnd ||
          FrameLength(frame) != frame.size())
        FuzzFailure("a cut frame is not a frame", frame);
      ParseAsEveryReply(frame);
    }
    // Fewer bytes than a frame wait as they are; more are the start of a frame still waiting for its bytes.
    if (buffer.size() >= 18 && (uint8_t(buffer.front()) != kFrameStart || FrameLength(buffer) <= buffer.size()))
      FuzzFailure("a frame or bytes before one stay in the buffer", buffer);
  }
  ParseAsEveryReply(rest);
}

std::vector<QByteArray> ReplySeeds(const QString&) {
  std::vector<QByteArray> seeds;
  TDeviceVersionStream version;
  TScreenParamStream params;
  params.Width = 64;
  params.Height = 32;
  TLightScreenStream light;
  light.LightStyle = lsByTime;
  TSetTimeStream time;
  TSwitchScreenStream power;
  power.SwitchState = ssTimingOn;
  for (TPackStream* p : std::initializer_list<TPackStream*>{&version, &params, &light, &time, &power}) {
    // A reply looks like the frame it answers; two of them arrive with noise before and between.
    const QByteArray frame = p->Memory();
    seeds.push_back(QByteArray(1, char(128)) + frame);
    seeds.push_back(QByteArray(1, char(40)) + "\x01\xA5\x02" + frame + frame.first(7) + frame);
  }
  return seeds;
}

const TFuzzRegistrar kReply{{"reply", FuzzReply, {}, ReplySeeds}};

}  // namespace
}  // namespace tavrino::fuzz
