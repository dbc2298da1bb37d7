// The add-in's list of objects the user picked in the Solid Edge window,
// each with the point at which it was picked, shown as the only highlight
// of the active document. The locate command fills a selector through
// AddSelection; the placement manager, the selection and the measure
// scripting objects each contain one.
//
// Identity is COM identity: two interface pointers of one Solid Edge object
// are the same pick. A COM error of the Solid Edge calls is raised as
// _com_error; displaying with an active document that is neither a part nor
// an assembly raises E_POINTER after the lists changed.
#pragma once

#include <windows.h>

#include <vector>

#include "blockArray.h"
#include "mzComNativeType.h"
#include "seCall.h"

class mySelectorC {
public:
    typedef std::vector<seCom::dispatchPtrT> objectListT;
    typedef pageMemC<vectorC3d<double>> pointListT;

    mySelectorC() = default;
    explicit mySelectorC(seCom::dispatchPtrT application) : m_application(std::move(application)) {}
    mySelectorC(const mySelectorC&) = delete;
    mySelectorC& operator=(const mySelectorC&) = delete;

    // A pick: button 2 empties the list; any other button adds the object
    // with its point, or takes it out when it is already picked, and shows
    // the list. This base implementation then tells the placement manager's
    // dialog that a placement step finished. The window is not used. 0.
    virtual long AddSelection(IDispatch* object, int button, double x, double y, double z, IDispatch* window);
    // Frees the points, releases every object and then the Application.
    virtual ~mySelectorC();

    // Index of the object (COM identity), -1 when absent.
    int FindInSelection(IDispatch* object);
    // Removes the object and its point at the index.
    void DelInSelection(int index);
    // Empties the lists and shows the empty list; an empty list is left
    // alone and Solid Edge is not called.
    void ClearSelection();
    // Discards every highlight set of the active document and adds one that
    // holds the picks in order (red), drawn; none when there are no picks.
    void DisplaySelection();
    // For destructors: ClearSelection with its failure logged at 40000 and
    // the lists emptied anyway.
    void clearSelectionQuietly(const char* where) noexcept;

    seCom::dispatchPtrT& selectorApplication() { return m_application; }
    void setSelectorApplication(seCom::dispatchPtrT application) { m_application = std::move(application); }
    objectListT& selectedObjects() { return m_objects; }
    pointListT& selectedPoints() { return m_points; }
    const vectorC3d<double>& lastPoint() const { return m_lastPoint; }

protected:
    // Steps 1 to 5 of a pick (all but the notification).
    void addOrToggle(IDispatch* object, int button, double x, double y, double z);
    seCom::dispatchPtrT m_application;
    objectListT m_objects;
    pointListT m_points;
    vectorC3d<double> m_lastPoint;
};
