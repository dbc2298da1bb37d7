/*
 * Draws 2D meta figures into the sheet of the active Solid Edge draft through automation calls.
 * The reader override pings the catalog before it dispatches each node. The drawing handler shifts
 * every figure's items by the drawing box's size and then hands each figure back to the reader.
 * The figure handler converts a figure's items to basic shapes, places them on the sheet and adds
 * each one as a sheet or group element with a line style. Line styles come from the figure's
 * creation options and can be localized by the installation's language id, which the figure
 * handler's constructor reads once.
 */
#include "gen2dHandlers.h"

#include <cmath>

#include "mDocumentCreationOptions.h"
#include "seErrors.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"
#include "solidedge/seInterfaces.h"

namespace did = solidedge::dispid;

namespace {

constexpr double kPi = 3.141592653589793;
// Lines and arcs no longer than this are not drawn.
constexpr double kShortest = 1e-6;

// A handler receives its node's first child, so the node being handled is that child's parent.
metaTreePtrT parentOf(metaTreePtrT firstChild) { return metaObjectC(firstChild, 0).getParent(); }

// The collections of the sheet or of a group, by kind.
struct collectionIdsS {
    DISPID lines, circles, arcs, ellipses, ellipticArcs;
};
constexpr collectionIdsS sheetIds{did::sheet::Lines2d, did::sheet::Circles2d, did::sheet::Arcs2d, did::sheet::Ellipses2d,
                                  did::sheet::EllipticArcs2d};
constexpr collectionIdsS groupIds{did::draftGroup::Lines2d, did::draftGroup::Circles2d, did::draftGroup::Arcs2d, did::draftGroup::Ellipses2d,
                                  did::draftGroup::EllipticArcs2d};

// Adds an element to the holder's collection and gives it the style.
void addElement(IDispatch* holder, DISPID collection, const seCom::argsT& args, const mzComStringC& style) {
    // Each object is checked with needObject before it is used, and the style's linear name is set
    // only after the element has been added.
    seCom::dispatchPtrT list = seCom::getObject(holder, collection);
    seCom::needObject(list.GetInterfacePtr());
    seCom::dispatchPtrT element = seCom::callObject(list, did::elements2d::Add, args);
    seCom::needObject(element.GetInterfacePtr());
    seCom::dispatchPtrT styleObject = seCom::getObject(element, did::draftElement::Style);
    seCom::needObject(styleObject.GetInterfacePtr());
    seCom::put(styleObject, did::geometryStyle::LinearName, seCom::bstr(style.toBstr()));
}

// Wraps each value as an 8-byte real argument, keeping the order. For example, {x1, y1, x2, y2}
// gives the four arguments of a line's start and end.
seCom::argsT doubles(std::initializer_list<double> values) {
    seCom::argsT args;
    for (double v : values) args.push_back(seCom::r8(v));
    return args;
}

// The centre, the major-axis vector and the ratio of an ellipse or an
// elliptical arc; false for one without a major radius, whose ratio has no
// value (nothing is drawn for it).
template <class Ellipse>
bool ellipseFrame(Ellipse& e, point2dS& centre, point2dS& axis, double& ratio) {
    double r1 = e.getRad1(), r2 = e.getRad2();
    if (r1 == 0.0 || !std::isfinite(r1) || !std::isfinite(r2)) return false;
    // The stored angle is in degrees. For example, rad1 2, rad2 1 and angle 90 give an axis of
    // about (0, 2) and a ratio of 0.5.
    double a = e.getAngle() * kPi / 180.0;
    centre = e.getCenter();
    axis = point2dS{r1 * std::cos(a), r1 * std::sin(a)};
    ratio = r2 / r1;
    return true;
}

}  // namespace

void myMetaReader2dC::exeNode(metaTreePtrT node, void* data, int forceClass) {
    // The ping's result is ignored, and a reader without a creation context dispatches without
    // pinging.
    if (creation) pingCatalogCallback(*creation);
    metaReaderC::exeNode(node, data, forceClass);
}

void m2dDrawingHandlerC::execute(metaReaderC& reader, metaTreePtrT firstChild, void* data) {
    m2dDrawingC drawing(parentOf(firstChild), 0);
    double min[2], max[2];
    drawing.getBoundingBox(min, max);
    // Only the box's size enters the shift, not its position. For example, a box from (10, 0) to
    // (210, 100) gives a shift of (-100, -50).
    point2dS shift{(max[0] - min[0]) * -0.5, (max[1] - min[1]) * -0.5};
    m2dDrawingItemsC items = drawing.getDrawingItems();
    for (int i = 0; i < items.getCount(); ++i) {
        m2dFigureC figure = items.getAt(i);
        // The figure's items are changed in the tree before the reader runs the figure, so the
        // figure handler reads the shifted items.
        figure.getFigurItems().transform(matrix3x3S::translation(shift.x, shift.y));
        reader.exeNode(figure.getTreePtr(), data, 0);
    }
}

m2dFigureHandlerC::m2dFigureHandlerC() : m2dHandlerC(m2dFigureC::typeKey()) {
    CLSID cls;
    IUnknown* object = nullptr;
    // The InstallData object is created by its ProgID and run only to read the language id. Each
    // interface reference is released before the constructor returns or throws.
    if (FAILED(CLSIDFromProgID(solidedge::progIdInstallData, &cls)) ||
        FAILED(CoCreateInstance(cls, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object))) || !object)
        throw errorC(mzComStringC("Initialization of InstallData failed"), 0);
    SolidEdgeFramework::ISEInstallData* installData = nullptr;
    if (FAILED(OleRun(object)) ||
        FAILED(object->QueryInterface(SolidEdgeFramework::IID_InstallData, reinterpret_cast<void**>(&installData))) ||
        !installData) {
        object->Release();
        throw errorC(mzComStringC("Initialization of InstallData failed"), 0);
    }
    object->Release();
    HRESULT hr = installData->GetLanguageID(&languageId_);
    installData->Release();
    seCom::check(hr);
}

mzComStringC m2dFigureHandlerC::lineStyleName(const char* name, mDocumentCreationOptionSettingsC& settings) {
    // For example, with language id 7, "solidLineName" first looks up "solidLineName_7". An empty
    // value falls back to the plain option.
    mzComStringC plain(name, -1);
    mzComStringC localized = settings.getSetting(plain + "_" + mzComStringC::number(unsigned(languageId_), 10), 0).getValue();
    if (!localized.isEmpty()) return localized;
    return settings.getSetting(plain, 0).getValue();
}

void m2dFigureHandlerC::execute(metaReaderC& reader, metaTreePtrT firstChild, void* data) {
    // Without the 2D reader or its creation context, the application stays empty and needObject
    // stops the figure.
    auto* reader2d = dynamic_cast<myMetaReader2dC*>(&reader);
    m2dFigureC figure(parentOf(firstChild), 0);
    mDocumentCreationOptionSettingsC settings = figure.getCreationOptions().getSettings();

    m2dInsertPointC insert = figure.getInsertPoint();
    point2dS insertPoint = insert.getPoint();
    double rotation = insert.getRotation();

    // Converted shapes go into a separate item list, so the figure's stored items stay as they
    // are. Items whose keys are not listed are approximated by the listed shapes.
    metaObjectC workingOwner(m2dFigurItemsC::typeKey(), 1);
    m2dFigurItemsC working(workingOwner.getTreePtr(), 0);
    metaKeyListT keys;
    for (const char* key : {"SHAPEATTR", "LINE", "ARC", "CIRCLE", "ELLIPSE", "ELLIPSEARC"}) keys.pushBack(mzComStringC(key, -1));
    figure.getFigurItems().convertShapes(mBaseShapes2dC::kApproximateUnlisted, keys, 0.01, 0.00001, working);
    // The items are turned first, then moved to the insert point, then moved by half the sheet's
    // width and height. For example, a 0.297 by 0.21 sheet adds (0.1485, 0.105).
    working.rotate(rotation);
    working.translate(insertPoint);

    seCom::dispatchPtrT application = reader2d && reader2d->creation ? reader2d->creation->application : seCom::dispatchPtrT();
    seCom::needObject(application.GetInterfacePtr());
    seCom::dispatchPtrT active = seCom::getObject(application, did::application::ActiveDocument);
    // The active document must offer the draft interface. Otherwise the query gives an empty
    // pointer and needObject stops the figure.
    seCom::dispatchPtrT draft = seCom::queryDispatch(active, SolidEdgeDraft::IID_DraftDocument);
    seCom::needObject(draft.GetInterfacePtr());
    seCom::dispatchPtrT sheet = seCom::getObject(draft, did::draftDocument::ActiveSheet);
    seCom::needObject(sheet.GetInterfacePtr());
    seCom::dispatchPtrT setup = seCom::getObject(sheet, did::sheet::SheetSetup);
    double width = seCom::toDouble(seCom::get(setup, did::sheetSetup::SheetWidth));
    double height = seCom::toDouble(seCom::get(setup, did::sheetSetup::SheetHeight));
    working.translate(point2dS{width * 0.5, height * 0.5});

    seCom::dispatchPtrT holder = sheet;
    const collectionIdsS* ids = &sheetIds;
    // A group is used only when the figure is one and "forceNoGroup" reads 0. Without a Groups
    // collection the holder is left empty while the group collection ids are still chosen.
    if (figure.isGroup() && settings.getSetting(mzComStringC("forceNoGroup"), 0).getValue().toInt() == 0) {
        seCom::dispatchPtrT groups = seCom::queryDispatch(seCom::getObject(sheet, did::sheet::Groups), SolidEdgeDraft::IID_Groups);
        holder = groups ? seCom::callObject(groups, did::groups::Add, {seCom::bstr(figure.getName().toBstr())})
                        : seCom::dispatchPtrT();
        ids = &groupIds;
    }

    // The style starts as the solid line and changes only at each SHAPEATTR item. It then applies
    // to every item that follows in the list's order.
    mzComStringC style = lineStyleName("solidLineName", settings);
    for (metaTreePtrT item = working.getTreePtr().getFirstChild(); item; item = item.getNext()) {
        reader.checkLocation(item);
        mzComStringC key = item.hasKey() ? item.getKey() : mzComStringC("");
        if (key == m2dShapeAttrC::typeKey()) {
            m2dShapeAttrC attribute(item, 0);
            int type = attribute.getShapeType();
            attribute.getShapeWidth();
            // Type 1 maps to the hidden line, 2 to the centre line, 4 to the cosmetic line, and
            // any other value to the solid line.
            style = lineStyleName(type == 1   ? "hiddenLineName"
                                  : type == 2 ? "centerLineName"
                                  : type == 4 ? "cosmeticLineName"
                                              : "solidLineName",
                                  settings);
        } else if (key == m2dArcC::typeKey()) {
            m2dArcC arc(item, 0);
            // Arcs as short as kShortest or shorter are skipped. The rest are passed by their
            // start, middle and end points.
            if (arc.length() <= kShortest) continue;
            point2dS s = arc.getStartPoint(), m = arc.getMidPoint(), e = arc.getEndPoint();
            addElement(holder, ids->arcs, doubles({s.x, s.y, m.x, m.y, e.x, e.y}), style);
        } else if (key == m2dLineC::typeKey()) {
            m2dLineC line(item, 0);
            if (line.length() <= kShortest) continue;
            point2dS s = line.getStartPoint(), e = line.getEndPoint();
            addElement(holder, ids->lines, doubles({s.x, s.y, e.x, e.y}), style);
        } else if (key == m2dCircleC::typeKey()) {
            m2dCircleC circle(item, 0);
            point2dS c = circle.getCenter();
            // Circles are not filtered by kShortest, so even a zero radius is passed on.
            addElement(holder, ids->circles, doubles({c.x, c.y, circle.getRadius()}), style);
        } else if (key == m2dEllipseArcC::typeKey()) {
            m2dEllipseArcC arc(item, 0);
            point2dS c, axis;
            double ratio = 0;
            if (!ellipseFrame(arc, c, axis, ratio)) continue;
            seCom::argsT args = doubles({c.x, c.y, axis.x, axis.y, ratio});
            // The integer 1 goes after the frame, followed by the two arc angles converted from
            // degrees to radians.
            args.push_back(seCom::i4(1));
            args.push_back(seCom::r8(arc.getAngle1() * kPi / 180.0));
            args.push_back(seCom::r8(arc.getAngle2() * kPi / 180.0));
            addElement(holder, ids->ellipticArcs, args, style);
        } else if (key == m2dEllipseC::typeKey()) {
            m2dEllipseC ellipse(item, 0);
            point2dS c, axis;
            double ratio = 0;
            if (!ellipseFrame(ellipse, c, axis, ratio)) continue;
            // An ellipse whose ratio is exactly 1 is drawn as a circle of radius rad2, which then
            // equals rad1.
            if (ratio == 1.0) {
                addElement(holder, ids->circles, doubles({c.x, c.y, ellipse.getRad2()}), style);
            } else {
                seCom::argsT args = doubles({c.x, c.y, axis.x, axis.y, ratio});
                args.push_back(seCom::i4(1));
                addElement(holder, ids->ellipses, args, style);
            }
        }
    }

    // Hatch lines are drawn from their stored points, on the same holder and in the hatch line
    // style. They skip the shape conversion, the rotation, both moves and the length filter.
    if (!figure.hasHatches()) return;
    m2dHatchesC hatches = figure.getHatches();
    for (int h = 0; h < hatches.getCount(); ++h) {
        m2dHatchC hatch = hatches.getAt(h);
        if (!hatch.hasHatchLines()) continue;
        m2dHatchLinesC lines = hatch.getHatchLines();
        for (int l = 0; l < lines.getCount(); ++l) {
            m2dLineC line = lines.getAt(l);
            point2dS s = line.getStartPoint(), e = line.getEndPoint();
            addElement(holder, ids->lines, doubles({s.x, s.y, e.x, e.y}), lineStyleName("hatchLineName", settings));
        }
    }
}
