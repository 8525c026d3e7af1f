// The reminder tab "今日生日": the patients whose birthday is today.
#pragma once

class CGridCtrl;

void FillBirthdayTab(CGridCtrl *grid);
