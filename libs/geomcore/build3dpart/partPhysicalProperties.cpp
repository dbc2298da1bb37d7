// The physical properties of a built part: the material of the creation
// options, the catalog's values written through the part document, and the
// model's recompute unless a material was applied or a centre was given
// (after catalog values, again whenever the centre is close to zero).
#include <cmath>

#include "TeskCadComm.h"
#include "TeskCadCommLog.h"
#include "TeskCadXchg.h"
#include "gen3dContext.h"
#include "gen3dDocumentSave.h"
#include "gen3dPhysicalValues.h"
#include "m3dPart.h"
#include "partHandler.h"
#include "seApplicationUtils.h"
#include "seLog.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace {

namespace did = solidedge::dispid;

// The first model of the part; null when the part has none.
seCom::dispatchPtrT firstModel(IDispatch* partDocument) {
    seCom::dispatchPtrT models = seCom::getObject(partDocument, did::partDocument::Models);
    seCom::needObject(models.GetInterfacePtr());
    // Only DISP_E_BADINDEX, meaning there is no item 1, maps to an empty pointer; any other COM
    // error is rethrown.
    try {
        return seCom::item(models, 1);
    } catch (const _com_error& error) {
        if (error.Error() == DISP_E_BADINDEX) return {};
        throw;
    }
}

}  // namespace

// recompute starts true; applying a named material clears it, a given centre clears it, and
// writing catalog values with a nonzero mass or density sets it again when the centre length is
// below 1e-6.
void meta3dComPartC::setPhysicalProperties(mDocumentCreationOptionsC& opts, gen3dLocalDataC* ctrl,
                                           IDispatch* newPartDocument, m3dPartC& part) {
    logTracedFrameT(__FILE__, __func__, __LINE__, "setPhysicalProperties(opts, ctrl, newPartDocument, part)", 5000, [&]() {
        seCom::needObject(ctrl);
        seCom::needObject(ctrl->creation);
        IDispatch* application = ctrl->creation->application.GetInterfacePtr();
        seCom::needObject(application);
        seCom::needObject(newPartDocument);

        bool recompute = true;
        mzComStringC material = creationOptionText(opts, "Material");
        // An empty "Material" applies nothing and leaves recompute unchanged.
        if (!material.isEmpty()) {
            seCom::dispatchPtrT table = seCom::getObject(application, did::application::MaterialTable);
            seCom::needObject(table.GetInterfacePtr());
            seCom::call(table, did::materialTable::Apply,
                        {seCom::disp(newPartDocument), seCom::bstr(material.toStdWString().c_str())});
            recompute = false;
        }
        seCom::dispatchPtrT model = firstModel(newPartDocument);

        m3dPartAttrC attributes = part.getPartAttr();
        gen3dPhysicalValuesS values = readPhysicalValues(attributes, false);
        if (values.centreGiven) recompute = false;
        double density = 0;
        seCom::doubleArrayC centre = values.centreGiven ? seCom::doubleArrayC(values.centre, 3) : seCom::doubleArrayC();
        // Without catalog values nothing is written; only the recompute decision remains.
        if (values.found) {
            // With both mass and density zero nothing is written; the warning appears only when
            // the centre length exceeds 1e-6.
            if (values.mass == 0.0 && values.density == 0.0) {
                if (values.centreLength() > 1e-6) {
                    mzComStringC message = translateAddinString(L"Physikalische Eigenschaften k\u00f6nnen nicht angewendet werden");
                    SE_LOG(5000, message);
                    TeskCadXchg::displayCreationWarningI(TeskCadXchg::warnLevelPartStep, mzComStringC("Create Document"),
                                                         message, TeskCadComm::getUserApplicationName(), __FILE__,
                                                         __func__, __LINE__);
                }
            } else {
                double volume = values.volume, mass = values.mass;
                density = values.density;
                // A missing volume is read from the body of the first model, so a part without a
                // model raises through needObject here.
                if (volume == 0.0) {
                    seCom::needObject(model.GetInterfacePtr());
                    seCom::dispatchPtrT body =
                        seCom::queryDispatch(seCom::getObject(model, did::model::Body), SolidEdgeGeometry::IID_Body);
                    seCom::needObject(body.GetInterfacePtr());
                    volume = seCom::toDouble(seCom::get(body, did::body::Volume));
                }
                // e.g. density 7850 and volume 0.001 with mass 0 give mass 7.85; mass 2 and volume
                // 0.004 with density 0 give density 500. A zero volume leaves density 0.
                if (mass == 0.0) mass = density * volume;
                if (density == 0.0 && volume != 0.0) density = mass / volume;
                SE_LOG(5000, mzComStringC("Checkpoint"));
                double area = 0.0;
                seCom::doubleArrayC a1, a2, a3, a4, a5;
                // Area is passed as 0, and the centre array is empty when no centre was given.
                seCom::call(newPartDocument, did::partDocument::SetPhysicalProperties,
                            {seCom::doubleRef(&volume), seCom::doubleRef(&area), seCom::doubleRef(&mass),
                             seCom::arrayRef(centre.ref()), seCom::arrayRef(a1.ref()), seCom::arrayRef(a2.ref()),
                             seCom::arrayRef(a3.ref()), seCom::arrayRef(a4.ref()), seCom::arrayRef(a5.ref())});
                SE_LOG(5000, mzComStringC("phy prop set"));
                if (values.centreLength() < 1e-6) recompute = true;
            }
        }
        if (model && recompute) {
            double mass = 0, volume = 0, third = 0, accuracy = 0.0, last = 0.0;
            long status = 0;
            seCom::doubleArrayC a1, a2, a3, a4, a5;
            SE_LOG(5000, mzComStringC("recompute"));
            // The density variant is chosen only when a positive density came from the catalog
            // values; accuracy is passed as 0.
            seCom::call(model,
                        density > 0 ? did::model::ComputePhysicalPropertiesWithDensity
                                    : did::model::ComputePhysicalProperties,
                        {seCom::r8(density), seCom::r8(accuracy), seCom::doubleRef(&mass), seCom::doubleRef(&volume),
                         seCom::doubleRef(&third), seCom::arrayRef(centre.ref()), seCom::arrayRef(a1.ref()),
                         seCom::arrayRef(a2.ref()), seCom::arrayRef(a3.ref()), seCom::arrayRef(a4.ref()),
                         seCom::arrayRef(a5.ref()), seCom::doubleRef(&last), seCom::longRef(&status)});
        }
    });
}
