// What the view "患者影像" reads and writes of table picture.
#pragma once

#include "bus.h"
#include "tablerecord.h"

#include <QString>

#include <vector>

namespace PictureViewData {

struct ListedPicture {
    QString id, path, note, graph;
    bool remote = false;   // another branch's (section not empty)
};

// A patient's pictures with a stored file, this branch's only unless withOuter.
// False without a connection or when the query fails.
bool ListForOwner(PFN_BUS_SEND busSend, const QString &owner, bool withOuter, std::vector<ListedPicture> &out);
// One picture's row; false when there is none.
bool Find(PFN_BUS_SEND busSend, const QString &id, ListedPicture &out);

struct PictureInfo {
    QString date, type, param1, section;
};
bool Info(PFN_BUS_SEND busSend, const QString &id, PictureInfo &out);
// Stage and date of the picture as shown: ChangedElsewhere when the row is
// gone or another desk changed either since (nothing written then).
CTableRecord::WriteResult SaveStageAndDate(PFN_BUS_SEND busSend, const QString &id, const PictureInfo &shown,
                                           const QString &type, const QString &date);

} // namespace PictureViewData
