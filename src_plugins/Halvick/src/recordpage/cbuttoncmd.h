// The record page's buttons ("新增", "修改", "删除", "打印", "预览") and its
// double click, which edits the record of the block.
#pragma once

#include "pelloran.h"

#include <QString>

#include <functional>

class CKvDiagnoseView;

class CButtonCmd : public ButtonCommand {
public:
    explicit CButtonCmd(CKvDiagnoseView *view);

    void ButtonClick(Block *block, Glyph *glyph, const char *caption) override;
    void BlockDBClick(Block *block, Glyph *glyph) override;

    // Opens the entry dialog for recordId (empty: a new record) that fills
    // page row rowIndex after saving.
    std::function<void(const QString &recordId, int rowIndex)> openEntry;

private:
    void Add(Block *block);
    void Modify(Block *block);
    void Remove(Block *block);
    void Print(bool preview);
    QString RecordId(Block *block) const;
    int Index(Block *block) const;

    CKvDiagnoseView *m_view;
};
