/*
 * Builds and classifies the CAD system's documents through seCom calls: a new document is added to
 * a Documents collection by name, the system gets idle time around the add, and the length unit is
 * written only when no template was used. Other helpers save a copy in an exchange format, compose
 * draft and sheet names, add a coordinate system at a point, and run an update or recompute picked
 * by the document's type number. Dispatch-id calls raise _com_error on failure, while by-name
 * calls report through their result, which is turned into errorC or false where it matters.
 */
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
#include "seFileNames.h"
#include "seLog.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

using seCom::dispatchPtrT;
namespace did = solidedge::dispid;

namespace {

const char* kAddFailed = "Could not create document from solidge default template";

// Item 1 of the document's "UnitsOfMeasure" (E_POINTER when it cannot be read).
dispatchPtrT lengthUnit(IDispatch* document) {
    dispatchPtrT units = seCom::byName::getObject(document, L"UnitsOfMeasure");
    return seCom::itemAt(units, did::unitsOfMeasure::Item, {seCom::i4(1)});
}

}  // namespace

// Add gets the program id and, only when the template file exists, the template path as a second
// argument. out is set before the second DoIdle and the unit write, so the caller keeps the new
// document even when either of those raises.
void createNewDocFromTemplate(const mzComStringC& progId, const mzComStringC& templateFile, double designUnitBase,
                              IDispatch* documents, dispatchPtrT& out) {
    bool useTemplate = templateFile.length() > 0 && TeskCadSystem::fileExists(templateFile);
    SE_LOG(5000, mzComStringC(useTemplate ? "Template found: " : "Template not found: ") + templateFile);
    dispatchPtrT application = seCom::getObject(documents, did::documents::Application);
    seCom::call(application, did::application::DoIdle);
    seCom::argsT args = {seCom::bstr(progId.toBstr())};
    if (useTemplate) args.push_back(seCom::bstr(templateFile.toBstr()));
    dispatchPtrT created = seCom::byName::callObject(documents, L"Add", args);
    if (!created) throw errorC(mzComStringC(kAddFailed));
    out = created;
    seCom::call(application, did::application::DoIdle);
    if (!useTemplate) applyDesignUnitBase(out, designUnitBase);
}

void createDocFromTemplate(const IID& documentInterface, const mzComStringC& progId,
                           const mzComStringC& templateName, double designUnitBase, IDispatch* documents,
                           dispatchPtrT& out) {
    // out is cleared first, so it stays empty when creation raises or the document lacks
    // documentInterface (queryDispatch gives null for E_NOINTERFACE).
    out = nullptr;
    dispatchPtrT created;
    createNewDocFromTemplate(progId, templateName, designUnitBase, documents, created);
    if (created) out = seCom::queryDispatch(created, documentInterface);
}

void applyDesignUnitBase(IDispatch* document, double designUnitBase) {
    dispatchPtrT unit = lengthUnit(document);
    long value = seCom::toLong(seCom::get(unit, did::unitOfMeasure::Value));
    // Exact comparison: 25.4 gives 0, while 25.39 or 1.0 both give 17. Reading first avoids a
    // write when the unit already matches.
    long wanted = designUnitBase == 25.4 ? 0 : 17;
    if (value != wanted) seCom::put(unit, did::unitOfMeasure::Value, seCom::i4(wanted));
}

bool isDocumentInInch(IDispatch* document) {
    return logTracedFrameT(__FILE__, __func__, __LINE__, "isDocumentInInch(doc)", 5000, [&]() -> bool {
        _variant_t units;
        // A failed by-name read answers false; any later failure (no UnitsOfMeasure interface, no
        // item 1, a value that does not convert) raises from the dispatch-id calls instead.
        if (!seCom::byName::get(document, L"UnitsOfMeasure", units)) return false;
        dispatchPtrT typed = seCom::queryDispatch(seCom::objectOf(units), SolidEdgeFramework::IID_UnitsOfMeasure);
        dispatchPtrT unit = seCom::itemAt(typed, did::unitsOfMeasure::Item, {seCom::i4(1)});
        return seCom::toLong(seCom::get(unit, did::unitOfMeasure::Value)) == 0;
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
                               // The first format name that compares equal with outName picks the
                               // extension; no match gives false before any file is touched.
                               for (const auto& f : formats)
                                   if (outName.compare(mzComStringC(f.name), 0) == 0) {
                                       extension = f.extension;
                                       break;
                                   }
                               if (!extension) return false;
                               // The copy takes fileFQ's base name with the new extension and
                               // lands in fileFQ's directory; a device name is refused before the
                               // delete, so nothing is removed.
                               mzComStringC name = fileFQ.baseName() + extension;
                               if (fileNameNamesDevice(name.toStdWString())) {
                                   SE_LOG(5000, mzComStringC("file name names a device: ") + name);
                                   return false;
                               }
                               mzComPathC target = fileFQ.directory() + name;
                               mzComStringC targetText = target.toString();
                               // The old target is deleted before SaveCopyAs; the result is true
                               // only when SaveCopyAs answers S_OK.
                               TeskCadSystem::deleteFile(targetText);
                               return seCom::byName::call(activeDoc, L"SaveCopyAs",
                                                          {seCom::bstr(targetText.toBstr())});
                           });
}

mzComStringC getDraftFileName(m2dDocumentC& drawing) {
    mzComStringC name = drawing.getCreationOptions().getSetting(mzComStringC("FileName"), 1).getValue();
    // E.g. FileName "Shaft" and view number 2 give "Shaft 2.dft"; the number is written in base
    // 10.
    return name + " " + mzComStringC::number(drawing.getViewNumber(), 10) + ".dft";
}

mzComStringC paperFormatName(bool ansi, int index) {
    static const char* ansiNames[] = {"Format A", "Format B", "Format C", "Format D", "Format E"};
    static const char* isoNames[] = {"A0", "A1", "A2", "A3", "DIN A4"};
    // Index 0 to 4 picks from the ANSI or ISO list (ansi with 1 gives the translated "Format B");
    // any other index gives the translated fallback text.
    if (index < 0 || index > 4) return translateAddinString("Unbekannt");
    return translateAddinString(ansi ? ansiNames[index] : isoNames[index]);
}

dispatchPtrT addCoordinateSystemAtPoint(IDispatch* part, const vectorC3d<double>& point) {
    dispatchPtrT systems = seCom::getObject(part, did::partDocument::CoordinateSystems);
    // base is null when no system's name contains "base"; it is then passed as a null dispatch,
    // like the second argument.
    dispatchPtrT base = findBaseCoordinateSystem(systems);
    return seCom::callObject(systems, did::coordinateSystems::Add,
                             {seCom::disp(base), seCom::disp(nullptr), seCom::i4(16384), seCom::r8(point.x),
                              seCom::r8(point.y), seCom::r8(point.z), seCom::i4(0), seCom::i4(0), seCom::i4(0)});
}

namespace {
// The method by name without arguments; a failure is ignored.
void callIgnoringFailure(IDispatch* document, const wchar_t* method) { seCom::byName::call(document, method); }
}  // namespace

void updateAllIfAssembly(IDispatch* document) {
    // Only the document types 3 and 10 get UpdateAll, and 1 and 8 get Recompute below; a failing
    // call is dropped without report.
    if (isAssemblyType(int(TeskCadWin::getDispatchType(document)))) callIgnoringFailure(document, L"UpdateAll");
}

void recomputeIfPart(IDispatch* document) {
    if (isPartType(int(TeskCadWin::getDispatchType(document)))) callIgnoringFailure(document, L"Recompute");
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
    // Midpoint of the feature diameter's two ends: (0,0,0) and (10,0,4) give (5,0,2).
    return {(a[0] + b[0]) * 0.5, (a[1] + b[1]) * 0.5, (a[2] + b[2]) * 0.5};
}

void getPlaneRootPoint(IDispatch* plane, vectorC3d<double>& out) {
    seCom::doubleArrayC array;
    seCom::call(plane, did::geometry::PlaneRootPoint, {seCom::arrayRef(array.ref())});
    // The member fills the array through its by-reference argument; no array raises E_FAIL, fewer
    // than three elements raise E_INVALIDARG from at, and out is assigned only after all three
    // reads succeed.
    if (!array.get()) throw _com_error(E_FAIL);
    out = {array.at(0), array.at(1), array.at(2)};
}

mzComStringC getTextProperty25(IDispatch* object) {
    // toText raises _com_error when the value does not convert to text.
    return mzComStringC::fromBstr(seCom::toText(seCom::get(object, did::holeData::SizeText)));
}

bool documentFileExists(const mzComStringC& path) { return TeskCadSystem::fileExists(path); }
