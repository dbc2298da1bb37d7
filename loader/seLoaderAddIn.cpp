/*
 * Implements the loader add-in. OnConnection stores the add-in and Application interfaces, sets
 * the add-in's properties and hands both to a CCommands object. OnConnectToEnvironment adds a
 * command bar button for the loader command unless the main add-in is already connected.
 * OnDisconnection switches off the main add-in and releases the commands and the Application.
 * Add-in entries are found by walking the AddIns collection and comparing each entry's GUID text,
 * and each COM entry point runs its work inside entryGuard.
 */
#include "seLoaderAddIn.h"

#include <ctime>
#include <string>

#include "seAddInRegistration.h"
#include "seLoaderCommands.h"
#include "seLoaderDispatch.h"
#include "solidedge/seIds.h"

namespace loader {

namespace {

// The loader DLL's module handle, found from the address of a function it contains, so the command
// resource names this module's file.
HMODULE loaderModule() { return moduleOfAddress(reinterpret_cast<const void*>(&connectFirst)); }

// The entry at the 1-based position of the collection.
refT<IDispatch> itemAt(IDispatch* addIns, long position) {
    // Item is called with a VT_I4 position; the VARIANT holds no owned value and needs no
    // clearing.
    VARIANT index;
    V_VT(&index) = VT_I4;
    V_I4(&index) = position;
    return getObject(addIns, did::addIns::Item, &index, 1);
}

// The entries in order; the count is read again before every position, so
// an entry that the visit itself adds or removes is taken into account.
template <class Visit>
void forEachAddIn(IDispatch* addIns, Visit&& visit) {
    // If the visit removes entry 2 at position 2, position 3 is then checked against the new
    // count. A visit that returns false stops the walk.
    for (long position = 1; position <= getLong(addIns, did::addIns::Count); ++position) {
        refT<IDispatch> item = itemAt(addIns, position);
        if (!visit(item.get())) return;
    }
}

// A one-dimensional array holding the one value.
SAFEARRAY* singleArray(VARTYPE type, void* value) {
    // On a failed put, the array is destroyed before raising, so the caller never gets a
    // half-built array; the caller owns a returned array.
    SAFEARRAY* array = SafeArrayCreateVector(type, 0, 1);
    if (!array) raise(E_OUTOFMEMORY);
    LONG at = 0;
    HRESULT hr = SafeArrayPutElement(array, &at, value);
    if (FAILED(hr)) {
        SafeArrayDestroy(array);
        raise(hr);
    }
    return array;
}

struct arrayS {
    SAFEARRAY* array = nullptr;
    // Destroys the held array when the holder leaves scope, including during an exception.
    ~arrayS() {
        if (array) SafeArrayDestroy(array);
    }
};

struct bstrS {
    BSTR text;
    // A failed allocation raises E_OUTOFMEMORY; the destructor frees the string.
    explicit bstrS(const wchar_t* t) : text(SysAllocString(t)) {
        if (!text) raise(E_OUTOFMEMORY);
    }
    ~bstrS() { SysFreeString(text); }
};

}  // namespace

// Connects or disconnects only the first entry whose GUID text equals classIdText exactly, and
// returns true when such an entry was found.
bool connectFirst(IDispatch* addIns, const wchar_t* classIdText, bool connect) {
    bool found = false;
    forEachAddIn(addIns, [&](IDispatch* item) {
        if (getText(item, did::addIn::GUID) != classIdText) return true;
        put(item, did::addIn::Connect, _variant_t(connect));
        found = true;
        return false;
    });
    return found;
}

}  // namespace loader

using namespace loader;

CSEAddIn::CSEAddIn() = default;

CSEAddIn::~CSEAddIn() {
    // The commands are unadvised from events before release; the Application and add-in references
    // are released afterwards.
    if (m_commands) {
        m_commands->UnadviseFromEvents();
        letGo(m_commands);
    }
    letGo(m_application);
    letGo(m_addIn);
}

HRESULT CSEAddIn::_InternalQueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    IUnknown* answer = nullptr;
    // IUnknown and ISolidEdgeAddIn answer the same pointer, so the object's identity stays one.
    // Any other interface leaves *out null and returns E_NOINTERFACE.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, SolidEdgeFramework::IID_ISolidEdgeAddIn))
        answer = static_cast<SolidEdgeFramework::ISolidEdgeAddIn*>(this);
    else if (IsEqualIID(iid, IID_ISupportErrorInfo))
        answer = static_cast<ISupportErrorInfo*>(this);
    *out = answer;
    if (!answer) return E_NOINTERFACE;
    answer->AddRef();
    return S_OK;
}

COM_DECLSPEC_NOTHROW
STDMETHODIMP CSEAddIn::InterfaceSupportsErrorInfo(REFIID) { return S_FALSE; }

CCommands* CSEAddIn::commands() const { return m_commands.get(); }

HRESULT CSEAddIn::raw_OnConnection(IDispatch* application, long, IDispatch* addInInstance) {
    return entryGuard("raw_OnConnection", [&]() -> HRESULT {
        // The add-in instance is kept before anything can fail. An Application without the
        // Application interface leaves m_application empty and connection continues; any other
        // query failure is raised.
        keep(m_addIn, addInInstance);
        letGo(m_application);
        if (application) {
            HRESULT hr = application->QueryInterface(SolidEdgeFramework::IID_Application, m_application.putVoid());
            if (FAILED(hr)) {
                letGo(m_application);
                if (hr != E_NOINTERFACE) raise(hr);
            }
        }

        // GuiVersion receives the clock() ticks at connection time.
        put(m_addIn.get(), did::addIn::GuiVersion, _variant_t(long(clock())));
        VARIANT description;
        V_VT(&description) = VT_BSTR;
        V_BSTR(&description) = SysAllocString(kAddInDescription);
        _variant_t owned;
        // Attach hands the BSTR to the _variant_t, which frees it after the put.
        owned.Attach(description);
        put(m_addIn.get(), did::addIn::Description, owned);
        put(m_addIn.get(), did::addIn::Visible, _variant_t(true));

        // The commands object is created once and kept across reconnections; a creation failure
        // returns its HRESULT.
        if (!m_commands) {
            ATL::CComObject<CCommands>* made = nullptr;
            HRESULT hr = ATL::CComObject<CCommands>::CreateInstance(&made);
            if (FAILED(hr)) return hr;
            m_commands = shared(made);
        }

        refT<SolidEdgeFramework::ISEAddIn> addIn;
        // Both the ISEAddIn interface and the Application's IDispatch are required. Without an
        // Application this returns E_NOINTERFACE after the add-in's properties were already set.
        HRESULT hr = m_addIn ? m_addIn->QueryInterface(SolidEdgeFramework::IID_ISEAddIn, addIn.putVoid()) : E_POINTER;
        if (FAILED(hr)) return hr;
        refT<IDispatch> app;
        hr = m_application ? m_application->QueryInterface(IID_IDispatch, app.putVoid()) : E_NOINTERFACE;
        if (FAILED(hr)) return hr;
        m_commands->SetApplicationObject(app.get(), this);
        m_commands->SetAddInObject(addIn.get(), this);
        return S_OK;
    });
}

HRESULT CSEAddIn::raw_OnConnectToEnvironment(BSTR environmentCategory, IDispatch*, VARIANT_BOOL) {
    return entryGuard("raw_OnConnectToEnvironment", [&]() -> HRESULT {
        createLoaderCommand(environmentCategory);
        return S_OK;
    });
}

HRESULT CSEAddIn::raw_OnDisconnection(long) {
    return entryGuard("raw_OnDisconnection", [&]() -> HRESULT {
        refT<IDispatch> addIns = getObject(m_application.get(), did::application::AddIns);
        // Every entry of the main add-in is switched off.
        forEachAddIn(addIns.get(), [](IDispatch* item) {
            if (getText(item, did::addIn::GUID) == kMainAddInText) put(item, did::addIn::Connect, _variant_t(false));
            return true;
        });
        // The commands are unadvised and released only after the main add-in was switched off;
        // m_addIn is kept until destruction.
        if (m_commands) {
            m_commands->UnadviseFromEvents();
            letGo(m_commands);
        }
        letGo(m_application);
        return S_OK;
    });
}

bool CSEAddIn::isMainAddInConnected() {
    refT<IDispatch> addIns = getObject(m_application.get(), did::application::AddIns);
    bool connected = false;
    // Only the first entry with the main GUID decides; if none is found, the add-in counts as not
    // connected.
    forEachAddIn(addIns.get(), [&](IDispatch* item) {
        if (getText(item, did::addIn::GUID) != kMainAddInText) return true;
        connected = getBool(item, did::addIn::Connect);
        return false;
    });
    return connected;
}

void CSEAddIn::createLoaderCommand(BSTR environmentCategory) {
    // While the main add-in is connected, no button is added for the loader.
    if (isMainAddInConnected()) return;
    wchar_t file[520] = {0};
    // GetModuleFileNameW truncates a path longer than the buffer.
    GetModuleFileNameW(loaderModule(), file, 520);

    bstrS commandText(kCommandText);
    arrayS texts, ids, idsCopy;
    // SafeArrayPutElement copies the BSTR, so commandText still frees its own string.
    texts.array = singleArray(VT_BSTR, commandText.text);
    LONG id = kCommandId;
    ids.array = singleArray(VT_I4, &id);
    // A copy of the id array goes to SetAddInInfoEx, while ids itself supplies the bounds; each
    // array is destroyed by its holder.
    check(SafeArrayCopy(ids.array, &idsCopy.array));
    // The bounds start as 0 and -1, so a failed bounds query counts zero commands; here they are 0
    // and 0, giving a count of 1.
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(ids.array, 1, &lo);
    SafeArrayGetUBound(ids.array, 1, &hi);

    bstrS resource(file), category(kCommandCategory), barName(kCommandBarName);
    refT<SolidEdgeFramework::ISEAddInEx> addIn;
    // Without an add-in instance this is E_POINTER. check raises any failure, and the arrays are
    // still freed by their holders.
    check(m_addIn ? m_addIn->QueryInterface(SolidEdgeFramework::IID_ISEAddInEx, addIn.putVoid()) : E_POINTER);
    check(addIn->SetAddInInfoEx(resource.text, environmentCategory, category.text, kButtonImageId, -1, -1, -1,
                                long(hi - lo + 1), &texts.array, &idsCopy.array));

    refT<SolidEdgeFramework::ISEAddInEx> again;
    // ISEAddInEx is queried a second time, for adding the button.
    check(m_addIn->QueryInterface(SolidEdgeFramework::IID_ISEAddInEx, again.putVoid()));
    refT<IDispatch> button;
    check(again->AddCommandBarButton(environmentCategory, barName.text, kCommandId, button.put()));
    // Style is set only when a button came back; the value 4 is passed as is.
    if (button) put(button.get(), did::commandBarButton::Style, _variant_t(long(4)));
}
