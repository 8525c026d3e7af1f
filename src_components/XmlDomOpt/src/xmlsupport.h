// Small pieces under CXmlDomOpt: text conversion, name and character checks,
// DOM kinds and names, text content, attribute list text and XPath selection
// that never throws.
#pragma once

#include "xmlnode.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace xmlsupport {

using AttributeList = QList<QPair<QString, QString>>;

inline QByteArray utf8(const QString &text) { return text.toUtf8(); }
inline QString fromUtf8(const char *text) { return QString::fromUtf8(text); }

QString withoutBlanks(QString text);
bool isXmlName(const QString &name);
bool isXmlText(const QString &text);

int domNodeType(const XmlNode &node);
QString domNodeName(const XmlNode &node);
QString textContent(const XmlNode &node);

// name=value pairs joined by "|"; nullopt when there is no "=" at all.
std::optional<AttributeList> parseAttributeList(const QString &text);
bool isValidAttributeList(const AttributeList &pairs);
QString buildAttributeList(pugi::xml_node element);
void setAttributes(pugi::xml_node element, const AttributeList &pairs);

// Whether the node may take a new element as its last child.
bool canHoldElement(pugi::xml_node parent);
bool isInside(pugi::xml_node node, pugi::xml_node top);

// XPath 1.0; an expression that does not compile or gives no node set is an
// error (false), never an exception.
bool selectFirst(const pugi::xpath_node &context, const QString &expression, pugi::xpath_node &found);
bool selectAll(const pugi::xpath_node &context, const QString &expression, pugi::xpath_node_set &found);

QByteArray serialize(const pugi::xml_document &document);

} // namespace xmlsupport
