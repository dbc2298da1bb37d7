// The handles on the catalog's placements, parameters and placement
// collections: what each sends, and what it makes of the answers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadXchgPlacementCollection.h"
#include "answeringObjects.h"
#include "xchgTestHelpers.h"

using namespace xchgtest;
using proxiestest::answeringObjectC;
using TeskCadXchg::cadPlacementC;
using TeskCadXchg::cadPlacementCollectionC;
using TeskCadXchg::cadPlacementParameterC;

namespace {

// Uses the shared fixture unchanged. The log and the last-exception slot are what the tests read
// afterwards.
class PlacementHandles : public xchgFixtureC {};

// The level and text of the records whose text starts with the prefix.
linesT recordsStartingWith(const std::string& prefix) {
    linesT out;
    for (const auto& r : enginetest::logRecords())
        if (r.text.rfind(prefix, 0) == 0) out.push_back(std::to_string(r.level) + " " + r.text);
    return out;
}

// Returns an empty string when no exception is pending.
std::string lastExceptionText() {
    mzComPtrT<mzIException> exception = mzComGetLastException();
    mzComStringC text;
    if (exception) exception->getDescription(text);
    return text.toStdString();
}

}  // namespace

TEST_F(PlacementHandles, QueriesSendTheirMethodNamesAndKeepTheCatalogsText) {
    answeringObjectC* script = nullptr;
    mzComPtrT<mzIDispatch> object = answeringObjectC::make(&script);
    script->answer("GetType", mzComVariantC("TVN_CP_Place_Pa"));
    script->answer("GetCountParameters", mzComVariantC(7));
    script->answer("GetComponentPathEntry", mzComVariantC("x"));
    // The empty answer stands for a parameter that the catalog does not have.
    script->answer("GetParameterByName", mzComVariantC());
    cadPlacementC placement(object);

    mzComStringC type;
    EXPECT_EQ(placement.GetType(type), 0u);
    EXPECT_EQ(type.toStdString(), "TVN_CP_Place_Pa");
    int count = 0;
    EXPECT_EQ(placement.GetCountParameters(count), 0u);
    EXPECT_EQ(count, 7);
    // -5 cannot be a real entry here. The answer "x" is not a number, so the value is left as it
    // was.
    int entry = -5;
    EXPECT_EQ(placement.GetComponentPathEntry(3, entry), 0u);
    EXPECT_EQ(entry, -5) << "an answer that is no number leaves the out value";

    // A parameter the catalog does not have: a handle on a null object,
    // whose value reads empty.
    cadPlacementParameterC parameter(object);
    EXPECT_EQ(placement.GetParameter(mzComStringC("UnitBase"), parameter), 0u);
    EXPECT_FALSE(parameter.dispatch());
    mzComVariantC value(5);
    // Reading through a null object returns 0, empties the value, and sets the last exception.
    EXPECT_EQ(parameter.GetValue(value), 0u);
    EXPECT_TRUE(value.isEmpty());
    EXPECT_EQ(lastExceptionText(), "Call on NULL object");

    // Each query sends its catalog method name once. GetParameter by name goes out as
    // GetParameterByName.
    EXPECT_EQ(script->callLines(), (linesT{"GetType/1()", "GetCountParameters/1()", "GetComponentPathEntry/1(int:3)",
                                           "GetParameterByName/1(string:UnitBase)"}));
    // Every query is traced with its call text.
    EXPECT_TRUE(hasRecord("Enter Call GetComponentPathEntry(index, pOutResult)"));
    EXPECT_TRUE(hasRecord("Leave Call GetParameter(name, pOutResult)"));
}

TEST_F(PlacementHandles, ObjectAnswersBecomeHandlesOnTheSameObject) {
    answeringObjectC* script = nullptr;
    mzComPtrT<mzIDispatch> object = answeringObjectC::make(&script);
    answeringObjectC* parameterScript = nullptr;
    mzComPtrT<mzIDispatch> parameterObject = answeringObjectC::make(&parameterScript);
    parameterScript->answer("GetValue", mzComVariantC(2.5));
    parameterScript->answer("GetName", mzComVariantC("UnitBase"));
    // GetParameter answers with the parameter's own script object, which the handle below must
    // wrap.
    script->answer("GetParameter", mzComVariantC(parameterObject));
    cadPlacementC placement(object);

    cadPlacementParameterC parameter;
    // An index selects GetParameter. A name selects GetParameterByName.
    EXPECT_EQ(placement.GetParameter(2, parameter), 0u);
    EXPECT_EQ(parameter.dispatch().get(), parameterObject.get());
    mzComVariantC value;
    parameter.GetValue(value);
    double number = 0;
    EXPECT_EQ(value.getDouble(&number), 0u);
    EXPECT_EQ(number, 2.5);
    mzComStringC name;
    parameter.GetName(name);
    EXPECT_EQ(name.toStdString(), "UnitBase");
    // The value is written under the name the catalog's object answers to
    // its reading.
    parameter.SetValue(mzComVariantC(4));
    // After the two reads, the write goes to the parameter's object as GetValue with one argument.
    EXPECT_EQ(parameterScript->callLines(), (linesT{"GetValue/1()", "GetName/1()", "GetValue/1(int:4)"}));
    EXPECT_EQ(script->callLines(), (linesT{"GetParameter/1(int:2)"}));

    // Adding sends the parameter's object, or an object value without one.
    placement.AddParameter(parameter);
    cadPlacementParameterC none;
    placement.AddParameter(none);
    placement.AddComponentPathEntry(9);
    const auto calls = script->calls();
    // The four calls are GetParameter, two AddParameter calls and AddComponentPathEntry.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1].arguments, (linesT{"object"}));
    // The same object is sent, not a copy of its value.
    EXPECT_EQ(proxiestest::identityOf(calls[1].values[0]), proxiestest::identityOf(parameterObject.get()));
    EXPECT_EQ(calls[2].name, "AddParameter");
    EXPECT_EQ(calls[2].arguments, (linesT{"object:null"}));
    EXPECT_EQ(calls[3].name + " " + calls[3].arguments.at(0), "AddComponentPathEntry int:9");
}

TEST_F(PlacementHandles, CollectionsCountFindAndAddPlacements) {
    answeringObjectC* script = nullptr;
    mzComPtrT<mzIDispatch> object = answeringObjectC::make(&script);
    answeringObjectC* placementScript = nullptr;
    mzComPtrT<mzIDispatch> placementObject = answeringObjectC::make(&placementScript);
    script->answer("GetCountPlacements", mzComVariantC(4));
    // The by-name lookup is sent as GetPlacementbyName, with a lowercase b.
    script->answer("GetPlacementbyName", mzComVariantC(placementObject));
    cadPlacementCollectionC collection(object);

    int count = 0;
    EXPECT_EQ(collection.GetCountPlacements(count), 0u);
    EXPECT_EQ(count, 4);
    cadPlacementC found;
    EXPECT_EQ(collection.GetPlacement(mzComStringC("Manual"), found), 0u);
    EXPECT_EQ(found.dispatch().get(), placementObject.get());
    // This handle starts on a real object. GetPlacement has no answer set, so the handle is
    // replaced.
    cadPlacementC byNumber(placementObject);
    collection.GetPlacement(1, byNumber);
    EXPECT_FALSE(byNumber.dispatch()) << "an empty answer replaces the handle by one on a null object";
    cadPlacementC empty;
    // An empty handle is sent as a null object value and still returns 0.
    EXPECT_EQ(collection.AddPlacement(empty), 0u);
    collection.ClearPlacements();
    EXPECT_EQ(script->callLines(), (linesT{"GetCountPlacements/1()", "GetPlacementbyName/1(string:Manual)",
                                           "GetPlacement/1(int:1)", "AddPlacement/1(object:null)",
                                           "ClearPlacements/1()"}));
}

// Handles built without an object return 0, leave the out values as they were, and record "Call on
// NULL object".
TEST_F(PlacementHandles, HandlesOnANullObjectAnswerZeroAndChangeNothing) {
    cadPlacementC placement;
    mzComStringC type("kept");
    EXPECT_EQ(placement.GetType(type), 0u);
    EXPECT_EQ(type.toStdString(), "kept");
    EXPECT_EQ(lastExceptionText(), "Call on NULL object");
    int entries = 3;
    EXPECT_EQ(placement.GetCountComponentPathEntries(entries), 0u);
    EXPECT_EQ(entries, 3);
    cadPlacementCollectionC collection;
    int count = 6;
    EXPECT_EQ(collection.GetCountPlacements(count), 0u);
    EXPECT_EQ(count, 6);
}

TEST_F(PlacementHandles, ParametersAndCollectionsTraceTheirLifeAndCopiesShareTheObject) {
    mzComPtrT<mzIDispatch> object = answeringObjectC::make();
    {
        cadPlacementCollectionC first(object);
        // Copy construction, default construction and assignment each trace once. The three copies
        // are all destroyed at the closing brace.
        cadPlacementCollectionC second(first);
        cadPlacementCollectionC third;
        third = second;
        EXPECT_EQ(third.dispatch().get(), object.get());
        cadPlacementParameterC parameter(object);
        cadPlacementParameterC copy(parameter);
        // A copied parameter wraps the same object as the original.
        EXPECT_EQ(copy.dispatch().get(), parameter.dispatch().get());
    }
    EXPECT_EQ(recordsStartingWith("cadPlacementCollectionC::"),
              (linesT{"5000 cadPlacementCollectionC::ctor", "5000 cadPlacementCollectionC::ctor",
                      "5000 cadPlacementCollectionC::ctor", "5000 cadPlacementCollectionC::operator=",
                      "5000 cadPlacementCollectionC::dtor", "5000 cadPlacementCollectionC::dtor",
                      "5000 cadPlacementCollectionC::dtor"}));
    EXPECT_EQ(recordsStartingWith("cadPlacementParameterC::"),
              (linesT{"5000 cadPlacementParameterC::ctor", "5000 cadPlacementParameterC::ctor",
                      "5000 cadPlacementParameterC::dtor", "5000 cadPlacementParameterC::dtor"}));
    // The placement writes none.
    enginetest::clearLog();
    { cadPlacementC placement(object), copy(placement); }
    // Neither constructing nor copying a placement writes a record.
    EXPECT_TRUE(recordsStartingWith("cadPlacement").empty());
}
