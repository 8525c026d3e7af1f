// A handle to one node of a CXmlDomOpt document (an element, text, comment,
// attribute, ...). Handles are kept by value; each one holds the document
// alive, so it stays usable after the instance closed its file. A handle to a
// node that was removed from its document is dead and must not be used.
#pragma once

#include <pugixml.hpp>

#include <memory>

class XmlNode
{
public:
    XmlNode() = default;
    XmlNode(std::shared_ptr<pugi::xml_document> document, const pugi::xpath_node &node);

    bool isNull() const { return !m_node && !m_attribute; }
    explicit operator bool() const { return !isNull(); }
    bool isAttribute() const { return static_cast<bool>(m_attribute); }

    // The node itself, or for an attribute the element that owns it.
    pugi::xml_node node() const { return m_node; }
    pugi::xml_attribute attribute() const { return m_attribute; }
    pugi::xpath_node xpathNode() const;
    const pugi::xml_document *document() const { return m_document.get(); }

    // A handle to another node of the same document (empty for a null node).
    XmlNode related(const pugi::xpath_node &node) const;

    friend bool operator==(const XmlNode &a, const XmlNode &b)
    {
        return a.m_node == b.m_node && a.m_attribute == b.m_attribute;
    }

private:
    std::shared_ptr<pugi::xml_document> m_document;
    pugi::xml_node m_node;
    pugi::xml_attribute m_attribute;
};
