// The document services' tests: a stand-in application in-process, the
// journal of the calls that reached it, and parts built through the
// stand-in's model members.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "engineTestHelpers.h"
#include "TeskCadWinCOM.h"
#include "TeskCadWinComUtils.h"
#include "seCall.h"
#include "serviceTestHelpers.h"
#include "solidedge/seDispIds.h"
#include "standInFixture.h"

namespace setoolstest {

namespace did = solidedge::dispid;
using sestandin::seJournalC;
using setest::seVariantC;

class toolsFixtureC : public setest::standInFixtureC {
protected:
    void SetUp() override {
        standInFixtureC::SetUp();
        servicetest::traceEverything();
        enginetest::clearLog();
    }
    void TearDown() override {
        seJournalC::instance().clearFailures();
        standInFixtureC::TearDown();
    }

    IDispatch* application() { return app->dispatch(); }

    // "<member> <kind>(<args>)" of every journal entry of the classes (all
    // classes when empty), in call order.
    std::vector<std::wstring> calls(const std::vector<std::wstring>& classes = {}) {
        std::vector<std::wstring> out;
        for (const auto& e : seJournalC::instance().entries()) {
            if (!classes.empty() && std::find(classes.begin(), classes.end(), e.objectClass) == classes.end()) continue;
            std::wstring line = e.member + L" " + sestandin::callKindName(e.kind) + L"(";
            for (size_t i = 0; i < e.args.size(); ++i) {
                if (i) line += L", ";
                line += e.args[i].missing ? L"missing" : e.args[i].value;
            }
            out.push_back(line + L")");
        }
        return out;
    }
    void clearJournal() { seJournalC::instance().clear(); }

    // An object of a kind the CAD system gives no interface id for (a
    // reference plane, a coordinate system): it answers its dispatch only,
    // and its type information names it.
    static void expectOnlyDispatchNamed(IDispatch* object, const wchar_t* typeName) {
        ASSERT_TRUE(object);
        EXPECT_EQ(TeskCadWin::getDispatchTypeName(object), typeName);
        EXPECT_TRUE(IsEqualGUID(setest::typeInfoGuid(object), GUID_NULL));
    }

    void fail(const wchar_t* cls, const wchar_t* member, HRESULT hr = E_FAIL, int times = -1,
              const std::wstring& description = {}) {
        sestandin::seFailureS f;
        f.objectClass = cls;
        f.member = member;
        f.hr = hr;
        f.remaining = times;
        f.description = description;
        seJournalC::instance().addFailure(f);
    }

    // The member fails after its first passing calls worked (for times
    // calls, -1 for all): a call reached only after earlier calls of the
    // same member succeeded.
    void failAfter(const wchar_t* cls, const wchar_t* member, int passing, int times = -1) {
        sestandin::seFailureS f;
        f.objectClass = cls;
        f.member = member;
        f.passing = passing;
        f.remaining = times;
        seJournalC::instance().addFailure(f);
    }

    seCom::dispatchPtrT newPart() {
        return seCom::dispatchPtrT(add(L"SolidEdge.PartDocument").get());
    }

    // A profile on a reference plane (1 XY, 2 YZ, 3 ZX) of the part.
    seCom::dispatchPtrT profileOn(IDispatch* part, long plane) {
        seCom::dispatchPtrT planes = seCom::getObject(part, did::partDocument::RefPlanes);
        seCom::dispatchPtrT refPlane = seCom::objectOf(seCom::invoke(planes, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seCom::i4(plane)}));
        seCom::dispatchPtrT sets = seCom::getObject(part, did::partDocument::ProfileSets);
        seCom::dispatchPtrT set = seCom::callObject(sets, did::profileSets::Add);
        seCom::dispatchPtrT profiles = seCom::getObject(set, did::profileSet::Profiles);
        return seCom::callObject(profiles, did::profiles::Add, {seCom::disp(refPlane)});
    }
    void line(IDispatch* profile, double x1, double y1, double x2, double y2) {
        seCom::dispatchPtrT lines = seCom::getObject(profile, did::profile::Lines2d);
        seCom::call(lines, did::elements2d::Add, {seCom::r8(x1), seCom::r8(y1), seCom::r8(x2), seCom::r8(y2)});
    }
    // A line of the profile made its axis of revolution; the axis object.
    seCom::dispatchPtrT axis(IDispatch* profile, double x1, double y1, double x2, double y2) {
        seCom::dispatchPtrT lines = seCom::getObject(profile, did::profile::Lines2d);
        seCom::dispatchPtrT l = seCom::callObject(lines, did::elements2d::Add, {seCom::r8(x1), seCom::r8(y1), seCom::r8(x2), seCom::r8(y2)});
        return seCom::callObject(profile, did::profile::SetAxisOfRevolution, {seCom::disp(l)});
    }
    // An arc from (x1, y1) through (xm, ym) to (x2, y2).
    void arc(IDispatch* profile, double x1, double y1, double xm, double ym, double x2, double y2) {
        seCom::dispatchPtrT arcs = seCom::getObject(profile, did::profile::Arcs2d);
        seCom::call(arcs, did::elements2d::Add, {seCom::r8(x1), seCom::r8(y1), seCom::r8(xm), seCom::r8(ym), seCom::r8(x2), seCom::r8(y2)});
    }
    void circle(IDispatch* profile, double x, double y, double r) {
        seCom::dispatchPtrT circles = seCom::getObject(profile, did::profile::Circles2d);
        seCom::call(circles, did::elements2d::Add, {seCom::r8(x), seCom::r8(y), seCom::r8(r)});
    }
    void rectangle(IDispatch* profile, double x0, double y0, double x1, double y1) {
        line(profile, x0, y0, x1, y0);
        line(profile, x1, y0, x1, y1);
        line(profile, x1, y1, x0, y1);
        line(profile, x0, y1, x0, y0);
    }

    // The body of the part's first model, and its "Faces" or "Edges" of a
    // query type.
    seCom::dispatchPtrT bodyOf(IDispatch* part) {
        seCom::dispatchPtrT models = seCom::getObject(part, did::partDocument::Models);
        seCom::dispatchPtrT model = seCom::objectOf(seCom::invoke(models, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seCom::i4(1)}));
        return seCom::getObject(model, did::model::Body);
    }
    seCom::dispatchPtrT bodyList(IDispatch* part, const char* which, long query) {
        TeskCadWin::invokeHelperC helper;
        IDispatch* list = nullptr;
        helper.getProperty(bodyOf(part), which, list, query);
        return seCom::dispatchPtrT(list, false);
    }
    seCom::dispatchPtrT bodyFaces(IDispatch* part, long query) { return bodyList(part, "Faces", query); }
    static long countOf(IDispatch* list) { return seCom::toLong(seCom::get(list, did::topologyCollection::Count)); }
    static seCom::dispatchPtrT itemOf(IDispatch* list, long i) { return seCom::callObject(list, 0, {seCom::i4(i)}); }

    // The 35 arguments of an extrusion of one profile: extent 13, the side
    // and the distance; the null objects and the Long by reference where
    // the member declares them.
    seCom::argsT extrusionArgs(IDispatch* profile, long side, double distance) {
        releaseProfiles();
        profileArray_ = SafeArrayCreateVector(VT_DISPATCH, 0, 1);
        long index = 0;
        SafeArrayPutElement(profileArray_, &index, profile);
        seCom::argsT a(35);
        for (auto& v : a) v = seCom::i4(0);
        a[0] = seCom::i4(1);
        a[1] = seCom::objectArrayRef(&profileArray_);
        for (size_t i : {6, 8, 22, 24}) a[i] = seCom::disp(nullptr);
        a[7] = a[23] = seCom::longRef(&featureFlag_);
        a[2] = seCom::i4(2);
        a[3] = seCom::i4(13);
        a[4] = seCom::i4(side);
        a[5] = seCom::r8(distance);
        a[13] = seCom::r8(0);
        a[19] = seCom::i4(44);
        a[20] = seCom::i4(1);
        a[21] = seCom::r8(0);
        return a;
    }

    // The 14 arguments of a revolution of one profile about its axis: extent
    // 13, the side and the angle, and the second extent, side and angle.
    seCom::argsT revolutionArgs(IDispatch* profile, IDispatch* axisObject, long side, double angle, long extent2 = 44,
                                long side2 = 44, double angle2 = 0) {
        releaseProfiles();
        profileArray_ = SafeArrayCreateVector(VT_DISPATCH, 0, 1);
        long index = 0;
        SafeArrayPutElement(profileArray_, &index, profile);
        return {seCom::i4(1), seCom::objectArrayRef(&profileArray_), seCom::disp(axisObject), seCom::i4(2), seCom::i4(13), seCom::i4(side), seCom::r8(angle),
                seCom::disp(nullptr), seCom::longRef(&featureFlag_), seCom::i4(extent2), seCom::i4(side2), seCom::r8(angle2),
                seCom::disp(nullptr), seCom::longRef(&featureFlag_)};
    }

    // A part turned about z on the reference plane ZX, whose 2D point (u, v)
    // stands at (u, 0, -v): the profile (r, z) (0, 0), (4, 0), (4, 6),
    // (2, 8), an arc centred on the axis at z = 8 to (0, 10), and back along
    // the axis; a full turn, or a turn by angle on the side (and by angle2 the
    // other way with extent2 13).
    seCom::dispatchPtrT turnedPart(double angle = 2 * 3.14159265358979323846, long side = 1, long extent2 = 44,
                                   double angle2 = 0) {
        seCom::dispatchPtrT part = newPart();
        seCom::dispatchPtrT profile = profileOn(part, 3);
        line(profile, 0, 0, 4, 0);
        line(profile, 4, 0, 4, -6);
        line(profile, 4, -6, 2, -8);
        arc(profile, 2, -8, std::sqrt(2.0), -8 - std::sqrt(2.0), 0, -10);
        seCom::dispatchPtrT a = axis(profile, 0, 0, 0, -10);
        seCom::dispatchPtrT models = seCom::getObject(part, did::partDocument::Models);
        seCom::callObject(models, did::models::AddFiniteRevolvedProtrusion, revolutionArgs(profile, a, side, angle, extent2, 1, angle2));
        releaseProfiles();
        return part;
    }

    // A cylinder of radius 4 from z = 0 to 6 turned about z (on ZX, whose
    // 2D point (u, v) stands at (u, 0, -v)), from +x towards +y by the angle.
    seCom::dispatchPtrT turnedCylinder(double angle = 2 * 3.14159265358979323846) {
        seCom::dispatchPtrT part = newPart();
        seCom::dispatchPtrT profile = profileOn(part, 3);
        line(profile, 0, 0, 4, 0);
        line(profile, 4, 0, 4, -6);
        line(profile, 4, -6, 0, -6);
        seCom::dispatchPtrT a = axis(profile, 0, 0, 0, -6);
        seCom::callObject(seCom::getObject(part, did::partDocument::Models), did::models::AddFiniteRevolvedProtrusion,
                          revolutionArgs(profile, a, 1, angle));
        releaseProfiles();
        return part;
    }

    // A cone turned about z: radius 2 at z = 0, widening by slope per unit of z up to z = 4.
    seCom::dispatchPtrT conePart(double slope) {
        seCom::dispatchPtrT part = newPart();
        seCom::dispatchPtrT profile = profileOn(part, 3);
        line(profile, 0, 0, 2, 0);
        line(profile, 2, 0, 2 + 4 * slope, -4);
        line(profile, 2 + 4 * slope, -4, 0, -4);
        seCom::dispatchPtrT a = axis(profile, 0, -4, 0, 0);
        seCom::dispatchPtrT models = seCom::getObject(part, did::partDocument::Models);
        seCom::callObject(models, did::models::AddFiniteRevolvedProtrusion, revolutionArgs(profile, a, 1, 2 * 3.14159265358979323846));
        releaseProfiles();
        return part;
    }

    void releaseProfiles() {
        if (profileArray_) SafeArrayDestroy(profileArray_);
        profileArray_ = nullptr;
    }

    // A plate 20 x 10 x 5 on XY (z from 0 to 5), optionally with a through
    // cut of a circle of radius 2 at (10, 5).
    seCom::dispatchPtrT plate(bool withHole) {
        seCom::dispatchPtrT part = newPart();
        seCom::dispatchPtrT base = profileOn(part, 1);
        rectangle(base, 0, 0, 20, 10);
        seCom::dispatchPtrT models = seCom::getObject(part, did::partDocument::Models);
        seCom::dispatchPtrT model = seCom::callObject(models, did::models::AddFiniteExtrudedProtrusion, extrusionArgs(base, 2, 5));
        if (withHole) {
            seCom::dispatchPtrT hole = profileOn(part, 1);
            circle(hole, 10, 5, 2);
            seCom::dispatchPtrT cutouts = seCom::getObject(model, did::model::ExtrudedCutouts);
            seCom::callObject(cutouts, did::features::AddExtruded, extrusionArgs(hole, 2, 5));
        }
        releaseProfiles();
        return part;
    }

    SAFEARRAY* profileArray_ = nullptr;
    long featureFlag_ = 1;
};

// The error the call raises as a _com_error; S_OK when it raises none. With
// description, also the error's description (empty without one).
template <class CallF>
HRESULT comErrorOf(CallF&& call, std::wstring* description = nullptr) {
    if (description) description->clear();
    try {
        call();
    } catch (const _com_error& e) {
        if (description && e.Description().length()) *description = static_cast<const wchar_t*>(e.Description());
        return e.Error();
    }
    return S_OK;
}

inline std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// A captured log record holds the text.
inline bool logHas(const std::string& text) {
    for (const auto& r : enginetest::logRecords())
        if (r.text.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace setoolstest
