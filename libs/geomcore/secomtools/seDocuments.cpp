#include "seDocuments.h"

#include <cmath>

#include "TeskCadCommLog.h"
#include "TeskCadSystem.h"
#include "TeskCadWinCOM.h"
#include "m2dDocument.h"
#include "m3dAnnotation.h"
#include "mDocumentCreationOptions.h"
#include "seApplicationUtils.h"
#include "seErrors.h"
#include "seLog.h"
#include "solidedge/seIds.h"

using seCom::dispatchPtrT;

namespace {

const char* kAddFailed = "Could not create document from solidge default template";

// Item 1 of the document's "UnitsOfMeasure" (E_POINTER when it cannot be read).
dispatchPtrT lengthUnit(IDispatch* document) {
    TeskCadWin::invokeHelperC helper;
    IDispatch* units = nullptr;
    if (helper.getProperty(document, "UnitsOfMeasure", units) != 0 || !units) throw _com_error(E_POINTER);
    dispatchPtrT held(units, false);
    return seCom::callObject(held, 7, {seCom::i4(1)});
}

}  // namespace

void createNewDocFromTemplate(const mzComStringC& progId, const mzComStringC& templateFile, double designUnitBase,
                              IDispatch* documents, dispatchPtrT& out) {
    bool useTemplate = templateFile.length() > 0 && TeskCadSystem::fileExists(templateFile);
    SE_LOG(5000, mzComStringC(useTemplate ? "Template found: " : "Template not found: ") + templateFile);
    dispatchPtrT application = seCom::getObject(documents, 1);
    seCom::call(application, 94);
    TeskCadWin::invokeHelperC helper;
    IDispatch* created = nullptr;
    long failed = 0;
    if (useTemplate) {
        _variant_t templateArg = seCom::bstr(templateFile.toBstr());
        failed = helper.callMethod(documents, "Add", created, progId.toBstr(), static_cast<const VARIANT&>(templateArg));
    } else {
        failed = helper.callMethod(documents, "Add", created, progId.toBstr());
    }
    if (failed != 0 || !created) {
        if (created) created->Release();
        throw errorC(mzComStringC(kAddFailed));
    }
    out = dispatchPtrT(created, false);
    seCom::call(application, 94);
    if (!useTemplate) applyDesignUnitBase(out, designUnitBase);
}

void createDocFromTemplate(const IID& documentInterface, const mzComStringC& progId,
                           const mzComStringC& templateName, double designUnitBase, IDispatch* documents,
                           dispatchPtrT& out) {
    out = nullptr;
    dispatchPtrT created;
    createNewDocFromTemplate(progId, templateName, designUnitBase, documents, created);
    if (created) out = seCom::queryDispatch(created, documentInterface);
}

void applyDesignUnitBase(IDispatch* document, double designUnitBase) {
    dispatchPtrT unit = lengthUnit(document);
    long value = seCom::toLong(seCom::get(unit, 2));
    long wanted = designUnitBase == 25.4 ? 0 : 17;
    if (value != wanted) seCom::put(unit, 2, seCom::i4(wanted));
}

bool isDocumentInInch(IDispatch* document) {
    return logTracedFrameT(__FILE__, __func__, __LINE__, "isDocumentInInch(doc)", 5000, [&]() -> bool {
        TeskCadWin::invokeHelperC helper;
        IDispatch* units = nullptr;
        if (helper.getProperty(document, "UnitsOfMeasure", units) != 0) return false;
        dispatchPtrT held(units, false);
        dispatchPtrT typed = seCom::queryDispatch(held, SolidEdgeFramework::IID_UnitsOfMeasure);
        seCom::needObject(typed.GetInterfacePtr());
        dispatchPtrT unit = seCom::callObject(typed, 7, {seCom::i4(1)});
        return seCom::toLong(seCom::get(unit, 2)) == 0;
    });
}

bool saveAsWantedFormat(const mzComStringC& outName, IDispatch* activeDoc, const mzComPathC& fileFQ) {
    return logTracedFrameT(__FILE__, __func__, __LINE__, "saveAsWantedFormat(outName, activeDoc, fileFQ)", 5000,
                           [&]() -> bool {
                               static const struct {
                                   const char* name;
                                   const char* extension;
                               } formats[] = {{"Parasolid_ascii_", ".x_t"}, {"Parasolid_bin_", ".x_b"}, {"jt_", ".jt"}};
                               const char* extension = nullptr;
                               for (const auto& f : formats)
                                   if (outName.compare(mzComStringC(f.name), 0) == 0) {
                                       extension = f.extension;
                                       break;
                                   }
                               if (!extension) return false;
                               mzComPathC target = fileFQ.directory() + (fileFQ.baseName() + extension);
                               mzComStringC targetText = target.toString();
                               TeskCadSystem::deleteFile(targetText);
                               TeskCadWin::invokeHelperC helper;
                               VARIANT ignored;
                               VariantInit(&ignored);
                               bool ok = helper.callMethod(activeDoc, "SaveCopyAs", ignored, targetText.toBstr()) == 0;
                               VariantClear(&ignored);
                               return ok;
                           });
}

mzComStringC getDraftFileName(m2dDocumentC& drawing) {
    mzComStringC name = drawing.getCreationOptions().getSetting(mzComStringC("FileName"), 1).getValue();
    return name + " " + mzComStringC::number(drawing.getViewNumber(), 10) + ".dft";
}

mzComStringC paperFormatName(bool ansi, int index) {
    static const char* ansiNames[] = {"Format A", "Format B", "Format C", "Format D", "Format E"};
    static const char* isoNames[] = {"A0", "A1", "A2", "A3", "DIN A4"};
    if (index < 0 || index > 4) return translateAddinString("Unbekannt");
    return translateAddinString(ansi ? ansiNames[index] : isoNames[index]);
}

dispatchPtrT addCoordinateSystemAtPoint(IDispatch* part, const vectorC3d<double>& point) {
    dispatchPtrT systems = seCom::getObject(part, 24688);
    dispatchPtrT base = findBaseCoordinateSystem(systems);
    return seCom::callObject(systems, 9,
                             {seCom::disp(base), seCom::disp(nullptr), seCom::i4(16384), seCom::r8(point.x),
                              seCom::r8(point.y), seCom::r8(point.z), seCom::i4(0), seCom::i4(0), seCom::i4(0)});
}

namespace {
// The method by name without arguments; a failure is ignored.
void callIgnoringFailure(IDispatch* document, const char* method) {
    TeskCadWin::invokeHelperC helper;
    VARIANT ignored;
    VariantInit(&ignored);
    helper.callMethod(document, method, ignored);
    VariantClear(&ignored);
}
}  // namespace

void updateAllIfAssembly(IDispatch* document) {
    if (isAssemblyType(int(TeskCadWin::getDispatchType(document)))) callIgnoringFailure(document, "UpdateAll");
}

void recomputeIfPart(IDispatch* document) {
    if (isPartType(int(TeskCadWin::getDispatchType(document)))) callIgnoringFailure(document, "Recompute");
}

bool isAssemblyType(int type) { return type == 3 || type == 10; }
bool isPartType(int type) { return type == 1 || type == 8; }
bool isPartDocument(IDispatch* document) { return isPartType(int(TeskCadWin::getDispatchType(document))); }

bool threadDiameterExceedsFeatureDiameter(const m3dAnnotationThreadSpecificationC& thread) {
    m3dAnnotationThreadSpecificationC s(thread.getTreePtr(), 0);
    return s.getDiameter() > s.getFeatureDiameter();
}

vectorC3d<double> threadFeatureMidpoint(const m3dAnnotationThreadSpecificationC& thread) {
    m3dAnnotationThreadSpecificationC s(thread.getTreePtr(), 0);
    double a[3], b[3];
    s.getFeatureDiameterStartPoint(a);
    s.getFeatureDiameterEndPoint(b);
    return {(a[0] + b[0]) * 0.5, (a[1] + b[1]) * 0.5, (a[2] + b[2]) * 0.5};
}

void getPlaneRootPoint(IDispatch* plane, vectorC3d<double>& out) {
    seCom::doubleArrayC array;
    seCom::call(plane, 197, {seCom::arrayRef(array.ref())});
    if (!array.get()) throw _com_error(E_FAIL);
    out = {array.at(0), array.at(1), array.at(2)};
}

mzComStringC getTextProperty25(IDispatch* object) {
    return mzComStringC::fromBstr(seCom::toText(seCom::get(object, 25)));
}

bool documentFileExists(const mzComStringC& path) { return TeskCadSystem::fileExists(path); }
