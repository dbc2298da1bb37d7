// The main add-in as the CAD stand-in's host knows it: registered with an
// Application under its class and ProgID, and its object made as the host
// makes it (one reference held by the caller).
#pragma once

#include <windows.h>

#include "seAddIn.h"
#include "seModel.h"
#include "solidedge/seIds.h"

namespace addintest {

// The add-in's entry in the Application's add-ins and its object; false when
// the object cannot be made (out is then null).
inline bool addMainAddIn(sestandin::seApplicationC& app, sestandin::seAddInC*& addIn,
                         ATL::CComObject<CSEAddIn>*& object) {
    sestandin::seAddInRegistrationS reg;
    reg.classId = CLSID_SEAddIn;
    reg.classIdText = L"{B6EB5901-E978-11D0-B9E9-080136230602}";
    reg.description = L"velarix";
    reg.progId = L"VelarixTesk.Addin";
    addIn = app.addIns()->add(reg);
    object = nullptr;
    if (FAILED(ATL::CComObject<CSEAddIn>::CreateInstance(&object)) || !object) return false;
    object->AddRef();
    return true;
}

}  // namespace addintest
