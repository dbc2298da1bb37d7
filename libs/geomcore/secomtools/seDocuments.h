// Creating and classifying documents: a new part, assembly or draft from a
// template, the length unit, a copy in an exchange format, the file name of
// a generated drawing, sheet format names, a coordinate system at a point,
// and small tests over document type numbers and thread specifications.
//
// Type numbers: 1 and 8 parts, 3 and 10 assemblies. Length unit (item 1 of
// "UnitsOfMeasure", value 2): 0 inch; 17 is written for every design unit
// base other than 25.4.
#pragma once

#include "mzComPath.h"
#include "mzComString.h"
#include "seCall.h"
#include "seFaces.h"

class m2dDocumentC;
class m3dAnnotationThreadSpecificationC;

// A new document of the program id in documents, from the template when it
// names an existing file (the unit is then the template's), else from the
// default template with the unit from designUnitBase. errorC when "Add"
// fails.
void createNewDocFromTemplate(const mzComStringC& progId, const mzComStringC& templateFile, double designUnitBase,
                              IDispatch* documents, seCom::dispatchPtrT& out);
// The same document asked for the document interface (the part or the
// assembly document's); out stays empty when the template gave no document
// with that interface.
void createDocFromTemplate(const IID& documentInterface, const mzComStringC& progId,
                           const mzComStringC& templateName, double designUnitBase, IDispatch* documents,
                           seCom::dispatchPtrT& out);
// Unit 0 for exactly 25.4, else 17; nothing is written when it already is.
void applyDesignUnitBase(IDispatch* document, double designUnitBase);
bool isDocumentInInch(IDispatch* document);
// A copy in the exchange format ("Parasolid_ascii_" .x_t, "Parasolid_bin_"
// .x_b, "jt_" .jt, without regard to case) next to fileFQ; an existing file
// of that name is deleted first. An unknown format, or a name that names a
// device (fileNameNamesDevice), gives false and touches no file.
bool saveAsWantedFormat(const mzComStringC& outName, IDispatch* activeDoc, const mzComPathC& fileFQ);
// "FileName" option, a blank, the view number, ".dft".
mzComStringC getDraftFileName(m2dDocumentC& drawing);
mzComStringC paperFormatName(bool ansi, int index);
seCom::dispatchPtrT addCoordinateSystemAtPoint(IDispatch* part, const vectorC3d<double>& point);
void updateAllIfAssembly(IDispatch* document);
void recomputeIfPart(IDispatch* document);
bool isAssemblyType(int type);
bool isPartType(int type);
bool isPartDocument(IDispatch* document);
bool threadDiameterExceedsFeatureDiameter(const m3dAnnotationThreadSpecificationC& thread);
vectorC3d<double> threadFeatureMidpoint(const m3dAnnotationThreadSpecificationC& thread);
// The plane geometry's root point (197).
void getPlaneRootPoint(IDispatch* plane, vectorC3d<double>& out);
// The text property 25 of an object.
mzComStringC getTextProperty25(IDispatch* object);
bool documentFileExists(const mzComStringC& path);
