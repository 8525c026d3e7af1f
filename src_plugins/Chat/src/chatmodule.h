// The chat module as the bus sees it: the phrases' term class, the "即时通"
// button for every user, the hidden message window from login to logout,
// and the chat records arriving from other workstations.
#pragma once

#include "bus.h"

#include <QPointer>

class CMCastDlg;

class CChatModule {
public:
    static constexpr int kCommandOpen = 1;
    static constexpr int kPhraseTermClass = 30;   // the preset phrases in the term dictionary

    CChatModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CChatModule();   // the module's unload
    CChatModule(const CChatModule &) = delete;
    CChatModule &operator=(const CChatModule &) = delete;

    void OnHostInit();
    void OnUserLogin();
    void OnUserLogout();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    void OnNetReceived(const NET_RECORD *record, intptr_t echo);

private:
    void AddButton();
    void ToWindow(const NET_RECORD &record, uint16_t code);
    void PeerLogout(const NET_RECORD &record);
    void AnswerPresence();

    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    QPointer<CMCastDlg> m_window;
};
