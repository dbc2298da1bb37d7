// The catalog identifier and the typed attributes of the creation options
// in a document's property sets.
#include <gtest/gtest.h>

#include "mDocumentCreationOptions.h"
#include "metaTestHelpers.h"
#include "seErrors.h"
#include "seProperties.h"
#include "seToolsFixture.h"

using namespace setoolstest;
using seCom::dispatchPtrT;

namespace {

class Properties : public toolsFixtureC {
protected:
    // The base fixture is set up first, then a new part document is made and its PropertySets
    // object is fetched through COM, so every test starts from a fresh document with an empty
    // journal history of its own calls.
    void SetUp() override {
        toolsFixtureC::SetUp();
        doc = newPart();
        props = seCom::getObject(doc, did::document::PropertySets);
    }
    void TearDown() override {
        // The dispatch pointers are released before the base teardown runs, in the reverse of the
        // order SetUp acquired them.
        props = nullptr;
        doc = nullptr;
        toolsFixtureC::TearDown();
    }
    // The value of a property, empty when the set or property is missing.
    _variant_t value(const wchar_t* set, const wchar_t* name) {
        // Reads document 0's state directly rather than through COM, so checking a value adds no
        // journal entry; the first set and the first property with matching names win.
        for (auto& s : app->documents()->at(0)->state().propertySets)
            if (s.name == set)
                for (auto& p : s.properties)
                    if (p.name == name) return _variant_t(p.value.ref());
        return _variant_t();
    }
    void addCustom(const wchar_t* name, const _variant_t& v) {
        // Goes through COM Item("Custom") and Add, so each call is journaled; tests call
        // clearJournal afterwards so these adds are not counted by writes().
        dispatchPtrT set = seCom::callObject(props, did::propertySets::Item, {seCom::bstr(L"Custom")});
        seCom::call(set, did::propertySet::Add, {seCom::bstr(name), v});
    }
    size_t writes() {
        size_t n = 0;
        // Each journal entry adds 1 when it is a put on a Property object or any Add call, and 0
        // otherwise.
        for (const auto& e : seJournalC::instance().entries())
            n += (e.objectClass == L"Property" && e.kind == sestandin::seCallKindE::put) || e.member == L"Add";
        return n;
    }
    // A map of pairs (key, attributes as meta text).
    metaObjectC attributeMap(const std::string& pairs) { return metatest::parsed(("CREAOPTATTRMAP { " + pairs + " }").c_str()); }
    static std::string pair(const char* key, const std::string& attributes) {
        // For example, pair("A", "") yields PAIR { CREAOPTATTRMAPKEY { "A" } EXTATTRLIST {  } }.
        return std::string("PAIR { CREAOPTATTRMAPKEY { \"") + key + "\" } EXTATTRLIST { " + attributes + " } } ";
    }
    static std::string attr(const char* name, const char* value, const char* custom) {
        std::string a = std::string("EXTATTRSTR { NAME { \"") + name + "\" } VALUE { \"" + value + "\" }";
        // A null custom leaves out the CUSTOM block, while "" writes CUSTOM { "" }; the tests use
        // both.
        if (custom) a += std::string(" CUSTOM { \"") + custom + "\" }";
        return a + " } ";
    }
    bool write(const std::string& pairs) {
        metaObjectC map = attributeMap(pairs);
        // The parsed map stays a local for the whole call. The tests expect false when something
        // was written and true when every value already matched.
        return setDocumentAttributes(mDocumentCreationOptionAttrMapC(map.getTreePtr(), 0), props);
    }

    dispatchPtrT doc, props;
};

}  // namespace

TEST_F(Properties, TheIdentifierIsAddedKeptOrOverwritten) {
    // The first call adds TARVENNIDSTR and returns false; the same value then returns true with no
    // write, and a different value overwrites in place, leaving one property in the set.
    EXPECT_FALSE(SetMident(props, mzComStringC("Custom"), mzComStringC("ID-7"), 1));
    EXPECT_EQ(std::wstring(_bstr_t(value(L"Custom", L"TARVENNIDSTR"))), L"ID-7");
    clearJournal();
    EXPECT_TRUE(SetMident(props, mzComStringC("Custom"), mzComStringC("ID-7"), 1));
    EXPECT_EQ(writes(), 0u);
    EXPECT_FALSE(SetMident(props, mzComStringC("Custom"), mzComStringC("ID-8"), 1));
    EXPECT_EQ(std::wstring(_bstr_t(value(L"Custom", L"TARVENNIDSTR"))), L"ID-8");
    EXPECT_EQ(app->documents()->at(0)->state().findSet(L"Custom")->properties.size(), 1u);
    // The set's name is matched exactly; a missing set writes nothing.
    clearJournal();
    EXPECT_TRUE(SetMident(props, mzComStringC("custom"), mzComStringC("ID-9"), 1));
    EXPECT_TRUE(SetMident(props, mzComStringC("NoSuchSet"), mzComStringC("ID-9"), 1));
    EXPECT_EQ(writes(), 0u);
}

TEST_F(Properties, NewAttributesAreTypedByTheirCustomText) {
    // The CUSTOM text picks the type regardless of case ("Integer", "DOUBLE", "boolean"), and an
    // empty CUSTOM keeps a string. The attribute with an empty NAME is skipped, so four properties
    // result.
    EXPECT_FALSE(write(pair("Custom", attr("Count", "42", "Integer") + attr("Ratio", "0.75", "DOUBLE") +
                                          attr("Plain", "0.75", "") + attr("Flag", "1", "boolean") +
                                          attr("", "skipped", "Integer"))));
    _variant_t count = value(L"Custom", L"Count"), ratio = value(L"Custom", L"Ratio"), plain = value(L"Custom", L"Plain"),
               flag = value(L"Custom", L"Flag");
    EXPECT_EQ(V_VT(&count), VT_I4);
    EXPECT_EQ(V_I4(&count), 42);
    EXPECT_EQ(V_VT(&ratio), VT_R8);
    EXPECT_DOUBLE_EQ(V_R8(&ratio), 0.75);
    EXPECT_EQ(V_VT(&plain), VT_BSTR);
    EXPECT_EQ(V_VT(&flag), VT_BOOL);
    EXPECT_NE(V_BOOL(&flag), VARIANT_FALSE);
    EXPECT_EQ(app->documents()->at(0)->state().findSet(L"Custom")->properties.size(), 4u);  // the empty NAME skipped
}

TEST_F(Properties, ExistingPropertiesKeepTheirType) {
    // These properties are added through COM before the journal is cleared, so they are not
    // counted.
    addCustom(L"Done", seCom::vbool(false));
    addCustom(L"Count", seCom::i4(5));
    addCustom(L"Ratio", seCom::r8(1.5));
    clearJournal();
    // "0" equals the Boolean false: nothing is written; an integer and a
    // double take the new value in their own type.
    EXPECT_FALSE(write(pair("Custom", attr("Done", "0", "boolean") + attr("Count", "6", nullptr) +
                                          attr("Ratio", "2.25", nullptr))));
    _variant_t done = value(L"Custom", L"Done"), count = value(L"Custom", L"Count"), ratio = value(L"Custom", L"Ratio");
    EXPECT_EQ(V_VT(&done), VT_BOOL);
    EXPECT_EQ(V_BOOL(&done), VARIANT_FALSE);
    EXPECT_EQ(V_VT(&count), VT_I4);
    EXPECT_EQ(V_I4(&count), 6);
    EXPECT_EQ(V_VT(&ratio), VT_R8);
    EXPECT_DOUBLE_EQ(V_R8(&ratio), 2.25);
    // Count and Ratio are written; Done already held false.
    EXPECT_EQ(writes(), 2u);
    // Written again: every value is equal now.
    EXPECT_TRUE(write(pair("Custom", attr("Done", "0", nullptr) + attr("Count", "6", nullptr))));
}

TEST_F(Properties, PairsWriteInOrderAndTheLaterValueWins) {
    // Two pairs with the same key are applied in order, so M8 replaces M6.
    EXPECT_FALSE(write(pair("Custom", attr("Size", "M6", nullptr)) + pair("Custom", attr("Size", "M8", nullptr))));
    EXPECT_EQ(std::wstring(_bstr_t(value(L"Custom", L"Size"))), L"M8");
}

TEST_F(Properties, FailuresOfTheAddStepAreTheBuildersErrors) {
    struct caseS {
        std::string pairs;
        std::string message;
    };
    // The first case has a combined custom type on a new property; the second adds to
    // SummaryInformation, where Add fails and the builder's message is raised.
    const caseS cases[] = {
        {pair("Custom", attr("Both", "1", "integer,double")),
         "Combined Attributes are not Applicable in SolidEdge: integer,double"},
        {pair("SummaryInformation", attr("Weight", "3", nullptr)),
         "Could not add attribute :Weight.\nThis is usually due to a faulty SE installation (c.f. language settings in "
         "velarix.cfg)."},
    };
    for (const auto& c : cases) {
        try {
            write(c.pairs);
            // Reached only when write returned instead of throwing.
            ADD_FAILURE() << c.message;
        } catch (const errorC& e) {
            EXPECT_EQ(e.text.toStdString(), c.message);
        }
    }
    // Neither failing case leaves a property behind in Custom.
    EXPECT_EQ(app->documents()->at(0)->state().findSet(L"Custom")->properties.size(), 0u);
    // An existing property is overwritten without the combined-type test.
    addCustom(L"Both", seCom::bstr(L"0"));
    // Because Both already exists, the combined custom text is not checked and the value is
    // written, so the call returns false.
    EXPECT_FALSE(write(pair("Custom", attr("Both", "1", "integer,double"))));
}

TEST_F(Properties, APropertyIsReadAsText) {
    addCustom(L"Count", seCom::i4(5));
    mzComStringC out;
    // Returns 1 and the text "5" for the integer 5, and 0 for a property that is absent.
    EXPECT_EQ(getPropertyText(props, mzComStringC("Custom"), mzComStringC("Count"), out), 1);
    EXPECT_EQ(out.toStdString(), "5");
    EXPECT_EQ(getPropertyText(props, mzComStringC("Custom"), mzComStringC("Other"), out), 0);
    metaObjectC map = attributeMap(pair("A", "") + pair("B", ""));
    // Two PAIR entries are counted even though both attribute lists are empty.
    EXPECT_EQ(countAttributePairs(mDocumentCreationOptionAttrMapC(map.getTreePtr(), 0)), 2);
}
