// Node handles: a node or attribute plus a share of its document.
#include "xmlnode.h"

#include <utility>

XmlNode::XmlNode(std::shared_ptr<pugi::xml_document> document, const pugi::xpath_node &node)
{
    if (!node)
        return;
    m_document = std::move(document);
    m_attribute = node.attribute();
    m_node = m_attribute ? node.parent() : node.node();
}

pugi::xpath_node XmlNode::xpathNode() const
{
    return m_attribute ? pugi::xpath_node(m_attribute, m_node) : pugi::xpath_node(m_node);
}

XmlNode XmlNode::related(const pugi::xpath_node &node) const
{
    return XmlNode(m_document, node);
}
