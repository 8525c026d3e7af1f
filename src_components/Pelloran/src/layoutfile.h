// Reading and writing layout files: the declared encoding decides how the
// bytes are read (GB2312, GBK, GB18030 through GB18030, else UTF-8), and
// written files carry GB2312 bytes to match their declaration.
#pragma once

#include <QString>

#include <pugixml.hpp>

namespace pelloran {

// False (and an empty document) when the file cannot be read or parsed.
bool LoadLayout(const QString &file, pugi::xml_document &doc);
bool SaveLayout(const pugi::xml_document &doc, const QString &file);
// The first element of that name anywhere, depth-first in document order.
pugi::xml_node FindElement(const pugi::xml_node &root, const char *name);

}
