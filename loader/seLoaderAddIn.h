// The add-in object of velarixboot.dll. Solid Edge connects it at start;
// while the main add-in is not connected it puts one command (42) into
// every environment that connects it, and the command asks Solid Edge's
// add-in collection to connect the main add-in. Disconnecting the loader
// disconnects the main add-in too. The loader links nothing of velarix.dll
// and never loads it itself.
//
// No exception leaves a COM method: a COM error ends the method with its
// HRESULT.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <utility>

#include "atlcom.h"
#include "seAddInForwarding.h"
#include "seLoaderDispatch.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seInterfaces.h"

// {06549BB2-AC05-47C1-BDF2-88D824473B40}
inline constexpr CLSID CLSID_SEAddIn = {0x06549BB2, 0xAC05, 0x47C1, {0xBD, 0xF2, 0x88, 0xD8, 0x24, 0x47, 0x3B, 0x40}};

namespace loader {

// The class id texts the add-in collection is searched for (exact match).
inline constexpr wchar_t kMainAddInText[] = L"{B6EB5901-E978-11D0-B9E9-080136230602}";
inline constexpr wchar_t kLoaderText[] = L"{06549BB2-AC05-47C1-BDF2-88D824473B40}";

inline constexpr long kCommandId = 42;
inline constexpr wchar_t kCommandText[] =
    L"CommandName42\nStart Quorvane Interface\nLoads Quorvane Interface\nStart Quorvane Interface\n";
inline constexpr wchar_t kCommandCategory[] = L"Quorvane Loader";
inline constexpr wchar_t kCommandBarName[] = L"Quorvane Loader\nQuorvane Loader";
inline constexpr wchar_t kAddInDescription[] = L"\nQuorvaneLoader";
inline constexpr wchar_t kRegistryDescription[] = L"QuorvaneLoader";
// The button image: resource type "PNG", 16 x 16 with alpha.
inline constexpr long kButtonImageId = 135;

// The dispatch ids of the members the loader calls are those of
// solidedge/seDispIds.h.
namespace did = solidedge::dispid;

// A holder with its own counted reference on the object.
template <class T>
refT<T> shared(T* object) noexcept {
    if (object) object->AddRef();
    return refT<T>(object);
}

// Keeps the object in the holder: a reference on the new one, the old one
// released, when they differ.
template <class T>
void keep(refT<T>& holder, T* object) noexcept {
    if (holder.get() != object) holder = shared(object);
}

// Empties the holder first, then releases what it held: code that the
// release runs sees the holder empty.
template <class T>
void letGo(refT<T>& holder) noexcept {
    refT<T> gone(std::move(holder));
}

// Sets the connection of the first entry of the collection whose class id
// text is classIdText; false when the collection has none.
bool connectFirst(IDispatch* addIns, const wchar_t* classIdText, bool connect);

}  // namespace loader

class CCommands;

class CSEAddIn : public solidEdgeAddInForwardT<CSEAddIn>,
                 public ISupportErrorInfo,
                 public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                 public ATL::CComCoClass<CSEAddIn, &CLSID_SEAddIn> {
public:
    // Both out of line: the holder of the event owner needs its class.
    CSEAddIn();
    ~CSEAddIn() override;

    HRESULT _InternalQueryInterface(REFIID iid, void** out);

    // ISolidEdgeAddIn hands these on unchanged.
    HRESULT raw_OnConnection(IDispatch* application, long connectMode, IDispatch* addInInstance);
    HRESULT raw_OnConnectToEnvironment(BSTR environmentCategory, IDispatch* environment, VARIANT_BOOL firstTime);
    HRESULT raw_OnDisconnection(long disconnectMode);

    // S_FALSE for every interface.
    STDMETHOD(InterfaceSupportsErrorInfo)(REFIID iid) override;

    // The Application of the connection (no reference; null when none).
    IDispatch* application() const { return m_application.get(); }
    // The command's event owner of the connection (null when none).
    CCommands* commands() const;

    // Whether the add-in collection has the main add-in connected.
    bool isMainAddInConnected();
    // The loader's command and button for the environment, unless the main
    // add-in is connected.
    void createLoaderCommand(BSTR environmentCategory);

private:
    // One counted reference each.
    loader::refT<IDispatch> m_addIn;
    loader::refT<IDispatch> m_application;
    loader::refT<ATL::CComObject<CCommands>> m_commands;
};
