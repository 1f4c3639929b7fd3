// Every item kind the factory makes, checked for what the item base promises of each: the extra-property
// lines it writes match the count its RVF header gives (a reader counts on it to find the item's next
// record), and a copy of an item keeps every extra property (a table's background file name too).
#include <gtest/gtest.h>

#include <QBuffer>

#include "rvtablehost.h"
#include "richtext/document/rvitem.h"
#include "richtext/edit/rvnoteundo.h"
#include "richtext/table/rvtablestartup.h"

namespace tavrino::rv::test {
namespace {

const int kKinds[] = {rvsBreak,  rvsPicture, rvsHotspot,  rvsComponent, rvsBullet,   rvsHotPicture, rvsListMarker,
                      rvsTab,    rvsTable,   rvsLabel,    rvsSequence,  rvsFootnote, rvsEndnote,    rvsNoteReference};

// Every extra property set to a value other than its default, where the item takes it.
void SetEverything(TCustomRVItemInfo& item) {
  for (int p = rvepVShift; p <= rvepVAlign; ++p) item.SetExtraIntProperty(static_cast<TRVExtraItemProperty>(p), 1);
  for (int p = rvespHint; p <= rvespImageFileName; ++p)
    item.SetExtraStrProperty(static_cast<TRVExtraItemStrProperty>(p), QStringLiteral("s"));
}

TEST(RVItemKinds, ExtraPropertyLinesMatchTheirCountAndCopiesKeepThem) {
  RVNoteInitialize();
  TTableViewer v;
  TCustomRVData& data = *v.RVData;
  for (int kind : kKinds) {
    SCOPED_TRACE(kind);
    std::unique_ptr<TCustomRVItemInfo> item = CreateItemByStyleNo(&data, kind);
    ASSERT_TRUE(item);
    SetEverything(*item);
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    item->SaveRVFExtraProperties(b);
    EXPECT_EQ(b.data().count("\r\n"), item->GetRVFExtraPropertyCount()) << b.data().constData();
    // Notes copy their own way (with their documents); a control's copy has no control to share.
    if (kind <= rvsFootnote) continue;
    std::unique_ptr<TCustomRVItemInfo> copy = CloneItem(*item, &data, false);
    for (int p = rvepVShift; p <= rvepVAlign; ++p) {
      if (kind == rvsComponent && p == rvepShared) continue;
      int a = -7, c = -7;
      const bool has = item->GetExtraIntProperty(static_cast<TRVExtraItemProperty>(p), a);
      EXPECT_EQ(copy->GetExtraIntProperty(static_cast<TRVExtraItemProperty>(p), c), has) << p;
      if (has) {
        EXPECT_EQ(c, a) << "int property " << p;
      }
    }
    for (int p = rvespHint; p <= rvespImageFileName; ++p) {
      QString a, c;
      const bool has = item->GetExtraStrProperty(static_cast<TRVExtraItemStrProperty>(p), a);
      EXPECT_EQ(copy->GetExtraStrProperty(static_cast<TRVExtraItemStrProperty>(p), c), has) << p;
      if (has) {
        EXPECT_EQ(c, a) << "string property " << p;
      }
    }
  }
}

}  // namespace
}  // namespace tavrino::rv::test
