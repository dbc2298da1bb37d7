// The custom COM interfaces between the CAD system and its add-ins: the
// add-in contract, the AddIn object's interfaces, the event interfaces that
// the add-ins implement as sinks, and the edge bar.
//
// All of them derive from IUnknown and are called through the vtable: the
// order of the methods below is the binary contract. A position counts
// QueryInterface, AddRef and Release as 0 to 2, so the first method declared
// here sits at position 3. Objects reached only through IDispatch (Application,
// documents, collections) have no declaration here; their interface ids are in
// seIds.h.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>

namespace SolidEdgeFramework {

// --- The add-in contract -----------------------------------------------------

// Implemented by every add-in object; the CAD system creates the add-in's
// class in process and asks it for this interface.
inline constexpr GUID IID_ISolidEdgeAddIn = {0xD3F30AE5, 0x2582, 0x11D2, {0xBA, 0xF9, 0x08, 0x00, 0x36, 0x23, 0x06, 0x02}};
struct ISolidEdgeAddIn : public IUnknown {
    // 3: the application (as IDispatch), a connectModeE, the AddIn object.
    virtual HRESULT STDMETHODCALLTYPE OnConnection(IDispatch* application, long connectMode, IDispatch* addInInstance) = 0;
    // 4: the category id text in registry form, the environment object
    // (IID_Environment), the first-time flag (VARIANT_TRUE the first time the
    // add-in meets this environment in a session).
    virtual HRESULT STDMETHODCALLTYPE OnConnectToEnvironment(BSTR environmentCategory, IDispatch* environment,
                                                             VARIANT_BOOL firstTime) = 0;
    // 5: a disconnectModeE.
    virtual HRESULT STDMETHODCALLTYPE OnDisconnection(long disconnectMode) = 0;
};

// --- The AddIn object --------------------------------------------------------

// The AddIn object that the CAD system hands to OnConnection. It is its own
// event source: the object returned at position 4 (and 21) is the AddIn
// itself, an IConnectionPointContainer with the connection points for
// ISEAddInEvents and ISEAddInEdgeBarEventsEx.
inline constexpr GUID IID_ISEAddIn = {0xA50D497B, 0x288A, 0x11D2, {0xB5, 0x86, 0x08, 0x00, 0x36, 0xE8, 0xB8, 0x02}};
struct ISEAddIn : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Application(IDispatch** application) = 0;                // 3
    virtual HRESULT STDMETHODCALLTYPE get_AddInEvents(IUnknown** eventSource) = 0;                 // 4
    virtual HRESULT STDMETHODCALLTYPE get_Connect(VARIANT_BOOL* connected) = 0;                    // 5
    virtual HRESULT STDMETHODCALLTYPE put_Connect(VARIANT_BOOL connect) = 0;                       // 6
    virtual HRESULT STDMETHODCALLTYPE get_Description(BSTR* description) = 0;                      // 7
    virtual HRESULT STDMETHODCALLTYPE put_Description(BSTR description) = 0;                       // 8
    virtual HRESULT STDMETHODCALLTYPE get_GUID(BSTR* classIdText) = 0;                             // 9
    virtual HRESULT STDMETHODCALLTYPE get_GuiVersion(long* version) = 0;                           // 10
    virtual HRESULT STDMETHODCALLTYPE put_GuiVersion(long version) = 0;                            // 11
    // 12, 13: the automation object the add-in offers through its AddIn.
    virtual HRESULT STDMETHODCALLTYPE get_Object(IDispatch** addInObject) = 0;                     // 12
    virtual HRESULT STDMETHODCALLTYPE put_Object(IDispatch* addInObject) = 0;                      // 13
    virtual HRESULT STDMETHODCALLTYPE get_ProgID(BSTR* progId) = 0;                                // 14
    virtual HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL* visible) = 0;                      // 15
    virtual HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL visible) = 0;                       // 16
    // 17: registers one command group of the add-in for an environment; the
    // resource is the add-in's module handle as a 32-bit value. commandIds
    // is in and out, as at position 20.
    virtual HRESULT STDMETHODCALLTYPE SetAddInInfo(long instanceHandle, BSTR environmentCategory, BSTR categoryName,
                                                   long colorBitmapMedium, long colorBitmapLarge,
                                                   long monochromeBitmapMedium, long monochromeBitmapLarge,
                                                   long commandCount, SAFEARRAY** commandTexts,
                                                   SAFEARRAY** commandIds) = 0;
    // 18: adds one command of the add-in. The stand-in reads the arguments
    // as its own: an environment category, a command text as at position
    // 20, the add-in's id, and the id the command is known under.
    virtual HRESULT STDMETHODCALLTYPE AddCommand(BSTR environmentCategory, BSTR commandText, long commandId,
                                                 long* assignedId) = 0;
};

// The extended add-in interface: command-bar buttons, command groups from a
// resource file and the edge-bar event source. Its positions follow on
// from ISEAddIn's.
inline constexpr GUID IID_ISEAddInEx = {0xDC601E2F, 0x5BB3, 0x4BF2, {0xA9, 0xC7, 0x03, 0xE6, 0x09, 0x75, 0xE8, 0x97}};
struct ISEAddInEx : public ISEAddIn {
    // 19: adds a command-bar button; the button answers IDispatch.
    virtual HRESULT STDMETHODCALLTYPE AddCommandBarButton(BSTR environmentCategory, BSTR commandBarName, long commandId,
                                                          IDispatch** button) = 0;
    // 20: commandTexts is a one-dimensional array of BSTR, each text
    // "name\ndisplay text\nhelp text\ntooltip\n"; commandIds a parallel array
    // of Long (in and out: the ids under which the commands are known).
    virtual HRESULT STDMETHODCALLTYPE SetAddInInfoEx(BSTR resourceFile, BSTR environmentCategory, BSTR categoryName,
                                                     long colorBitmapMedium, long colorBitmapLarge,
                                                     long monochromeBitmapMedium, long monochromeBitmapLarge,
                                                     long commandCount, SAFEARRAY** commandTexts,
                                                     SAFEARRAY** commandIds) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AddInEdgeBarEvents(IUnknown** eventSource) = 0;  // 21
};

// The edge bar, answered by the AddIn object. Page handles are 32-bit window
// handle values.
inline constexpr GUID IID_ISEAddInEdgeBar = {0x7824063B, 0x7678, 0x11D3, {0xA3, 0xE3, 0x00, 0x04, 0xAC, 0x96, 0x9A, 0x5D}};
struct ISEAddInEdgeBar : public IUnknown {
    // 3: the resource's module is given as a 32-bit instance handle value.
    virtual HRESULT STDMETHODCALLTYPE AddPage(IDispatch* document, long resourceInstance, long resourceId,
                                              BSTR tooltip, long options, long* page) = 0;            // 3
    virtual HRESULT STDMETHODCALLTYPE RemovePage(IDispatch* document, long page, long options) = 0;   // 4
    virtual HRESULT STDMETHODCALLTYPE SetActivePage(IDispatch* document, long page, long options) = 0;  // 5
};
inline constexpr GUID IID_ISEAddInEdgeBarEx = {0x21EBD9BE, 0x7F3C, 0x455D, {0xB1, 0xC2, 0xAC, 0x41, 0x02, 0xF3, 0x89, 0xD5}};
struct ISEAddInEdgeBarEx : public ISEAddInEdgeBar {
    virtual HRESULT STDMETHODCALLTYPE AddPageEx(IDispatch* document, BSTR resourceFile, long resourceId, BSTR tooltip,
                                                long options, long* page) = 0;  // 6
};

// --- Interactive commands ------------------------------------------------------
// A command object made by the Application (method 78), with its mouse and
// its command window. Only the positions the add-in calls (and the mouse's
// dynamics mode at 39) have names; the others are placeholders that keep
// the positions.

inline constexpr GUID IID_ISECommand = {0xF3484607, 0x2AF7, 0x11D1, {0xBA, 0x2F, 0x08, 0x00, 0x36, 0x23, 0x06, 0x02}};
struct ISECommand : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Mouse(IUnknown** mouse) = 0;           // 3
    virtual HRESULT STDMETHODCALLTYPE get_Window(IUnknown** commandWindow) = 0;  // 4
    virtual HRESULT STDMETHODCALLTYPE reserved5() = 0;  // 5
    virtual HRESULT STDMETHODCALLTYPE reserved6() = 0;  // 6
    virtual HRESULT STDMETHODCALLTYPE reserved7() = 0;  // 7
    virtual HRESULT STDMETHODCALLTYPE reserved8() = 0;  // 8
    virtual HRESULT STDMETHODCALLTYPE reserved9() = 0;  // 9
    virtual HRESULT STDMETHODCALLTYPE reserved10() = 0;  // 10
    virtual HRESULT STDMETHODCALLTYPE Start() = 0;  // 11
};

inline constexpr GUID IID_ISEMouse = {0xF3484608, 0x2AF7, 0x11D1, {0xBA, 0x2F, 0x08, 0x00, 0x36, 0x23, 0x06, 0x02}};
struct ISEMouse : public IUnknown {
    // 3: a setting the locate command writes 1 into; its name here is our own.
    virtual HRESULT STDMETHODCALLTYPE put_ScaleMode(long value) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE reserved4() = 0;  // 4
    virtual HRESULT STDMETHODCALLTYPE reserved5() = 0;  // 5
    virtual HRESULT STDMETHODCALLTYPE put_EnabledMove(VARIANT_BOOL enabled) = 0;  // 6
    virtual HRESULT STDMETHODCALLTYPE reserved7() = 0;  // 7
    virtual HRESULT STDMETHODCALLTYPE reserved8() = 0;  // 8
    virtual HRESULT STDMETHODCALLTYPE reserved9() = 0;  // 9
    virtual HRESULT STDMETHODCALLTYPE reserved10() = 0;  // 10
    virtual HRESULT STDMETHODCALLTYPE reserved11() = 0;  // 11
    virtual HRESULT STDMETHODCALLTYPE reserved12() = 0;  // 12
    virtual HRESULT STDMETHODCALLTYPE reserved13() = 0;  // 13
    virtual HRESULT STDMETHODCALLTYPE reserved14() = 0;  // 14
    virtual HRESULT STDMETHODCALLTYPE reserved15() = 0;  // 15
    virtual HRESULT STDMETHODCALLTYPE reserved16() = 0;  // 16
    virtual HRESULT STDMETHODCALLTYPE reserved17() = 0;  // 17
    virtual HRESULT STDMETHODCALLTYPE reserved18() = 0;  // 18
    virtual HRESULT STDMETHODCALLTYPE reserved19() = 0;  // 19
    virtual HRESULT STDMETHODCALLTYPE reserved20() = 0;  // 20
    virtual HRESULT STDMETHODCALLTYPE reserved21() = 0;  // 21
    virtual HRESULT STDMETHODCALLTYPE reserved22() = 0;  // 22
    virtual HRESULT STDMETHODCALLTYPE reserved23() = 0;  // 23
    virtual HRESULT STDMETHODCALLTYPE reserved24() = 0;  // 24
    virtual HRESULT STDMETHODCALLTYPE reserved25() = 0;  // 25
    virtual HRESULT STDMETHODCALLTYPE reserved26() = 0;  // 26
    virtual HRESULT STDMETHODCALLTYPE reserved27() = 0;  // 27
    virtual HRESULT STDMETHODCALLTYPE reserved28() = 0;  // 28
    virtual HRESULT STDMETHODCALLTYPE reserved29() = 0;  // 29
    virtual HRESULT STDMETHODCALLTYPE reserved30() = 0;  // 30
    virtual HRESULT STDMETHODCALLTYPE reserved31() = 0;  // 31
    virtual HRESULT STDMETHODCALLTYPE put_WindowTypes(long windowTypes) = 0;  // 32
    virtual HRESULT STDMETHODCALLTYPE reserved33() = 0;  // 33
    virtual HRESULT STDMETHODCALLTYPE reserved34() = 0;  // 34
    virtual HRESULT STDMETHODCALLTYPE reserved35() = 0;  // 35
    virtual HRESULT STDMETHODCALLTYPE reserved36() = 0;  // 36
    virtual HRESULT STDMETHODCALLTYPE put_LocateMode(long locateMode) = 0;  // 37
    virtual HRESULT STDMETHODCALLTYPE reserved38() = 0;  // 38
    virtual HRESULT STDMETHODCALLTYPE put_DynamicsMode(long dynamicsMode) = 0;  // 39
    virtual HRESULT STDMETHODCALLTYPE reserved40() = 0;  // 40
    virtual HRESULT STDMETHODCALLTYPE reserved41() = 0;  // 41
    virtual HRESULT STDMETHODCALLTYPE ClearLocateFilter() = 0;  // 42
    virtual HRESULT STDMETHODCALLTYPE AddToLocateFilter(long entry) = 0;  // 43
};

// Values of the mouse settings that the locate command writes.
inline constexpr long mouseWindowTypesOfLocate = 1;  // put_WindowTypes
inline constexpr long mouseLocateQuickPick = 2;      // put_LocateMode
inline constexpr long mouseLocateOff = 3;            // put_LocateMode

inline constexpr GUID IID_ISEMouseEx = {0xC3E5510F, 0x72AA, 0x11D3, {0xA3, 0xE3, 0x00, 0x04, 0xAC, 0x96, 0x9A, 0x5D}};
struct ISEMouseEx : public ISEMouse {
    // 44: the point on the located object under the last click.
    virtual HRESULT STDMETHODCALLTYPE PointOnGraphic(long* found, double* x, double* y, double* z) = 0;
};

// --- Event interfaces (implemented by the add-ins' sinks) --------------------
// A sink answers E_NOTIMPL for an event it does not handle; the CAD system
// takes that as a normal answer.

// The out-arguments of the event methods are the sink's to write: a sink
// writes every one (a null text or array where it has none) before it
// returns, whatever it answers; in-out arguments it leaves as they came
// unless it answers them.

inline constexpr GUID IID_ISEAddInEvents = {0x0F539244, 0x4816, 0x11D2, {0xB5, 0xAC, 0x08, 0x00, 0x36, 0xE8, 0xB8, 0x02}};
struct ISEAddInEvents : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE OnCommand(long commandId) = 0;                                  // 1
    virtual HRESULT STDMETHODCALLTYPE OnCommandHelp(long frameWindow, long helpCommand, long commandId) = 0;  // 2
    // 3: the state of one of the add-in's commands; the flags and the bitmap
    // are in and out, the menu text is out (the caller frees it).
    virtual HRESULT STDMETHODCALLTYPE OnCommandUpdateUI(long commandId, long* commandFlags, BSTR* menuItemText,
                                                        long* bitmapId) = 0;
};

inline constexpr GUID IID_ISEApplicationEvents = {0x90223887, 0x09CD, 0x11D1, {0xBA, 0x07, 0x08, 0x00, 0x36, 0x23, 0x06, 0x02}};
struct ISEApplicationEvents : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE AfterActiveDocumentChange(IDispatch* document) = 0;   // 1
    virtual HRESULT STDMETHODCALLTYPE AfterCommandRun(long commandId) = 0;                  // 2
    virtual HRESULT STDMETHODCALLTYPE AfterDocumentOpen(IDispatch* document) = 0;           // 3
    // 4 and 12: the device context as a 32-bit handle value; the transform
    // and the rectangle are the CAD system's, read only.
    virtual HRESULT STDMETHODCALLTYPE AfterDocumentPrint(IDispatch* document, long deviceContext,
                                                         double* modelToDevice, long* rectangle) = 0;  // 4
    virtual HRESULT STDMETHODCALLTYPE AfterDocumentSave(IDispatch* document) = 0;           // 5
    virtual HRESULT STDMETHODCALLTYPE AfterEnvironmentActivate(IDispatch* environment) = 0;  // 6
    virtual HRESULT STDMETHODCALLTYPE AfterNewDocumentOpen(IDispatch* document) = 0;        // 7
    virtual HRESULT STDMETHODCALLTYPE AfterNewWindow(IDispatch* window) = 0;                // 8
    virtual HRESULT STDMETHODCALLTYPE AfterWindowActivate(IDispatch* window) = 0;           // 9
    virtual HRESULT STDMETHODCALLTYPE BeforeCommandRun(long commandId) = 0;                 // 10
    virtual HRESULT STDMETHODCALLTYPE BeforeDocumentClose(IDispatch* document) = 0;         // 11
    virtual HRESULT STDMETHODCALLTYPE BeforeDocumentPrint(IDispatch* document, long deviceContext,
                                                          double* modelToDevice, long* rectangle) = 0;  // 12
    virtual HRESULT STDMETHODCALLTYPE BeforeEnvironmentDeactivate(IDispatch* environment) = 0;  // 13
    virtual HRESULT STDMETHODCALLTYPE BeforeWindowDeactivate(IDispatch* window) = 0;        // 14
    virtual HRESULT STDMETHODCALLTYPE BeforeQuit() = 0;                                     // 15
    virtual HRESULT STDMETHODCALLTYPE BeforeDocumentSave(IDispatch* document) = 0;          // 16
};

inline constexpr GUID IID_ISEFileUIEvents = {0xECC667A1, 0xA4AA, 0x11D1, {0xAE, 0xCC, 0x08, 0x00, 0x36, 0x16, 0xCE, 0x02}};
struct ISEFileUIEvents : public IUnknown {
    // Each asks the add-in for a file instead of the CAD system's own dialog.
    // Every argument is an out value: the sink writes each of them whatever
    // it answers (a null text, 0), and only S_OK means it gave an answer.
    virtual HRESULT STDMETHODCALLTYPE OnFileOpenUI(BSTR* fileName, BSTR* appendToTitle) = 0;      // 1
    virtual HRESULT STDMETHODCALLTYPE OnFileSaveAsUI(BSTR* fileName, BSTR* appendToTitle) = 0;    // 2
    virtual HRESULT STDMETHODCALLTYPE OnFileNewUI(BSTR* fileName, BSTR* appendToTitle) = 0;       // 3
    virtual HRESULT STDMETHODCALLTYPE OnFileSaveAsImageUI(BSTR* fileName, BSTR* appendToTitle, long* width,
                                                          long* height, long* imageQuality) = 0;  // 4
    // 5: the file to place into the active assembly.
    virtual HRESULT STDMETHODCALLTYPE OnPlacePartUI(BSTR* fileName, BSTR* appendToTitle) = 0;     // 5
    virtual HRESULT STDMETHODCALLTYPE OnCreateInPlacePartUI(BSTR* fileName, BSTR* appendToTitle,
                                                            BSTR* templateName) = 0;  // 6
};

inline constexpr GUID IID_ISEShortCutMenuEvents = {0x906F7A2E, 0xAC43, 0x409D, {0x99, 0x33, 0xC9, 0xA8, 0x8B, 0x93, 0x0C, 0x99}};
struct ISEShortCutMenuEvents : public IUnknown {
    // The object under the cursor was right-clicked; the sink answers two
    // parallel one-dimensional arrays, entry texts (BSTR) and command ids
    // (Long), both out (null when it offers no entries).
    virtual HRESULT STDMETHODCALLTYPE BuildMenu(BSTR environmentCategory, long menuContext, IDispatch* locatedObject,
                                                SAFEARRAY** entryTexts, SAFEARRAY** commandIds) = 0;  // 1
};

inline constexpr GUID IID_ISEAddInEdgeBarEventsEx = {0x1D108618, 0x612D, 0x4AFB, {0xAC, 0x17, 0x2D, 0x77, 0x6F, 0x5E, 0x68, 0xE8}};
struct ISEAddInEdgeBarEventsEx : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE AddPage(IDispatch* document) = 0;     // 1
    virtual HRESULT STDMETHODCALLTYPE RemovePage(IDispatch* document) = 0;  // 2
    // 3: displayable is out.
    virtual HRESULT STDMETHODCALLTYPE IsPageDisplayable(IDispatch* document, BSTR environmentCategory,
                                                        VARIANT_BOOL* displayable) = 0;
};

inline constexpr GUID IID_ISECommandEvents = {0x19466B47, 0x2A10, 0x11D1, {0xBA, 0x2E, 0x08, 0x00, 0x36, 0x23, 0x06, 0x02}};
struct ISECommandEvents : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Activate() = 0;                               // 1
    virtual HRESULT STDMETHODCALLTYPE Deactivate() = 0;                             // 2
    virtual HRESULT STDMETHODCALLTYPE Terminate() = 0;                              // 3
    // 4: "more" is an out value that the sink always writes.
    virtual HRESULT STDMETHODCALLTYPE Idle(long idleCount, VARIANT_BOOL* more) = 0;  // 4
    virtual HRESULT STDMETHODCALLTYPE KeyDown(short* keyCode, short shift) = 0;     // 5
    virtual HRESULT STDMETHODCALLTYPE KeyPress(short* keyAscii) = 0;                // 6
    virtual HRESULT STDMETHODCALLTYPE KeyUp(short* keyCode, short shift) = 0;       // 7
};

inline constexpr GUID IID_ISEMouseEvents = {0x19466B48, 0x2A10, 0x11D1, {0xBA, 0x2E, 0x08, 0x00, 0x36, 0x23, 0x06, 0x02}};
struct ISEMouseEvents : public IUnknown {
    // Button, shift state, the point in model space, the window, the key
    // point kind, the object located under the cursor (may be null).
    virtual HRESULT STDMETHODCALLTYPE MouseDown(short button, short shift, double x, double y, double z,
                                                IDispatch* window, long keyPointType, IDispatch* locatedObject) = 0;  // 1
    virtual HRESULT STDMETHODCALLTYPE MouseUp(short button, short shift, double x, double y, double z,
                                              IDispatch* window, long keyPointType, IDispatch* locatedObject) = 0;  // 2
    virtual HRESULT STDMETHODCALLTYPE MouseMove(short button, short shift, double x, double y, double z,
                                                IDispatch* window, long keyPointType, IDispatch* locatedObject) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE MouseClick(short button, short shift, double x, double y, double z,
                                                 IDispatch* window, long keyPointType, IDispatch* locatedObject) = 0;  // 4
    virtual HRESULT STDMETHODCALLTYPE MouseDblClick(short button, short shift, double x, double y, double z,
                                                    IDispatch* window, long keyPointType, IDispatch* locatedObject) = 0;  // 5
    // 6: the drag's state comes after the window.
    virtual HRESULT STDMETHODCALLTYPE MouseDrag(short button, short shift, double x, double y, double z,
                                                IDispatch* window, short dragState, long keyPointType,
                                                IDispatch* locatedObject) = 0;  // 6
};

inline constexpr GUID IID_ISECommandWindowEvents = {0x8460FFD7, 0x2A24, 0x11D1, {0xBA, 0x2E, 0x08, 0x00, 0x36, 0x23, 0x06, 0x02}};
struct ISECommandWindowEvents : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE WindowProc(IDispatch* document, IDispatch* view, UINT message, WPARAM wParam,
                                                 LPARAM lParam, LRESULT* result) = 0;  // 1
};

inline constexpr GUID IID_ISEModelRecomputeEvents = {0x6A89DFD1, 0x9E7D, 0x11D1, {0xAE, 0xCC, 0x08, 0x00, 0x36, 0x16, 0xCE, 0x02}};
struct ISEModelRecomputeEvents : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE BeforeRecompute() = 0;                                      // 1
    virtual HRESULT STDMETHODCALLTYPE AfterFeatureIsAdded(long flag, IDispatch* feature) = 0;      // 2
    virtual HRESULT STDMETHODCALLTYPE BeforeFeatureIsDeleted(long flag, IDispatch* feature) = 0;   // 3
    virtual HRESULT STDMETHODCALLTYPE AfterFeatureIsModified(long flag, IDispatch* feature) = 0;   // 4
    virtual HRESULT STDMETHODCALLTYPE AfterRecompute() = 0;                                       // 5
    virtual HRESULT STDMETHODCALLTYPE BeforeModelIsDeleted(IDispatch* model) = 0;                 // 6
};

// --- Installation data ----------------------------------------------------------
// The object of "SolidEdge.InstallData" (IID_InstallData in seIds.h). Only
// position 16 has a name: the Windows language identifier of the
// installation.
struct ISEInstallData : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE reserved3() = 0;   // 3
    virtual HRESULT STDMETHODCALLTYPE reserved4() = 0;   // 4
    virtual HRESULT STDMETHODCALLTYPE reserved5() = 0;   // 5
    virtual HRESULT STDMETHODCALLTYPE reserved6() = 0;   // 6
    virtual HRESULT STDMETHODCALLTYPE reserved7() = 0;   // 7
    virtual HRESULT STDMETHODCALLTYPE reserved8() = 0;   // 8
    virtual HRESULT STDMETHODCALLTYPE reserved9() = 0;   // 9
    virtual HRESULT STDMETHODCALLTYPE reserved10() = 0;  // 10
    virtual HRESULT STDMETHODCALLTYPE reserved11() = 0;  // 11
    virtual HRESULT STDMETHODCALLTYPE reserved12() = 0;  // 12
    virtual HRESULT STDMETHODCALLTYPE reserved13() = 0;  // 13
    virtual HRESULT STDMETHODCALLTYPE reserved14() = 0;  // 14
    virtual HRESULT STDMETHODCALLTYPE reserved15() = 0;  // 15
    virtual HRESULT STDMETHODCALLTYPE GetLanguageID(unsigned long* languageId) = 0;  // 16
};

}  // namespace SolidEdgeFramework
