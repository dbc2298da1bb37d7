// Reference counts through the query functions of the add-ins' COM objects,
// under the class library's rule: an object's _InternalQueryInterface hands
// out the interface with a reference taken for the caller and nulls the out
// pointer when it refuses; QueryInterface of the counted object does
// nothing more.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace querytest {

// The object's count at this moment.
template <class Counted>
ULONG referencesOf(Counted* object) {
    object->AddRef();
    return object->Release();
}

// One interface an object answers, named for the failure messages.
struct answeredS {
    const char* name;
    IID iid;
};

// Checks both query functions of the counted object (one reference held by
// the caller): every answered interface comes with exactly one reference,
// each refusal leaves the count and nulls the out pointer.
template <class Counted>
void checkQueries(Counted* object, const std::vector<answeredS>& answered, const IID& refused, const char* what) {
    const ULONG before = referencesOf(object);
    for (const auto& a : answered) {
        void* out = nullptr;
        ASSERT_EQ(object->_InternalQueryInterface(a.iid, &out), S_OK) << what << " " << a.name;
        ASSERT_NE(out, nullptr) << what << " " << a.name;
        EXPECT_EQ(referencesOf(object), before + 1)
            << what << " " << a.name << ": _InternalQueryInterface takes the caller's reference";
        static_cast<IUnknown*>(out)->Release();

        out = nullptr;
        ASSERT_EQ(object->QueryInterface(a.iid, &out), S_OK) << what << " " << a.name;
        EXPECT_EQ(referencesOf(object), before + 1)
            << what << " " << a.name << ": QueryInterface adds no second reference";
        static_cast<IUnknown*>(out)->Release();
        EXPECT_EQ(referencesOf(object), before) << what << " " << a.name;
    }
    int marker = 0;
    void* out = &marker;
    EXPECT_EQ(object->_InternalQueryInterface(refused, &out), E_NOINTERFACE) << what;
    EXPECT_EQ(out, nullptr) << what << ": a refusal nulls the out pointer";
    out = &marker;
    EXPECT_EQ(object->QueryInterface(refused, &out), E_NOINTERFACE) << what;
    EXPECT_EQ(out, nullptr) << what;
    EXPECT_EQ(object->_InternalQueryInterface(answered.front().iid, nullptr), E_POINTER) << what;
    EXPECT_EQ(referencesOf(object), before) << what;
}

}  // namespace querytest
