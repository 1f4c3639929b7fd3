// The screen document: any bytes load as a screen file or fail with the XML layer's error; the screen,
// its programs and their areas read or fail with the document's own errors; what reads writes into a
// fresh document and reads back the same; the loaded document saves and loads again.
#include <QBuffer>

#include "fuzztarget.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"

namespace tavrino::fuzz {
namespace {

template <class Read, class Write>
void CheckRoundTrip(const char* what, const IFreeNode& fresh, Read read, Write write, const IFreeNode& node) {
  decltype(read(node)) value;
  try {
    value = read(node);
  } catch (const Exception&) {
    return;
  }
  write(fresh, value);
  if (!(read(fresh) == value)) FuzzFailure(what, (node->XML() + QStringLiteral("\n----\n") + fresh->XML()).toUtf8());
}

void ReadAreaContent(const IFreeNode& area) {
  for (auto read : {+[](const IFreeNode& a) { (void)ReadAreaRichText(a); },
                    +[](const IFreeNode& a) { (void)ReadAreaPicture(a, dockey::Content); },
                    +[](const IFreeNode& a) { (void)ReadAreaPicture(a, dockey::Background); }}) {
    try {
      read(area);
    } catch (const Exception&) {
    }
  }
}

void FuzzScreenDoc(QByteArrayView data) {
  IFreeNode root;
  try {
    root = LoadScreenDocumentBytes(data.toByteArray());
  } catch (const Exception&) {
    return;
  }
  const IFreeNode freshRoot = CreateScreenDocument();
  CheckRoundTrip("screen attributes read back otherwise", freshRoot, ReadScreenProps, WriteScreenProps, root);
  for (int p = 0; p < root->ChildCount(); ++p) {
    const IFreeNode program = root->ChildNodes(p);
    const IFreeNode freshProgram = freshRoot->AddChild(program->NodeName());
    CheckRoundTrip("program attributes read back otherwise", freshProgram, ReadProgramProps, WriteProgramProps,
                   program);
    for (int a = 0; a < program->ChildCount(); ++a) {
      const IFreeNode area = program->ChildNodes(a);
      CheckRoundTrip("area attributes read back otherwise", freshProgram->AddChild(area->NodeName()), ReadArea,
                     WriteArea, area);
      ReadAreaContent(area);
    }
  }
  QBuffer saved;
  saved.open(QIODevice::WriteOnly);
  root->SaveToStream(saved);
  try {
    LoadScreenDocumentBytes(saved.data());
  } catch (const Exception& e) {
    FuzzFailure(qPrintable(QStringLiteral("a saved screen document does not load: ") + e.Message()), saved.data());
  }
}

// A whole screen: the default screen with a program holding one area of every kind.
std::vector<QByteArray> ScreenDocSeeds(const QString&) {
  const IFreeNode root = CreateDefaultScreen(true);
  const IFreeNode program = AddProgram(root, QStringLiteral("N1"), QStringLiteral("节目1"));
  TNewAreaContext context;
  context.Now = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58));
  for (int k = 0; k < kAreaKindCount; ++k)
    AddNewArea(program, TAreaKind(k), QStringLiteral("N%1").arg(k + 2), {}, context);
  QBuffer saved;
  saved.open(QIODevice::WriteOnly);
  root->SaveToStream(saved);
  return {saved.data()};
}

const TFuzzRegistrar kScreenDoc{{"screendoc", FuzzScreenDoc, {"screendoc"}, ScreenDocSeeds}};

}  // namespace
}  // namespace tavrino::fuzz
