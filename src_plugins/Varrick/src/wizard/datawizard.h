// The wizards of the data manager: export, import, clean-up, schema upgrade
// and the export of chosen patients, each a fixed order of pages. A page
// finds another page of its wizard by its class; a wizard without a page of
// that class makes the page behave as for none.
#pragma once

#include "datacommands.h"

#include <QWizard>

#include <functional>
#include <memory>

class CTableRegistry;

class CDataWizard : public QWizard {
    Q_OBJECT
public:
    // Tests drive the wizards offscreen: the runner gets the wizard instead of
    // a modal loop and returns whether it ended with Finish.
    using Runner = std::function<bool(CDataWizard &wizard)>;
    static void SetRunner(Runner runner);

    // operation: DATA_OP_IMPORT, _EXPORT, _CLEAN, _UPGRADE or _EXPORT_PATIENTS.
    CDataWizard(int operation, CTableRegistry &registry, QWidget *parent = nullptr);

    // True when the wizard ended with Finish.
    bool Run();
    int Operation() const { return m_operation; }
    CTableRegistry &Registry() const { return m_registry; }
    // What the pages chose, for the command that follows.
    DATA_CHOICE Choice() const;

    template <class Page> Page *FindPage() const
    {
        for (int id : pageIds()) {
            if (auto *found = qobject_cast<Page *>(page(id)))
                return found;
        }
        return nullptr;
    }

private:
    void AddPages();

    int m_operation;
    CTableRegistry &m_registry;
};
