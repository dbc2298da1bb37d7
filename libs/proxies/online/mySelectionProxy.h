// The selection scripting object "mySelectionProxyC": the catalog's scripts
// let the user pick faces or edges with it and then read the picks. The
// application object makes a new one over the add-in's Application for
// every request of "iface.selection". Script methods: "test", "cleanUp",
// "interActiveSelect", "getSelections".
#pragma once

#include "mySelector.h"
#include "mzComString.h"
#include "mzComVariant.h"
#include "proxyObject.h"

class mySelectionProxyC : public proxyObjectC, public mySelectorC {
public:
    explicit mySelectionProxyC(seCom::dispatchPtrT application);
    // A locate command still filling this selector is stopped first.
    ~mySelectionProxyC() override;

    static const proxyClassInfoS& classInfo();
    const proxyClassInfoS& getClassInfo() override;
    static const mzIIDS& interfaceId();

    // A pick without the placement manager's notification.
    long AddSelection(IDispatch* object, int button, double x, double y, double z, IDispatch* window) override;
    // Empties the selection; on: starts the locate command when none runs
    // and sets its filter by type ("all", "face", "edge"); off: stops it.
    void SwitchOnLocateCommand(bool on, const mzComStringC& type);

    // The script methods.
    int test();
    int cleanUp();
    mzComStringC interActiveSelect(const mzComStringC& type, const mzComStringC& prompt, const mzComStringC& third,
                                   int first, int second, mzComVariantArrayC* array);
    mzComVariantArrayC getSelections();
};
