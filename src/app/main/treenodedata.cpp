#include "app/main/treenodedata.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"

namespace tavrino {

TNodeData::TNodeData() : FName(NewNodeID()) {}

TScreenData::TScreenData() : FXML(CreateScreenDocument()) {}

TScreenData::TScreenData(const IFreeNode& AXML, const QString& AName) : TNodeData(AName), FXML(AXML) {}

QByteArray TScreenData::Digest() const {
  // The storage estimates are written each time a program is shown: they change nothing of the user's.
  static const QRegularExpression estimate(QStringLiteral(" %1=\"[^\"]*\"").arg(dockey::MaxSize));
  QString text = FXML->XML();
  text.remove(estimate);
  return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
}

TNodeData* NodeData(const rz::TTreeNode* Node) {
  return Node ? dynamic_cast<TNodeData*>(Node->OwnedData()) : nullptr;
}

}  // namespace tavrino
