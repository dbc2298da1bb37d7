// The shared part of the stand-in's exchange components: the answer table
// and the engine's hooks.
#include <map>
#include <mutex>

#include "xchgComponents.h"

namespace teskcore {

namespace {

// Guards the answer table for both of its users, xchgAnswerFor and the test export
// tcTestXchgAnswer, so a test can change answers while a service is looking one up.
std::mutex answerLock;
// Entries are keyed "<object>.<method>" after folding through xchgLowered, both when stored and
// when looked up. That shared folding is what makes the lookup ignore letter case. Values are
// answer texts in the forms xchgStoreAnswer reads.
std::map<std::string, std::wstring> answers;  // key lower case

// Folds each character on its own with mzIIDS::foldCase, so "XCHG.NativeCheckin" and
// "xchg.nativecheckin" reach the same entry.
std::string xchgLowered(const std::string& text) {
    std::string s = text;
    for (char& c : s) c = mzIIDS::foldCase(c);
    return s;
}

// Answers every call with 1.
class answeringObjectC final : public serviceObjectC {
public:
    answeringObjectC() : serviceObjectC(L"answering object", false) {}

protected:
    unsigned call(const std::wstring&, unsigned, const callArgumentsC&, mzVariantCellS* result, std::wstring&) override {
        return setResultInt(result, 1);
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Answers.

bool xchgAnswerFor(const char* object, const std::wstring& method, std::wstring& out) {
    std::lock_guard<std::mutex> hold(answerLock);
    // The method is narrowed before it is joined to the object name; for example "xchg" and
    // L"NativeCheckin" give the key "xchg.NativeCheckin", which is folded before the search.
    auto found = answers.find(xchgLowered(std::string(object) + "." + narrowText(method)));
    if (found == answers.end()) return false;
    out = found->second;
    return true;
}

unsigned xchgStoreAnswer(mzVariantCellS* result, const std::wstring& answer) {
    // rfind(prefix, 0) matches only at the start of the text. "int:42" stores 42, and "int:x"
    // stores 0, because _wtoi gives 0 when there are no digits.
    if (answer.rfind(L"int:", 0) == 0) return setResultInt(result, _wtoi(answer.c_str() + 4));
    // Keeps everything after the five-character prefix; an empty rest gives an empty string.
    if (answer.rfind(L"text:", 0) == 0) return setResultString(result, answer.substr(5));
    if (answer.rfind(L"double:", 0) == 0) {
        if (!result) return 1;
        // _wtof also gives 0.0 for an unreadable number. An existing result variant is overwritten
        // in place; otherwise a new one is created into the cell.
        double value = _wtof(answer.c_str() + 7);
        return result->handle ? theVariantService()->setDouble(result->handle, value)
                              : theVariantService()->createDouble(&value, &result->handle);
    }
    if (answer == L"empty") {
        if (!result) return 1;
        return result->handle ? theVariantService()->clear(result->handle)
                              : theVariantService()->createEmpty(&result->handle);
    }
    // Unlike "empty", this leaves the result cell untouched and still reports success.
    if (answer == L"none") return 0;
    if (answer == L"object") {
        // The new object starts at count 0, so the extra reference keeps it held while
        // setResultObject runs. After the Release, only the reference the result took, if any,
        // remains.
        mzIUnknown* object = newAnsweringObject();
        object->AddRef();
        unsigned rc = setResultObject(result, object);
        object->Release();
        return rc;
    }
    // Any other form fails with 1, including a misspelt prefix and the empty text.
    return 1;
}

unsigned xchgAnswer(const char* object, const std::wstring& method, const std::wstring& defaultAnswer,
                    mzVariantCellS* result) {
    std::wstring answer;
    // A table entry replaces the default even when its form is invalid; in that case the store
    // returns 1 instead of falling back to the default.
    if (!xchgAnswerFor(object, method, answer)) answer = defaultAnswer;
    return xchgStoreAnswer(result, answer);
}

mzIUnknown* newAnsweringObject() { return new answeringObjectC(); }

unsigned setResultObjects(mzVariantCellS* result, const std::vector<mzIUnknown*>& objects) {
    mzIVariantArrayService* lists = theVariantArrayService();
    mzVariantArrayCellS list{nullptr};
    if (lists->createEmpty(&list.handle) != 0) return 1;
    unsigned rc = 0;
    for (mzIUnknown* object : objects) {
        mzVariantCellS element{nullptr};
        // A failed element marks the whole call as failed, but the loop goes on so that each
        // element's temporary variant is still released. The result is set only when every element
        // went in.
        if (setResultObject(&element, object) != 0 || lists->append(list.handle, &element) != 0) rc = 1;
        if (element.handle) theVariantService()->release(&element.handle);
    }
    if (rc == 0) {
        if (!result)
            rc = 1;
        else
            rc = result->handle ? theVariantService()->setList(result->handle, &list)
                                : theVariantService()->createList(&list, &result->handle);
    }
    // The local list handle is released on every path, after the result was set from it.
    lists->release(&list.handle);
    return rc;
}

// ---------------------------------------------------------------------------
// The engine's hooks.

mzIUnknown* newXchgNamedService(const char* name) {
    if (!name) return nullptr;
    // Names compare without letter case (_stricmp). The third name hands out the single
    // process-wide instance, while the first two create a new service on each call.
    if (_stricmp(name, "iface.xchgservice") == 0) return newXchgService();
    if (_stricmp(name, "iface.metaoptionservice") == 0) return newMetaOptionService();
    if (_stricmp(name, "Nerrowdesk.application") == 0) return theNerrowdesk();
    return nullptr;
}

mzIUnknown* newXchgClassObject(const mzIIDS& classId) {
    // The application class maps to the same shared instance as the named service of that name;
    // every other listed class gets a new object.
    if (classId.equalsName("tvntools.metaobjectfactory")) return newMetaObjectFactory();
    if (classId.equalsName("scripting.dictionary")) return newDictionary();
    if (classId.equalsName("progress.factory")) return newProgressFactory();
    if (classId.equalsName("Nerrowdesk.application")) return theNerrowdesk();
    if (classId.equalsName("dllhost64.application")) return newSurrogateHost();
    if (classId.equalsName("tvntools.remotecadconn")) return newRemoteCadConnection();
    return nullptr;
}

}  // namespace teskcore

extern "C" {

__declspec(dllexport) void tcTestXchgAnswer(const char* key, const char* value) {
    std::lock_guard<std::mutex> hold(teskcore::answerLock);
    // A null key empties the whole table, and a null value removes one entry. Otherwise the value
    // is widened and replaces any earlier answer under the folded key.
    if (!key) {
        teskcore::answers.clear();
        return;
    }
    std::string k = teskcore::xchgLowered(key);
    if (!value)
        teskcore::answers.erase(k);
    else
        teskcore::answers[k] = teskcore::wideText(value);
}

}  // extern "C"
