// Every packet of a 256 x 64 three-colour screen of eight programs of eight areas, built and framed as
// the send button builds them, into a buffer instead of a card: the time the window spends per program
// before the card has anything to wait for.
#include <QBuffer>
#include <QGuiApplication>

#include "../tests/protocol/content/contentdoc.h"
#include "protocol/connection/ledscreenmgr.h"
#include "protocol/send/sendprogram.h"
#include "qtbenchmain.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

constexpr int kPrograms = 8;

IFreeNode EightByEight() {
  IFreeNode screen = CreateScreenDocument();
  SetAttrs(screen, {{dockey::DeviceNO, "1"},
                    {dockey::ScreenColorIndex, "2"},
                    {dockey::ScreenWidth, "256"},
                    {dockey::ScreenHeight, "64"},
                    {dockey::DataPoleIndex, "0"},
                    {dockey::OEPoleIndex, "1"},
                    {dockey::ScanTypeIndex, "4"}});
  QImage picture(64, 32, QImage::Format_RGB32);
  picture.fill(Qt::black);
  for (int x = 0; x < 64; ++x) picture.setPixel(x, (x * 7) % 32, qRgb(x % 2 ? 255 : 0, 255, x % 3 ? 0 : 255));
  for (int p = 0; p < kPrograms; ++p) {
    IFreeNode program = ProgramNode({{dockey::ToDate, "2099-12-31"}}, screen);
    for (int a = 0; a < 8; ++a) {
      const int x = (a % 4) * 64, y = (a / 4) * 32;
      switch (a % 4) {
        case 0:
          AreaNode(program, TAreaKind::akPicture, x, y, 64, 32, BitmapBase64(picture));
          break;
        case 1:
          AreaNode(program, TAreaKind::akText, x, y, 64, 32, {}, {{dockey::Content, "节目文本AB"}, {dockey::FontSize, "16"}});
          break;
        case 2:
          AreaNode(program, TAreaKind::akClock, x, y, 64, 32, {},
                   {{dockey::Font, "{Tahoma,12,65280,1,0}"}, {dockey::DisplayFormat, "hh:nn"}});
          break;
        default:
          AreaNode(program, TAreaKind::akCount, x, y, 64, 32, {},
                   {{dockey::Format, "dd天hh时"}, {dockey::TargetTime, "2099-12-31 0:00:00"}});
      }
    }
  }
  return screen;
}

void BM_SendScreenEightProgramsOfEightAreas(benchmark::State& state) {
  const IFreeNode screen = EightByEight();
  TLEDScreenMgr mgr;
  TProgramSender sender(mgr);
  sender.Now = [] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); };
  TSendScreenOptions options;
  options.CheckScreenParam = false;
  int64_t bytes = 0;
  for (auto _ : state) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    mgr.ToStream = &buffer;
    // The send writes to the card unless exporting: each program goes through the export road.
    for (int i = 0; i < screen->ChildCount(); ++i) {
      sender.FUSBSaving = true;
      sender.SendProgram(3, 0, i + 5, screen->ChildNodes(i));
    }
    bytes += buffer.size();
  }
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(int64_t(kPrograms) * state.iterations());  // programs
}
BENCHMARK(BM_SendScreenEightProgramsOfEightAreas)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksUnder<QGuiApplication>(argc, argv); }
