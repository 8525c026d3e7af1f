// See labprint.h.
#include "labprint.h"

#include "xmldomopt.h"

#include <QFile>

namespace LabPrint {

// Asks the print service for a fresh document and its path, lets the caller fill the Project node,
// saves it, then hands path and kind back for printing.
bool PrintDataFile(PFN_BUS_SEND busSend, const char *kind, intptr_t engine,
                   const std::function<void(CXmlDomOpt &doc, const XmlNode &project)> &fill)
{
    CXmlDomOpt doc;
    QString path;
    BusSend<PM_PRINT_NEW_DATA_FILE>(busSend, &doc, &path);
    if (path.isEmpty())
        return false;
    const XmlNode project = doc.FindChild(doc.GetRoot(), QStringLiteral("Project"));
    if (!project.isNull())
        fill(doc, project);
    // Without a Project nothing was filled, so the new file goes the same way as after a failed
    // save.
    if (project.isNull() || !doc.SaveFile()) {
        QFile::remove(path);
        return false;
    }
    PRINT_JOB job{path, QString::fromUtf8(kind)};
    BusSend<PM_PRINT_DOCUMENT>(busSend, &job, engine);
    return true;
}

} // namespace LabPrint
