// The stand-in's interactive commands and highlight sets.
//
// Application 78 (kind) makes a command object; one command runs at a time.
// The command ({F3484607-...}) gives its mouse at position 3 and its command
// window at 4, a new window object at every call (the events go to the
// first one); position 11 starts it and raises ISECommandEvents method 1
// (a command started while another runs ends the other first). The command
// is a connection point container for ISECommandEvents, the mouse for
// ISEMouseEvents, the command window for ISECommandWindowEvents. The mouse
// keeps the values written at 3, 6, 32 (window types), 37 (locate mode)
// and 39 (dynamics mode) and its locate filter (42 clears, 43 appends).
// Asked for ISEMouseEx ({C3E5510F-...}) it answers 44 with the flag and
// point of the last click; asked for ISEMouse it answers a table of
// ISEMouse's own 44 positions, past whose end a call of 44 is journaled as
// a call past the table and fails with E_UNEXPECTED. Solid Edge's command
// 45000 (Application 79) ends the running command.
//
// Part and assembly documents (synchronous ones too): 77 the highlight sets (3 count, 0 item by
// 1-based index, 4 adds one); a set adds an object (1), takes its colour
// (8, I4), draws (5) and removes itself from the document (6).
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <memory>
#include <string>
#include <vector>

#include "seCollection.h"
#include "seComPtr.h"
#include "seObject.h"
#include "solidedge/seInterfaces.h"

namespace sestandin {

class seApplicationC;
class seDocumentC;
class seCommandC;

class seMouseC final : public seObjectC, public SolidEdgeFramework::ISEMouseEx {
public:
    seMouseC();
    ~seMouseC() override;
    static const seClassS& classInfoOf();
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override { return seObjectC::QueryInterface(iid, out); }
    ULONG STDMETHODCALLTYPE AddRef() override { return seObjectC::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return seObjectC::Release(); }

    HRESULT STDMETHODCALLTYPE put_ScaleMode(long value) override;
    HRESULT STDMETHODCALLTYPE reserved4() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved5() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_EnabledMove(VARIANT_BOOL enabled) override;
    HRESULT STDMETHODCALLTYPE reserved7() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved8() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved9() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved10() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved11() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved12() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved13() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved14() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved15() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved16() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved17() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved18() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved19() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved20() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved21() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved22() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved23() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved24() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved25() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved26() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved27() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved28() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved29() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved30() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved31() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_WindowTypes(long windowTypes) override;
    HRESULT STDMETHODCALLTYPE reserved33() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved34() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved35() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved36() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_LocateMode(long locateMode) override;
    HRESULT STDMETHODCALLTYPE reserved38() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_DynamicsMode(long dynamicsMode) override;
    HRESULT STDMETHODCALLTYPE reserved40() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved41() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ClearLocateFilter() override;
    HRESULT STDMETHODCALLTYPE AddToLocateFilter(long entry) override;
    HRESULT STDMETHODCALLTYPE PointOnGraphic(long* found, double* x, double* y, double* z) override;

    // What the add-in wrote (0 until written): 3, 6, 32, 37 and 39.
    long scaleMode = 0;
    VARIANT_BOOL enabledMove = VARIANT_FALSE;
    long windowTypes = 0, locateMode = 0, dynamicsMode = 0;
    std::vector<long> locateFilter;
    // The last click: whether it hit an object, and its point.
    long lastFound = 0;
    double lastPoint[3] = {0, 0, 0};

protected:
    void* queryCustom(REFIID iid) override;

private:
    // The mouse as ISEMouse: a table of ISEMouse's own positions.
    struct plainMouseS;
    SolidEdgeFramework::ISEMouse* plainMouse();
    std::unique_ptr<plainMouseS> plain_;
};

class seCommandWindowC final : public seObjectC {
public:
    seCommandWindowC();
    static const seClassS& classInfoOf();
};

class seCommandC final : public seObjectC, public SolidEdgeFramework::ISECommand {
public:
    seCommandC(seApplicationC* app, long kind);
    ~seCommandC() override;
    static const seClassS& classInfoOf();
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override { return seObjectC::QueryInterface(iid, out); }
    ULONG STDMETHODCALLTYPE AddRef() override { return seObjectC::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return seObjectC::Release(); }

    HRESULT STDMETHODCALLTYPE get_Mouse(IUnknown** mouse) override;
    HRESULT STDMETHODCALLTYPE get_Window(IUnknown** commandWindow) override;
    HRESULT STDMETHODCALLTYPE reserved5() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved6() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved7() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved8() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved9() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved10() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Start() override;

    seMouseC* mouse() const { return mouse_.get(); }
    // The first window object position 4 gave (the one the events go to);
    // null before.
    seCommandWindowC* window() const { return windows_.empty() ? nullptr : windows_.front().get(); }
    // How many window objects position 4 gave.
    size_t windowsGiven() const { return windows_.size(); }
    long kind() const { return kind_; }
    bool started() const { return started_; }
    // Sinks connected to the command, its mouse and its window.
    size_t sinksLeft() const;

    // Host steps of the running command: a pick of a located object (mouse
    // method 1, then 4 with the object, the window and the point; without
    // mouseDown only 4), a click on empty space (method 4 without object),
    // the end (command method 3).
    void pick(IDispatch* located, short button, double x, double y, double z, bool mouseDown = true);
    void clickEmpty(short button);
    void end();

    // The mouse events, in the order of ISEMouseEvents, and what one carries.
    enum class mouseEventE { down, up, move, click, dblClick, drag };
    struct mouseS {
        short button = 1, shift = 0;
        double x = 0, y = 0, z = 0;
        long keyPointType = 0;
        IDispatch* located = nullptr;
        short dragState = 0;  // the drag only
    };
    // Host step: one mouse event to the sinks of the mouse, with the command
    // window. A click also keeps its object and point for position 44.
    seFireResultS mouseEvent(mouseEventE event, const mouseS& m);
    // Host step: an idle turn (ISECommandEvents method 4). "more" starts as
    // a value no sink writes; unwritten counts the sinks that left it so.
    seFireResultS idle(long idleCount, int& unwritten);

protected:
    void* queryCustom(REFIID iid) override;

private:
    seApplicationC* app_;
    long kind_;
    bool started_ = false;
    seComPtrT<seMouseC> mouse_;
    std::vector<seComPtrT<seCommandWindowC>> windows_;
};

// Solid Edge's command that ends the running interactive command.
inline constexpr long commandEndInteractive = 45000;

// The application's running interactive command, null when none.
seCommandC* runningCommandOf(seApplicationC* app);
// How many command objects 78 made for the application.
long commandsMadeBy(seApplicationC* app);
// Ends the running command of the application (command 45000, or a new
// command started): ISECommandEvents method 3 to its sinks.
void endRunningCommand(seApplicationC* app);
// The application is shut down: its running command is dropped unended.
void forgetCommandsOf(seApplicationC* app);
// The application's members of this file (78).
std::vector<seMemberS> applicationCommandMembers();

class seHighlightSetsC;

class seHighlightSetC final : public seObjectC {
public:
    explicit seHighlightSetC(seHighlightSetsC* owner);
    static const seClassS& classInfoOf();
    std::vector<seComPtrT<IDispatch>> items;
    long color = 0;
    long draws = 0;
    seHighlightSetsC* owner;
};

class seHighlightSetsC final : public seCollectionT<seHighlightSetsC, seHighlightSetC> {
public:
    seHighlightSetsC();
    ~seHighlightSetsC() override;
    static const seClassS& classInfoOf();
    size_t count() const { return sets.size(); }
    seHighlightSetC* at(size_t i) const { return sets[i].get(); }
    void remove(seHighlightSetC* set);
    std::vector<seComPtrT<seHighlightSetC>> sets;
};

// The highlight sets of a part or assembly document (made on first use).
seHighlightSetsC* highlightSetsOf(seDocumentC* document);
// The document's members of this file (77).
std::vector<seMemberS> highlightDocumentMembers();

}  // namespace sestandin
