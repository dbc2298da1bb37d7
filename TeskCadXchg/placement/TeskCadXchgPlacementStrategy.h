// The scripting object through which the catalog's place-manager dialog
// talks to one placement strategy ("cadPlacementStrategyC", called by
// method name). The class keeps the strategy's options (in a catalog
// "scripting.dictionary"), its preselections and the option keys of its
// icons; name, description, applicability and the three execution steps
// are supplied by the derived CAD-specific strategies.
//
// Script methods (argument count; result):
//   GetInternalName, GetName, GetIconName, GetIconPreviewName (0; text)
//   GetDescription (0; the description up to its first line break)
//   GetUserInteraction (0; the description after its first line break)
//   GetDoExecuteImmediate, GetCanExecuteRepeated (0; int)
//   Supports (1 placement; 1 or 0), Execute (1 placement; error text)
//   EndExecute (0; 1), PrepareExecute (0; 1 or 0)
//   HasOption (1 name; 1 or 0), ClearOptions (0; 1), GetOption (1 name;
//   value), SetOption (2 name, value; 1)
//   HasPreselections (0; number of entries), GetPreselections (0; a copy
//   of the list), SetPreselections (1 list; 1)
// A nonzero result of an operation reaches the script as the exception
// (1, method, "Error in " + method); Execute replaces any exception by
// (1, "Execute", "Error in Execute") and does not look at its result code.
#pragma once

#include "TeskCadXchgPlacement.h"
#include "cadProxyFamily.h"
#include "cadSelection.h"
#include "proxyClassInfo.h"
#include "proxyObject.h"

namespace TeskCadXchg {

class cadPlacementStrategyC : public proxyObjectC {
public:
    // Creates the option store ("scripting.dictionary"); a store that
    // cannot be made leaves every option call failing quietly.
    cadPlacementStrategyC();
    ~cadPlacementStrategyC() override;

    const proxyClassInfoS& getClassInfo() override { return classInfo(); }

    // The operations; 0 = success, out values written on success.
    // Section "Placement", key iconNameKey of the options of cadKey,
    // default ":/cadplacement/icons/place_action_24x24.png" (the default
    // itself without a key).
    virtual unsigned GetIconName(mzComStringC& pOutResult);
    // Key iconPreviewNameKey, an empty default.
    virtual unsigned GetIconPreviewName(mzComStringC& pOutResult);
    virtual unsigned GetName(mzComStringC& pOutResult) = 0;
    // What GetName gives.
    virtual unsigned GetInternalName(mzComStringC& pOutResult);
    // The option store; each returns 0 whatever the store answers.
    virtual unsigned HasOption(const mzComStringC& pOptionName, bool& pOutResult);
    virtual unsigned ClearOptions();
    virtual unsigned GetOption(const mzComStringC& name, mzComVariantC& value);
    virtual unsigned SetOption(const mzComStringC& name, const mzComVariantC& value);
    // The description, a line break, then the user-interaction text.
    virtual unsigned GetDescription(mzComStringC& pOutResult) = 0;
    // Both write 0.
    virtual unsigned GetDoExecuteImmediate(int& pOutResult);
    virtual unsigned GetCanExecuteRepeated(int& pOutResult);
    virtual unsigned Supports(cadPlacementC& placement, bool& pOutResult) = 0;
    virtual unsigned PrepareExecute(bool& pOutResult) = 0;
    virtual unsigned Execute(cadPlacementC& placement, mzComStringC& pOutPlaceErrors) = 0;
    virtual unsigned EndExecute() = 0;

    // Copy the key; 0.
    unsigned SetCadKey(const mzComStringC& value);
    unsigned SetIconNameKey(const mzComStringC& value);
    unsigned SetIconPreviewNameKey(const mzComStringC& value);

    // The preselections handed in by the script.
    const mzComVariantArrayC& preselections() const { return preselections_; }
    void setPreselections(const mzComVariantArrayC& list) { preselections_ = list; }
    int getCountPreselections() const { return preselections_.size(); }
    // Each entry as a selection (converted afresh).
    TeskCadProxies::proxyListT<TeskCadProxies::cadSelectionC> getPreselections() const;
    // By-value forms of the option operations.
    bool hasOption(mzComStringC name);
    int setOption(mzComStringC name, mzComVariantC value);
    int clearOptions();
    int setPreselectionList(mzComVariantArrayC list);

    const mzComStringC& cadKey() const { return cadKey_; }
    const mzComStringC& iconNameKey() const { return iconNameKey_; }
    const mzComStringC& iconPreviewNameKey() const { return iconPreviewNameKey_; }
    const mzIDispatchC& optionDictionary() const { return optionDictionary_; }

    // The class record "cadPlacementStrategyC" (filled once, on first use).
    static const proxyClassInfoS& classInfo();
    static const char* getClassName() { return "cadPlacementStrategyC"; }
    static const mzIIDS& getClassId();

private:
    mzComStringC cadKey_;
    mzComStringC iconNameKey_;
    mzComStringC iconPreviewNameKey_;
    mzIDispatchC optionDictionary_;
    mzComVariantArrayC preselections_;
};

}  // namespace TeskCadXchg
