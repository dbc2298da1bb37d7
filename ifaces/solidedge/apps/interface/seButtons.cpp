// The buttons of one Solid Edge environment from the catalog's menu
// service: one command group per parent menu, a command-bar button per
// command on the environment's first connection, and the command table that
// the shortcut menu reads.
#include <string>
#include <vector>

#include "TeskCadCommLog.h"
#include "TeskCadCommMenu.h"
#include "seAddIn.h"
#include "seApplicationUtils.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace did = solidedge::dispid;

namespace fw = SolidEdgeFramework;

namespace {

// One button made on the environment's first connection: its command id, the command-bar text it
// goes under, and its icon file.
struct buttonS {
    long id;
    std::wstring commandBar;
    std::wstring icon;
};

// A one-dimensional array of the texts, lower bound 0.
SAFEARRAY* textArray(const std::vector<std::wstring>& texts) {
    // An empty list gives an array of zero elements.
    SAFEARRAYBOUND bound = {ULONG(texts.size()), 0};
    SAFEARRAY* array = SafeArrayCreate(VT_BSTR, 1, &bound);
    if (!array) _com_issue_error(E_OUTOFMEMORY);
    for (LONG i = 0; i < LONG(texts.size()); ++i) {
        BSTR b = SysAllocString(texts[size_t(i)].c_str());
        // SafeArrayPutElement stores its own copy of the string, so the local one is freed right
        // after.
        SafeArrayPutElement(array, &i, b);
        SysFreeString(b);
    }
    return array;
}

SAFEARRAY* longArray(const std::vector<long>& values) {
    SAFEARRAYBOUND bound = {ULONG(values.size()), 0};
    SAFEARRAY* array = SafeArrayCreate(VT_I4, 1, &bound);
    if (!array) _com_issue_error(E_OUTOFMEMORY);
    for (LONG i = 0; i < LONG(values.size()); ++i) {
        LONG v = values[size_t(i)];
        SafeArrayPutElement(array, &i, &v);
    }
    return array;
}

// Element i of a VT_I4 array; 0 when the read fails.
long longAt(SAFEARRAY* array, LONG i) {
    LONG v = 0;
    SafeArrayGetElement(array, &i, &v);
    return v;
}

}  // namespace

HRESULT CSEAddIn::CreateUserInterface(BSTR environmentCategory, IDispatch* environment, VARIANT_BOOL firstTime) {
    logFrameC frame("dmaddin", __func__, __LINE__, "CreateUserInterface", 5000);
    if (!environment) return E_POINTER;
    IDispatch* envRaw = nullptr;
    HRESULT hr = environment->QueryInterface(fw::IID_Environment, reinterpret_cast<void**>(&envRaw));
    if (FAILED(hr)) return hr;
    seCom::dispatchPtrT env(envRaw, false);
    const std::wstring name(_bstr_t(seCom::get(env, did::environment::Name)));

    TeskCadComm::cadIfaceUIC menu = TeskCadComm::getCadIfaceUI();
    // Read once per call and applied as the Style of every new button.
    const int buttonStyle = GetGlobalOptionWithDefault(mzComStringC("UI"), mzComStringC("ButtonStyle"), mzComStringC("4")).toInt();

    const bool assembly = isAssemblyEnvironment(mzComStringC(name.c_str()));
    // Detail takes draw, Application takes app, an assembly environment takes asm, and any other
    // takes part. The key word below is only asm or part, so Detail and Application keys end in
    // part.
    const char* listName = "part,menu";
    if (name == L"Detail") listName = "draw,menu";
    else if (name == L"Application") listName = "app,menu";
    else if (assembly) listName = "asm,menu";
    const std::wstring word = assembly ? L"asm" : L"part";
    TeskCadComm::menuListC list = menu.getMenuListForEnvironment(mzComStringC(listName));
    const int count = list.count();
    // The module containing currentAddIn, that is this library, whose path SetAddInInfoEx
    // receives; at most 520 characters.
    wchar_t libraryPath[520] = {0};
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&currentAddIn), &self);
    GetModuleFileNameW(self, libraryPath, 520);

    std::vector<buttonS> buttons;
    std::vector<std::wstring> pending;
    bool firstPass = true;
    // The first pass collects items without a parent under the menu name and queues every item's
    // parent. Each later pass takes the front of the queue as its group and collects the items
    // with that parent. Example: parents "", A, A, B queue A, A, B, merged to A, B, giving one
    // pass for A, then one for B.
    while (firstPass || !pending.empty()) {
        const std::wstring menuName = menu.getMenuName().toStdWString();
        const std::wstring group = firstPass ? menuName : pending.front();
        std::vector<std::wstring> texts, displayTexts, icons;
        std::vector<long> ids;
        for (int i = 0; i < count; ++i) {
            TeskCadComm::menuItemC item = list.item(i);
            const std::wstring parent = item.parent().toStdWString();
            bool member = false;
            if (firstPass) {
                if (parent.empty()) member = true;
                else pending.push_back(parent);
            } else {
                member = !parent.empty() && parent == group;
            }
            if (!member) continue;
            const std::wstring display = item.displayText().toStdWString();
            texts.push_back(L"CommandName" + std::to_wstring(i) + L"\n" + display + L"\n" +
                            item.helpText().toStdWString() + L"\n" + display + L"\n");
            ids.push_back(item.key());
            displayTexts.push_back(display);
            icons.push_back(item.extraLargeIcon().toStdWString());
        }
        // Declared outside the block so the command table can read the ids back from it after
        // SetAddInInfoEx.
        seCom::safeArrayOwnerS idCopy;
        if (!ids.empty()) {
            seCom::safeArrayOwnerS textList;
            textList.array = textArray(texts);
            idCopy.array = longArray(ids);
            // The texts first: nothing that can throw comes between the
            // query and the release of the interface.
            _bstr_t path(libraryPath), category(environmentCategory), menuText(menuName.c_str());
            fw::ISEAddInEx* addInEx = nullptr;
            hr = m_addIn ? m_addIn->QueryInterface(fw::IID_ISEAddInEx, reinterpret_cast<void**>(&addInEx)) : E_POINTER;
            if (FAILED(hr)) return hr;
            // The array pointers are passed by address; the command table then takes its ids from
            // idCopy.array as it stands after this call, not from ids.
            hr = addInEx->SetAddInInfoEx(path, category, menuText, 0, 0, 0, 0, long(ids.size()), &textList.array,
                                         &idCopy.array);
            addInEx->Release();
            if (FAILED(hr)) return hr;
        }
        // The menu name, a newline, then the menu name again on the first pass or the group after
        // it, e.g. "Tools\nTools" then "Tools\nA".
        const std::wstring commandBar = menuName + L"\n" + (firstPass ? menuName : group);
        for (size_t i = 0; i < ids.size(); ++i)
            m_commandIds.emplace(displayTexts[i] + word, longAt(idCopy.array, LONG(i)));
        if (firstPass) {
            std::vector<std::wstring> merged;
            for (const auto& p : pending)
                if (merged.empty() || merged.back() != p) merged.push_back(p);
            pending.swap(merged);
        } else {
            pending.erase(pending.begin());
        }
        firstPass = false;
        for (size_t i = 0; i < ids.size(); ++i) buttons.push_back({ids[i], commandBar, icons[i]});
    }

    // Buttons are made only on the environment's first connection; the add-in info and the command
    // table are set on every call.
    if (firstTime) {
        for (const buttonS& b : buttons) {
            fw::ISEAddInEx* addInEx = nullptr;
            // A fresh ISEAddInEx per button, released before anything that can throw.
            hr = m_addIn ? m_addIn->QueryInterface(fw::IID_ISEAddInEx, reinterpret_cast<void**>(&addInEx)) : E_POINTER;
            if (FAILED(hr)) return hr;
            IDispatch* button = nullptr;
            _bstr_t category(environmentCategory), bar(b.commandBar.c_str());
            hr = addInEx->AddCommandBarButton(category, bar, b.id, &button);
            addInEx->Release();
            if (FAILED(hr)) return hr;
            // A call that succeeds without a button skips the style and the icon for it.
            if (!button) continue;
            seCom::dispatchPtrT held(button, false);
            seCom::put(held, did::commandBarButton::Style, seCom::i4(buttonStyle));
            seCom::call(held, did::commandBarButton::SetImageFile, {seCom::bstr(b.icon.c_str())});
        }
    }
    return S_OK;
}
