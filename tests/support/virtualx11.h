#pragma once
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

namespace tavrino::test {

// Whether this process draws on X11, where the selection clipboard and its middle-click paste exist.
inline bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Runs one test of this program again in a child on a virtual X display and fails with the child's output
// when the child's run fails. The tests run offscreen, which has no selection clipboard.
inline void RunOnVirtualX11(const QString& test) {
  // Never again from the child: a child that did not come up on X11 fails instead of starting another.
  if (qEnvironmentVariableIsSet("TAVRINO_TEST_PLATFORM")) FAIL() << "the child on the virtual display is not on X11";
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
  if (xvfb.isEmpty()) GTEST_SKIP() << "xvfb-run is not installed";
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TAVRINO_TEST_PLATFORM"), QStringLiteral("xcb"));
  env.remove(QStringLiteral("TAVRINO_SUITE_RESULTS"));
  // The X11 platform's D-Bus client keeps a buffer to the end; the offscreen runs check our leaks.
  env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(xvfb, {QStringLiteral("-a"), QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + test});
  ASSERT_TRUE(child.waitForFinished(180000)) << "the child on the virtual display did not end";
  const std::string out = child.readAll().toStdString();
  EXPECT_EQ(child.exitCode(), 0) << out;
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

}  // namespace tavrino::test
