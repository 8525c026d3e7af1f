// A long patient history: 500 record rows on one page. Building the page,
// refreshing it with the rows, and painting one screenful in the middle,
// each as the user waits for it.
#include "pelloran.h"

#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times three stages of showing a long history: building the page, refreshing it and painting it.
// Each benchmark makes a History, which writes the layout to a temporary file and fills the record
// rows, and then gives both to a HistoryView. The setup stands before the timing loop, so only the
// stage itself is measured.
constexpr int kRows = 500;

// The "data" attributes name the columns that History fills, so a column renamed in one place must
// be renamed in the other. The table stands before its cells because LoadSection looks for it
// among the glyphs already built.
const char *kLayout = R"(<?xml version="1.0" encoding="GB2312"?>
<page page-left="20" page-top="20" block-extern="8"/>
<head><staticglyph text="口腔门诊病历" left="0" top="0" right="700" bottom="36" x-align="1" font-size="24"/></head>
<body>
  <tableglyph id="t" left="0" top="0" right="700" bottom="150" row="5" col="2" col-width="120" border="1"/>
  <staticglyph table-in="t:1,1" text="就诊日期" x-align="1" y-align="1" font-size="14"/>
  <staticglyph id="date" table-in="t:1,2" data="DvcJZRQ" y-align="1" font-size="14" selected="1"/>
  <staticglyph table-in="t:2,1" text="主诉" x-align="1" y-align="1" font-size="14"/>
  <staticglyph table-in="t:2,2" data="DnoteHZZS" font-size="14" selected="1"/>
  <staticglyph table-in="t:3,1" text="检查" x-align="1" y-align="1" font-size="14"/>
  <staticglyph table-in="t:3,2" data="DnoteJCQK" font-size="14"/>
  <staticglyph table-in="t:4,1" text="诊断" x-align="1" y-align="1" font-size="14"/>
  <staticglyph table-in="t:4,2" data="DnoteZDJG" font-size="14"/>
  <staticglyph table-in="t:5,1" text="医师" x-align="1" y-align="1" font-size="14"/>
  <staticglyph table-in="t:5,2" data="DvcYGMC" font-size="14"/>
</body>
<foot><staticglyph text="— 完 —" left="0" top="0" right="700" bottom="24" x-align="1"/></foot>)";

class HistoryView : public CGlyphView
{
public:
    // A fixed size keeps the painted area equal from run to run.
    HistoryView() { resize(1000, 800); }
};

struct History
{
    // Removes the layout file with the folder when the History goes.
    QTemporaryDir dir;
    QString file;
    CRecord rows;
    History()
    {
        file = dir.filePath("diagnose.xml");
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(kLayout);
        f.close();
        for (int i = 0; i < kRows; ++i) {
            rows.SetRecord(i, "ID", QString::number(i + 1));
            // Month and day cycle separately: row 12 gets month 1 and day 13, without zero
            // padding.
            rows.SetRecord(i, "DvcJZRQ", QStringLiteral("2026-%1-%2").arg(1 + i % 12).arg(1 + i % 28));
            rows.SetRecord(i, "DnoteHZZS", QStringLiteral("右上后牙冷热刺激痛一周，夜间加重 *16*17"));
            rows.SetRecord(i, "DnoteJCQK", QStringLiteral("*16 远中邻面深龋，探痛(+)，叩痛(-)，冷测敏感 &y"));
            rows.SetRecord(i, "DnoteZDJG", QStringLiteral("深龋 *16"));
            rows.SetRecord(i, "DvcYGMC", QStringLiteral("王医生"));
        }
    }
};

void BuildPage(benchmark::State &state)
{
    History history;
    for (auto _ : state) {
        // Made inside the loop, so creating and destroying the view is part of the time.
        HistoryView view;
        view.CreatePage("glyphview", history.file, &history.rows);
        benchmark::DoNotOptimize(view.GetPage()->Size());
    }
}
BENCHMARK(BuildPage)->Unit(benchmark::kMillisecond);

void RefreshPage(benchmark::State &state)
{
    History history;
    HistoryView view;
    view.CreatePage("glyphview", history.file, &history.rows);
    for (auto _ : state)
        view.RefreshPage(&history.rows);
}
BENCHMARK(RefreshPage)->Unit(benchmark::kMillisecond);

void PaintScreenful(benchmark::State &state)
{
    History history;
    HistoryView view;
    view.CreatePage("glyphview", history.file, &history.rows);
    view.CalcScrollSize();
    // Half the range puts the view mid-page, with content both above and below it.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(view.viewport()->grab());
}
BENCHMARK(PaintScreenful)->Unit(benchmark::kMillisecond);

}
