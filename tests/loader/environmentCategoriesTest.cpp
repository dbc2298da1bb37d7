// The environment categories both add-ins register for, in the order of the
// registration, each with the environment that the CAD stand-in runs on it.
#include <windows.h>
#include <objbase.h>

#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "seAddInRegistration.h"
#include "solidedge/seIds.h"
#include "testSupport.h"

namespace {

// Formats a GUID as braced registry text, e.g. {26618396-09D6-11D1-BA07-080036230602}, which is 38
// characters plus the terminator, so it fits in 40. The result of StringFromGUID2 is not checked.
// If it fails, the zeroed buffer gives an empty string, and the comparison fails.
std::wstring categoryText(REFGUID id) {
    wchar_t text[40] = {0};
    StringFromGUID2(id, text, 40);
    return text;
}

}  // namespace

TEST(EnvironmentCategories, EachCategoryHasItsPlaceInTheListAndItsOwnEnvironment) {
    const struct {
        const wchar_t* category;
        const wchar_t* environment;
    } table[] = {
        {L"{26618396-09D6-11D1-BA07-080036230602}", L"Part"},
        {L"{26618395-09D6-11D1-BA07-080036230602}", L"Assembly"},
        {L"{08244193-B78D-11D2-9216-00C04F79BE98}", L"Detail"},           // draft
        {L"{8DBC3B5F-02D6-4241-BE96-B12EAF83FAE6}", L"DrawingViewEdit"},  // drawing-view editing
        {L"{26618398-09D6-11D1-BA07-080036230602}", L"SheetMetal"},
        {L"{7313526A-276F-11D4-B64E-00C04F79B2BF}", L"Weldment"},
        {L"{26618394-09D6-11D1-BA07-080036230602}", L"Application"},
        {L"{D9B0BB85-3A6C-4086-A0BB-88A1AAD57A58}", L"DMPart"},           // synchronous part
        {L"{2C3C2A72-3A4A-471D-98B5-E3A8CFA4A2BF}", L"DMAssembly"},       // synchronous assembly
        {L"{9CBF2809-FF80-4DBC-98F2-B82DABF3530F}", L"DMSheetMetal"},     // synchronous sheet metal
    };
    // Length mismatches fail at compile time, so the index in the loop stays in range for all
    // three arrays.
    static_assert(std::size(table) == std::size(seEnvironmentCategories));
    static_assert(std::size(table) == std::size(solidedge::environments));
    for (size_t i = 0; i < std::size(table); ++i) {
        // Labels every failure in this pass with the category text, so the row that failed can be
        // seen.
        SCOPED_TRACE(testsupport::narrow(table[i].category));
        EXPECT_EQ(categoryText(seEnvironmentCategories[i]), table[i].category) << "the add-ins' list, place " << i;
        EXPECT_EQ(std::wstring(solidedge::environments[i].categoryId), table[i].category) << "the stand-in's table";
        EXPECT_EQ(std::wstring(solidedge::environments[i].name), table[i].environment);
        // Looks the category up by text, not by position. ASSERT_NE ends the test before the null
        // result is dereferenced.
        const solidedge::environmentS* found = solidedge::findEnvironment(table[i].category);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(std::wstring(found->name), table[i].environment);
    }
}
