/*
 * Covers small platform helpers: GBK conversion and the UTF-8 check, colour values, the tick
 * counter, detection of a service process, and trace output. Several tests change state that the
 * whole program shares, namely the tick source, the stored trace key, TraceEnabled and
 * RunningAsService, and set it back at their end. A changed trace key takes effect only after
 * InitDebugMode has run again.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "testsupport.h"

#include "platform/base/clock.h"
#include "platform/base/colors.h"
#include "platform/base/gbk.h"
#include "platform/system/registry.h"
#include "platform/system/trace.h"

using namespace tavrino;

TEST(Gbk, RoundTripsAndMarksWhatItCannotHold) {
  const QString text = QStringLiteral("显示屏 LED 12");
  QByteArray ansi = ToAnsi(text);
  // Three Chinese characters of two bytes each and seven ASCII characters make 13 bytes. The space
  // in the expected hex text is removed before comparing.
  EXPECT_EQ(ansi.toHex(), QByteArray("cfd4cabec6c1204c45442031 32").replace(' ', ""));
  EXPECT_EQ(FromAnsi(ansi), text);
  // The emoji takes two UTF-16 units, and two question marks come out.
  EXPECT_EQ(ToAnsi(QStringLiteral("a😀b")), QByteArray("a??b"));
  EXPECT_EQ(FromAnsi(QByteArray("a\xFF")), QStringLiteral("a?"));
  EXPECT_TRUE(IsValidUtf8("plain"));
  EXPECT_FALSE(IsValidUtf8(ansi));
}

// Long ASCII runs are passed over several bytes a step: whatever follows one must still be judged, at every
// place it can stand relative to such a step.
TEST(Gbk, Utf8IsJudgedWhereverItStandsInAsciiRuns) {
  const QByteArray ni = QStringLiteral("你").toUtf8();
  for (int at = 0; at <= 24; ++at) {
    const QByteArray before(at, 'a'), after(24 - at, 'b');
    EXPECT_TRUE(IsValidUtf8(before + ni + after)) << at;
    EXPECT_FALSE(IsValidUtf8(before + "\xFF" + after)) << at;
    // Two of the character's three bytes at the very end of the input: a sequence cut short must
    // be refused without looking past the end.
    EXPECT_FALSE(IsValidUtf8(before + ni.left(2))) << at;
    EXPECT_FALSE(IsValidUtf8(before + "\xC0\xAF" + after)) << at;  // an overlong '/'
  }
}

TEST(Colors, StoredFormIsBgr) {
  EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
  // The lowest byte is red: 0x00336699 splits into blue 0x33, green 0x66 and red 0x99.
  EXPECT_EQ(ToQColor(0x00336699), QColor(0x99, 0x66, 0x33));
  EXPECT_EQ(FromQColor(QColor(0x99, 0x66, 0x33)), 0x00336699);
  EXPECT_EQ(ColorToRGB(clBtnFace), 0x00F0F0F0);
  EXPECT_EQ(ColorToIdent(clWindowText).value(), QStringLiteral("clWindowText"));
  EXPECT_EQ(IdentToColor(QStringLiteral("clyellow")).value(), clYellow);
  EXPECT_FALSE(ColorToIdent(0x123456).has_value());
}

TEST(Clock, InjectableTickSource) {
  // Sixteen ticks before the 32-bit counter wraps to zero, so the full unsigned range must pass
  // through unchanged.
  SetTickSource([] { return 0xFFFFFFF0u; });
  EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
  // An empty source brings the normal clock back; with the fixed one left in place, time would
  // stand still for later tests.
  SetTickSource({});
  uint32_t a = GetTickCount(), b = GetTickCount();
  EXPECT_LE(b - a, 1000u);
}

TEST(Trace, ServiceProcessLooksAtTheParent) {
  EXPECT_FALSE(IsServiceProcess(QCoreApplication::applicationPid()));  // a test runner is no service manager
  EXPECT_FALSE(IsServiceProcess(-1));
  EXPECT_FALSE(IsServiceProcess(1));  // init has no parent to look at
}

TEST(Trace, LineFormatAndSwitch) {
  EXPECT_EQ(DebugLine(5, true, "abc"), QStringLiteral("5 True abc "));
  // Each printed argument is followed by a space, the last one too. A null pointer adds nothing,
  // not even its space, so "2.5" is followed directly by "-7".
  EXPECT_EQ(DebugLine(QStringLiteral("x"), 'c', 2.5, static_cast<void*>(nullptr), -7LL),
            QStringLiteral("x c 2.5 -7 "));
  QObject object;
  EXPECT_EQ(DebugLine(QVariant(42), &object, static_cast<QObject*>(nullptr), false),
            QStringLiteral("42 QObject False "));  // variants as text, objects by their class name
  SettingsStore().DeleteKey(QString::fromLatin1(kTraceKey), QStringLiteral("tavrino"));
  InitDebugMode();
  EXPECT_FALSE(TraceEnabled);
  testing::internal::CaptureStdout();
  DebugPrint("nothing");
  WriteTraceLine(QStringLiteral("a failure not shown to the user"));  // traced directly, under the same switch
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  SettingsStore().WriteString(QString::fromLatin1(kTraceKey), QStringLiteral("tavrino"), QStringLiteral("1"));
  InitDebugMode();
  EXPECT_TRUE(TraceEnabled);
  testing::internal::CaptureStdout();
  DebugPrint(5, true, "abc");
  WriteTraceLine(QStringLiteral("failed"));
  // DebugPrint keeps the space after its last argument, while WriteTraceLine writes its text
  // unchanged.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "5 True abc \nfailed\n");

  // A service's trace goes to the debugger output, named after the executable.
  RunningAsService = true;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  DebugPrint(5, "abc");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(err, "tavrino  5 abc \n");
  // Puts the shared switches back, so that later tests run untraced and not as a service.
  RunningAsService = false;
  SettingsStore().DeleteKey(QString::fromLatin1(kTraceKey), QStringLiteral("tavrino"));
  InitDebugMode();
}
