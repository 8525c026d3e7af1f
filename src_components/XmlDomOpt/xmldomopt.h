// The XML document through which the host and the modules read and write
// Config.xml and their other XML files. Two layers: operations addressed by a
// path (blanks removed, "//" put in front, XPath 1.0, first match in document
// order) and operations on node handles. Nothing here throws for an ordinary
// failure: results are 0, "" or an empty node, with a debug line where the
// user of a node handle made a mistake.
#pragma once

#include "xmlnode.h"

#include <QFileDevice>
#include <QList>
#include <QString>

#include <memory>

class QIODevice;

class CXmlDomOpt
{
public:
    // Direction codes of Move.
    enum Direction { MoveParent = 257, MoveFirstChild = 258, MoveNextSibling = 259, MovePrevSibling = 260 };

    CXmlDomOpt();
    virtual ~CXmlDomOpt();
    CXmlDomOpt(const CXmlDomOpt &) = delete;
    CXmlDomOpt &operator=(const CXmlDomOpt &) = delete;

    static bool IsInitialComSuccess();
    void Close();

    // Whole document.
    bool CreateDocument(const QString &path, const QString &encoding = QString());
    bool LoadFile(const QString &path);
    bool LoadXml(const QString &text);
    bool SaveFile(const QString &path = QString());
    bool SaveTo(QIODevice *target);
    bool SaveTo(CXmlDomOpt *target);
    // Permissions for the files SaveFile writes; by default an existing file
    // keeps its own and a new one is readable by its owner only.
    void SetSavePermissions(QFileDevice::Permissions permissions);
    QString GetRootName() const;
    bool CreateRoot(const QString &name);
    XmlNode GetRoot();
    XmlNode GetOrCreateRoot(const QString &name);
    bool RemoveRoot();

    // Path operations.
    bool GetValue(QString &out, const QString &path);
    bool SetValue(const QString &value, const QString &path);
    bool NodeExists(const QString &path);
    bool AddRootChild(const QString &name);
    bool AddElement(const QString &parentPath, const QString &name);
    bool AddCurrentChild(const QString &name);
    bool RemovePath(const QString &path);
    bool SetAttributes(const QString &attrs, const QString &path);
    bool GetAttributes(QString &out, const QString &path);
    bool RemoveAttributes(const QString &path);
    XmlNode SelectNode(const QString &path);
    int CountNodes(const QString &path);

    // Node operations.
    XmlNode AddChild(const XmlNode &node, const QString &name);
    int HasChildren(const XmlNode &node);
    int GetChildCount(const XmlNode &node);
    int CountChildren(const XmlNode &node, const QString &name);
    XmlNode FindChild(const XmlNode &node, const QString &name, int index = 0);
    XmlNode GetListItem(int index) const;
    XmlNode GetFirstChild(const XmlNode &node);
    XmlNode GetParent(const XmlNode &node);
    XmlNode GetNextSibling(const XmlNode &node);
    XmlNode GetPrevSibling(const XmlNode &node);
    XmlNode Move(const XmlNode &node, int direction);
    bool GetName(const XmlNode &node, QString &out);
    bool GetText(const XmlNode &node, QString &out);
    int GetNodeType(const XmlNode &node);
    bool SetText(const XmlNode &node, const QString &text);
    // As SetText, but the text keeps its blanks (names, notes, printed data).
    bool SetTextKeepBlanks(const XmlNode &node, const QString &text);
    bool ClearText(const XmlNode &node);
    bool SetNodeAttributes(const XmlNode &node, const QString &attrs);
    bool GetNodeAttributes(const XmlNode &node, QString &out);
    int GetAttributeCount(const XmlNode &node);
    bool GetAttributeAt(const XmlNode &node, int index, QString &name, QString &value);
    bool GetAttribute(const XmlNode &node, const QString &name, QString &value);
    bool RemoveNode(const XmlNode &node);
    bool RemoveNodeAttributes(const XmlNode &node);
    bool RemoveNodeAttribute(const XmlNode &node, const QString &name);
    bool RemoveAttributeAt(const XmlNode &node, int index);
    XmlNode SkipComments(const XmlNode &node) const;

private:
    enum class Access { Read, Write };

    bool createDocumentObject();
    bool ensureDocument(bool showMessage);
    bool freshDocument();
    bool parseInto(const QByteArray &bytes, pugi::xml_encoding encoding, QString &reason);
    void takeDocumentElement();
    XmlNode wrap(const pugi::xpath_node &node) const;
    XmlNode findPath(const QString &path) const;

    bool enterNode(const XmlNode &given, XmlNode &node, bool makeCurrent, Access access);
    bool enterElement(const XmlNode &given, XmlNode &node, Access access);
    bool nodeFault();
    bool owns(const XmlNode &node) const;
    bool readNode(const XmlNode &node, QString &out, QString (*read)(const XmlNode &));
    XmlNode stepFrom(const XmlNode &node, int direction);
    bool appendElement(pugi::xml_node parent, const QString &name);
    bool replaceText(const XmlNode &node, const QString &text);
    bool removeFromDocument(const XmlNode &node);
    void removeAllAttributes(pugi::xml_node element);
    void forgetSubtree(pugi::xml_node top, bool keepTop);
    void forgetAttribute(pugi::xml_attribute attribute);
    bool writeFile(const QString &path);

    std::shared_ptr<pugi::xml_document> m_document;
    XmlNode m_root;
    XmlNode m_current;
    QList<XmlNode> m_kept;
    QString m_path;
    QFileDevice::Permissions m_savePermissions;
};
