/*
 * Reads and replaces an element's text as raw UTF-8 bytes, working directly on the pugixml node
 * behind the handle. Reading joins the text and CDATA of the whole subtree in document order;
 * writing drops every child, elements included, and leaves at most one text child.
 */
#include "platform/base/freenodebytes.h"

namespace tavrino {
namespace {

void AppendBytes(pugi::xml_node node, QByteArray& text) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
      text += c.value();
    else if (c.type() == pugi::node_element)
      AppendBytes(c, text);
  }
}

}  // namespace

QByteArray TextBytes(const TXMLFreeNode& Node) {
  const pugi::xml_node node = Node.OleNode();
  if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) return QByteArray(node.value());
  // The usual case, one text child, without growing a copy piece by piece.
  const pugi::xml_node first = node.first_child();
  if (first && !first.next_sibling() && first.type() == pugi::node_pcdata) return QByteArray(first.value());
  QByteArray text;
  AppendBytes(node, text);
  return text;
}

void SetTextBytes(TXMLFreeNode& Node, const QByteArray& Utf8) {
  pugi::xml_node node = Node.OleNode();
  // Checked before anything is removed; reading, by contrast, gives empty bytes for a handle
  // without a node.
  if (node.empty()) throw EXmlError(QStringLiteral("The XML node handle names no node"));
  while (node.first_child()) node.remove_child(node.first_child());
  if (!Utf8.isEmpty()) node.append_child(pugi::node_pcdata).set_value(Utf8.constData(), size_t(Utf8.size()));
}

}  // namespace tavrino
