// The calls list of the work list ("来电显示") and the phone box behind it:
// every incoming call of the day with the caller's number, the patient whose
// phone or mobile contains it, the time, a missed-call state and the line.
// Calls are written to table callin and announced in a popup; the same box
// dials numbers for the patient forms.
#pragma once

#include "phonebox.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>

class CGridCtrl;

class CCallerList : public QObject {
public:
    explicit CCallerList(CGridCtrl *grid);
    ~CCallerList() override;

    void Setup();
    CGridCtrl *Grid() const { return m_grid; }

    // Opens the box, registers for every channel's events and loads today's
    // calls; a driver that is invalid or a box that does not answer is told
    // in a message box and leaves the list empty.
    void Open();
    // Closes the box, whether or not it was opened.
    void Close();

    void OnPhoneEvent(const PHONE_EVENT &event);
    void OnCallIn(const PHONE_EVENT &event, bool missed);
    void Dial(const QString &number);
    void LoadCalls(const QString &date);
    // Books the caller of the focus row: a caller who is not a patient by his number.
    void BookFocusedCall();

    int OffHookChannel() const { return m_offHookChannel; }
    // The last call row written for the channel; empty for other channels.
    QString LastCallId(int channel) const;

private:
    static void EventSink(void *context, const void *event);
    int AppendCall(const QString &phone, const QString &time, const QString &channel);
    void MarkMissed(const QString &id);

    CGridCtrl *m_grid;
    std::unique_ptr<IPhoneBox> m_box;
    std::array<QString, 4> m_callIds;
    int m_offHookChannel = -1;
};
