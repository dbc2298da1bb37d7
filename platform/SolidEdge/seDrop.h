// OLE drag and drop of files: the host's drop target on a document's view,
// and a drag of a file list (CF_HDROP) onto a window, as the user's mouse or
// another program would make it.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

#include "seComPtr.h"

namespace sestandin {

class seWindowC;

// The drop target of a document window's view: a CF_HDROP drop hands the
// file names to the application (seApplicationC::filesDropped). Other
// formats are refused.
seComPtrT<IDropTarget> makeViewDropTarget(seWindowC* window);
// The window goes away: the target answers no more drops.
void detachViewDropTarget(IDropTarget* target);

// One turn with the display's mouse pointer: a drag moves the one pointer
// that every program on the display shares, so the drags of different
// programs (test programs running side by side) take turns. A named mutex of
// the session, waited for at most 60 seconds (then the drag goes ahead); the
// waiting thread keeps dispatching its messages, so that the drag of the
// program whose turn it is can still call the drop targets of its windows.
class pointerTurnC {
public:
    pointerTurnC();
    ~pointerTurnC();
    pointerTurnC(const pointerTurnC&) = delete;
    pointerTurnC& operator=(const pointerTurnC&) = delete;

private:
    HANDLE mutex_;
    bool held_ = false;
};

// Drags the files onto the window from a new thread (the cursor is put on the
// window's centre and the drop is made there) while the calling thread keeps
// dispatching its messages, so that a target of the calling thread answers.
// Returns the HRESULT of the drag (DRAGDROP_S_DROP when dropped) and the
// effect the target chose.
HRESULT dragFilesOnto(HWND window, const std::vector<std::wstring>& files, DWORD& effect);

// The same on the calling thread itself (the target must answer from another
// thread, or be reached directly).
HRESULT dragFilesOntoHere(HWND window, const std::vector<std::wstring>& files, DWORD& effect);

}  // namespace sestandin
