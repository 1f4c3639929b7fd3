#include <gtest/gtest.h>

#include <QFile>

#include "platform/base/freenode.h"
#include "testsupport.h"

using namespace tavrino;

// Base64 content is stored with CR LF line ends; loading and saving again must not change the file.
TEST(FreeNodeTextLines, CrLfInTextSurvivesLoadAndSave) {
  IFreeNode root = CreateRootFreeNode(QStringLiteral("r"));
  root->AddChild(QStringLiteral("c"))->SetText(QStringLiteral("AAAA\r\nBBBB\r\nCC=="));
  const QString first = test::TempRoot() + QStringLiteral("/crlf-1.xml");
  const QString second = test::TempRoot() + QStringLiteral("/crlf-2.xml");
  root->SaveToFile(first);
  IFreeNode loaded = CreateRootFreeNode(QStringLiteral("x"));
  loaded->LoadFromFile(first);
  EXPECT_EQ(loaded->SelectSingleNode(QStringLiteral("c"))->Text(), QStringLiteral("AAAA\r\nBBBB\r\nCC=="));
  loaded->SaveToFile(second);
  QFile a(first), b(second);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), b.readAll());
}
