// The load-time wiring of velarix.dll.
//
// Static libraries give the linker only the objects that something refers
// to, and most registration objects are referred to by nothing: they only
// link themselves into the module's lists when they are built. The table of
// unit anchors below refers to one function of every source unit that holds
// registration objects, so that those units, and with them their objects,
// are part of the library on every toolchain.
//
// The events' start-up order is set by their priorities alone. What the
// construction order decides is where the singletons' unload runner sits
// among the exit-time destructors: objects whose destructors are registered
// after it are destroyed before the singletons, the others after them. This
// unit makes that explicit: its first step allocates the slot of the
// per-thread COM initialisation flag, which makes the slot manager singleton
// and so registers the runner (unless an earlier singleton did); every
// object of this unit is therefore destroyed before the singletons go,
// whatever order the toolchain gives the other units. The unit builds its
// objects as the members of one object, in a fixed order: that slot, the
// registrations of the static CAD library's bundle and domain, the add-in
// shell's texts and values (the first of which loads the core library when
// nothing has yet), and then the add-in module's own bundle and domain.
#include "moduleStartup.h"

#include "TeskCadComm.h"
#include "TeskCadCommMenu.h"
#include "TeskCadXchgMeasure.h"
#include "TeskCadXchgPlacementManager2.h"
#include "cadApplicationProxy.h"
#include "cadProxyClasses.h"
#include "mBaseShape2d.h"
#include "mExtAttr.h"
#include "mGeomRepresentation.h"
#include "metaViewClasses.h"
#include "mzComAutoResource.h"
#include "myAppProxy.h"
#include "mySelectionProxy.h"
#include "metaObjectRef.h"
#include "proxyScriptModule.h"
#include "remoteCadConnection.h"
#include "startupError.h"
#include "startupRegistrations.h"

const proxyClassInfoS& solidEdgeScriptingClassesAnchor();

struct moduleUnitAnchorsS {
    bool (*connectionLayer)();                          // user application holder, clean-up listener
    const proxyClassInfoS& (*cadApplicationProxy)();    // its registration event
    TeskCadComm::cadIfaceUIC (*menuService)();          // the opened menu's dispatch holder
    const metaRegisteredViewS* (*viewClasses)(std::size_t*);  // the registered view table
    mBaseShape2dC* (*shapeViews)(metaTreePtrT);         // 2D shape registrations
    mExtAttrLanguageIdentC (*extAttrViews)(int);        // extended attribute registrations
    int (mGeomRepresentationC::*geomRepViews)(double);  // geometry representation registrations
    const proxyClassInfoS& (*cppScriptModule)();        // both script module registrations
    unsigned (*metaReferences)();                       // the reference passes' thread slot
    const proxyClassInfoS& (*ownerTarget)();            // exchange layer registrations
    const proxyClassInfoS& (*measureProxy)();
    const proxyClassInfoS& (*placementStrategy)();     // the placement model's registrations
    const proxyClassInfoS& (*placementManager)();
    const TeskCadProxies::cadProxyClassInfoF* (*proxyClasses)(std::size_t*);  // the scripting classes' registrations
    const proxyClassInfoS& (*applicationObject)();      // the add-in's application object
    const proxyClassInfoS& (*solidEdgeScripting)();     // root, managers, native commands and events
    const proxyClassInfoS& (*selectionObject)();        // the selection scripting object
};

// External linkage keeps the table, and so the references, in every build.
extern const moduleUnitAnchorsS moduleUnitAnchors;
const moduleUnitAnchorsS moduleUnitAnchors = {
    &TeskCadComm::isApplicationInitialised,
    &TeskCadComm::cadApplicationProxyC::classInfo,
    &TeskCadComm::getCadIfaceUI,
    &metaRegisteredViews,
    &mBaseShape2dC::findShapePrototype,
    &mExtAttrLanguageIdentC::create,
    &mGeomRepresentationC::scale,
    &cppProxyModuleC::classInfo,
    &metaReferencePassSlot,
    &TeskCadXchg::ownerTargetC::classInfo,
    &TeskCadXchg::cadMeasureProxyC::classInfo,
    &TeskCadXchg::cadPlacementStrategyC::classInfo,
    &TeskCadXchg::cadPlacementManager2C::classInfo,
    &TeskCadProxies::cadProxyClassInfoGetters,
    &myAppProxy::classInfo,
    &solidEdgeScriptingClassesAnchor,
    &mySelectionProxyC::classInfo,
};

namespace {

BSTR comText(const wchar_t* text) {
    BSTR copy = SysAllocString(text);
    // Without memory for three short texts the library cannot work; the
    // text stays null and the failure is told like any other fatal one.
    if (!copy) showFatalStartupError("Out of memory while the library is loaded");
    return copy;
}

// The members are built in declaration order, which is the order of the
// load-time objects of this unit.
class moduleStartupC {
public:
    moduleStartupC() { endModuleAttach(); }  // the entry point returns next
    ~moduleStartupC() {
        for (BSTR text : dimensionTexts) SysFreeString(text);
    }

    // First: the slot (and with it the unload runner), then the static CAD
    // library's bundle and domain.
    unsigned comInitSlot = comInitFlagSlot();
    mzComAutoResource* cadLibraryResource = mzComAutoResource::instance();
    mzComAutoTranslator* cadLibraryTranslator = mzComAutoTranslator::instance();

    // The add-in shell's values. The first string is the first value built
    // through a core-library service: it loads the core library.
    BSTR dimensionTexts[3] = {comText(L"HORIZONTAL"), comText(L"PARALLEL"), comText(L"VERTICAL")};
    addinShellValuesS values;

    // The add-in module's own bundle and domain, last.
    mzComAutoResource* addinResource = addinModuleResource();
    mzComAutoTranslator* addinTranslator = addinModuleTranslator();
};

moduleStartupC moduleStartup;

}  // namespace

addinShellValuesS& addinShellValues() { return moduleStartup.values; }

BSTR addinDimensionText(int which) {
    return which >= 0 && which < 3 ? moduleStartup.dimensionTexts[which] : nullptr;
}

void moduleEntryPointCalled() noexcept {
    // The entry point answers whatever showing the message does.
    try {
        showDeferredStartupError();
    } catch (...) {
    }
}
