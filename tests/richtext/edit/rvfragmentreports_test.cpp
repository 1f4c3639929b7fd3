// What a read reports while the editor inserts RVF reaches the editor, as it does when the editor loads RVF.
#include <gtest/gtest.h>

#include <QBuffer>

#include "rvedithost.h"

namespace tavrino::rv::test {
namespace {

bool InsertRVF(TEditor& ed, const QByteArray& rvf) {
  QBuffer buffer;
  buffer.setData(rvf);
  buffer.open(QIODevice::ReadOnly);
  return ed.InsertRVFFromStreamEd(buffer);
}


TEST(EditorFragmentReports, WarningsAndProgressOfAnInsertedReadAreTheEditors) {
  TEditor ed(2, 3);
  ed.Data().AddNL(QStringLiteral("x"), 0, 0);
  ed.Format();
  ed.Caret(0, 1);
  ed.RVFWarnings = rvfwUnknownPicFmt;  // left from an earlier load
  {
    TEditor source;
    source.RVFOptions &= ~TRVFOptions(rvfoSaveTextStyles);
    source.Data().AddNL(QStringLiteral("y"), 3, 0);
    ASSERT_TRUE(InsertRVF(ed, source.SaveRVF()));
  }
  EXPECT_EQ(ed.RVFWarnings, TRVFWarnings(rvfwConvUnknownStyles)) << "style 3 is unknown here and became 0";
  EXPECT_EQ(ed.Data().GetItem(ed.ItemCount() - 1)->StyleNo, 0);

  // A read of over a million bytes reports its progress.
  std::vector<TRVProgressStage> stages;
  ed.OnProgress = [&](TCustomDaruZade*, TRVLongOperation operation, TRVProgressStage stage, uint8_t) {
    if (operation == rvloRVFRead) stages.push_back(stage);
  };
  TEditor source;
  source.Data().AddPictureEx("p", Picture(600, 600), 0, rvvaBaseline);
  const QByteArray big = source.SaveRVF();
  ASSERT_GT(big.size(), 1000000);
  ASSERT_TRUE(InsertRVF(ed, big));
  ed.OnProgress = nullptr;
  ASSERT_GE(stages.size(), 2u);
  EXPECT_EQ(stages.front(), rvpstgStarting);
  EXPECT_EQ(stages.back(), rvpstgEnding);
}

}  // namespace
}  // namespace tavrino::rv::test
