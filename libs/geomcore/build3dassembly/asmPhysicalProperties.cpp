// The physical properties of a built assembly, written through its
// physical-properties object with Solid Edge's own values completing the
// catalog's.
#include <cmath>

#include "TeskCadCommLog.h"
#include "assemblyHandler.h"
#include "gen3dContext.h"
#include "gen3dPhysicalValues.h"
#include "m3dAsm.h"
#include "seLog.h"
#include "solidedge/seDispIds.h"

namespace {

namespace did = solidedge::dispid;
namespace pp = solidedge::dispid::assemblyPhysicalProperties;

// Values whose magnitude is below this tolerance count as not given.
constexpr double kTolerance = 1e-6;

void checkpoint() { SE_LOG(5000, mzComStringC("Checkpoint")); }

}  // namespace

// Returns without touching the document when no physical values are found, or when mass, density
// and centre are all absent. Otherwise it reads Solid Edge's computed values and writes user
// values built from both sources.
void meta3dComAssC::setPhysicalProperties(mDocumentCreationOptionsC&, gen3dLocalDataC* ctrl, IDispatch* newAsmDocument,
                                          m3dAsmC& ass) {
    logTracedFrameT(__FILE__, __func__, __LINE__, "setPhysicalProperties(opts,ctrl,newAsmDocument,ass)", 5000, [&]() {
        m3dAsmAttrC attributes = ass.getAsmAttr();
        gen3dPhysicalValuesS values = readPhysicalValues(attributes, true);
        if (!values.found) return;
        double volume = values.volume, mass = values.mass, density = values.density;
        if (!(std::fabs(mass) > kTolerance || std::fabs(density) > kTolerance || values.centreGiven)) return;

        seCom::needObject(ctrl);
        seCom::needObject(ctrl->creation);
        IDispatch* application = ctrl->creation->application.GetInterfacePtr();
        seCom::needObject(application);
        seCom::needObject(newAsmDocument);
        auto idle = [&]() { seCom::call(application, did::application::DoIdle); };

        checkpoint();
        // The model and the document are updated, and the application is idled, before the
        // physical-properties object is read.
        seCom::call(newAsmDocument, did::document::UpdateModel);
        checkpoint();
        seCom::call(newAsmDocument, did::document::UpdateDocument);
        idle();
        checkpoint();
        seCom::dispatchPtrT properties = seCom::getObject(newAsmDocument, did::assemblyDocument::PhysicalProperties);
        seCom::needObject(properties.GetInterfacePtr());
        checkpoint();
        // User values are switched off before Update, so Get returns the values Solid Edge
        // computes.
        seCom::put(properties, pp::UserValues, seCom::vbool(false));
        idle();
        checkpoint();
        seCom::call(properties, pp::Update);
        checkpoint();

        // Output slots of Get, named by position. Of these, g1, g2 and g4 fill in missing values,
        // and the rest are handed back to SetUser.
        double g1 = 0, g2 = 0, g3 = 0;
        seCom::doubleArrayC g4, g5, g6, g7, g8, g9, g10, g11;
        VARIANT_BOOL g12 = VARIANT_FALSE, g13 = VARIANT_FALSE;
        seCom::call(properties, pp::Get,
                    {seCom::doubleRef(&g1), seCom::doubleRef(&g2), seCom::doubleRef(&g3), seCom::arrayRef(g4.ref()),
                     seCom::arrayRef(g5.ref()), seCom::arrayRef(g6.ref()), seCom::arrayRef(g7.ref()),
                     seCom::arrayRef(g8.ref()), seCom::arrayRef(g9.ref()), seCom::arrayRef(g10.ref()),
                     seCom::arrayRef(g11.ref()), seCom::boolRef(&g12), seCom::boolRef(&g13)});
        checkpoint();

        // The centre holds three values only when one was given. If its length is below tolerance,
        // Solid Edge's centre g4 replaces it.
        std::vector<double> centre(values.centre, values.centre + (values.centreGiven ? 3 : 0));
        if (values.centreLength() < kTolerance) centre = g4.values();
        if (std::fabs(volume) < kTolerance) volume = g2;
        // Mass is derived only when mass or density is given. With density 7.85, mass 0 and volume
        // 2, mass becomes 15.7. A given mass with no density stays as it is.
        if (std::fabs(mass) > kTolerance || std::fabs(density) > kTolerance) {
            if (std::fabs(mass) < kTolerance)
                mass = density * volume;
            else if (std::fabs(density) >= kTolerance)
                mass = g1;  // both given: Solid Edge's own mass
        }
        checkpoint();
        // User values are switched on before SetUser so the written values take effect.
        seCom::put(properties, pp::UserValues, seCom::vbool(true));
        checkpoint();
        seCom::doubleArrayC centreArray(centre.data(), unsigned(centre.size()));
        // Its own variable, because the argument is passed by reference.
        double lastMass = mass;
        seCom::call(properties, pp::SetUser,
                    {seCom::doubleRef(&volume), seCom::doubleRef(&g3), seCom::doubleRef(&mass),
                     seCom::arrayRef(centreArray.ref()), seCom::arrayRef(g5.ref()), seCom::arrayRef(g6.ref()),
                     seCom::arrayRef(g10.ref()), seCom::arrayRef(g7.ref()), seCom::arrayRef(g8.ref()),
                     seCom::arrayRef(g9.ref()), seCom::arrayRef(g11.ref()), seCom::doubleRef(&lastMass)});
        SE_LOG(5000, mzComStringC("phy props set"));
    });
}
