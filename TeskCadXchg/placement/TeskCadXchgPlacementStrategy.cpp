// The placement strategy scripting object: option store, preselections,
// icon lookups and the call stubs of its script methods.
#include "TeskCadXchgPlacementStrategy.h"

#include "TeskCadCommContext.h"
#include "TeskCadXchgPlacementTrace.h"
#include "mzComEngine.h"
#include "proxyAutoTypeCast.h"
#include "proxyFactory.h"

namespace TeskCadXchg {

namespace {

// Source name for the trace records of the operations wrapped in placementTrace below.
const char* const kStrategySource = "TeskCadXchg\\TeskCadXchgPlacementStrategy";
// The icon returned when no icon key is set, and the fallback value of the option lookup when one
// is.
const char* const kDefaultIcon = ":/cadplacement/icons/place_action_24x24.png";

// Registers the class with the proxy factory at every server start.
proxyAutoRegisterT<cadPlacementStrategyC> registerPlacementStrategy;

// The stubs get their object as an untyped pointer; it is taken back as a strategy without any
// check.
cadPlacementStrategyC* strategyOf(void* target) { return static_cast<cadPlacementStrategyC*>(target); }

// The cast function of the class record: it turns a proxy object into the untyped pointer the
// stubs receive, by way of cadPlacementStrategyC.
void* castToStrategy(proxyObjectC* object) { return static_cast<cadPlacementStrategyC*>(object); }

// Leaves the stub by the proxy exception with code 1, the text "Error in " plus the method name,
// and the method name as source; for example "Supports" gives "Error in Supports".
[[noreturn]] void raiseFailure(const char* method) {
    throwProxyExecuteException(mzComStringC("Error in ") + method, mzComStringC(method), 1);
}

// Pointer to a text operation, so one stub template can serve every text getter.
typedef unsigned (cadPlacementStrategyC::*textOperationF)(mzComStringC&);

// A text operation; a failure is reported under the method name given.
template <textOperationF Operation>
mzComStringC textOf(void* target, const char* failureMethod) {
    // Starts empty; only a call answering 0 returns it, and any other code raises instead.
    mzComStringC text;
    if ((strategyOf(target)->*Operation)(text) != 0) raiseFailure(failureMethod);
    return text;
}

// FailureMethod must be a named char array with linkage, since a string literal cannot be a
// template argument; hence kGetName and the arrays beside it.
template <textOperationF Operation, const char* FailureMethod>
void textStub(void* target, proxyAutoParaListC&, proxyAutoTypeCastC& result, proxyTypeListT& types, bool) {
    // The type list is set before the null check, so a call without an object still reports the
    // signature; the first entry is the result, the rest are the arguments.
    types = proxyTypeListOf<mzComStringC>();
    if (target) result.setString(textOf<Operation>(target, FailureMethod));
}

const char kGetName[] = "GetName";
const char kGetIconName[] = "GetIconName";
const char kGetIconPreviewName[] = "GetIconPreviewName";

// The description up to its first line break, and what follows it.
void descriptionStub(void* target, proxyAutoParaListC&, proxyAutoTypeCastC& result, proxyTypeListT& types, bool) {
    types = proxyTypeListOf<mzComStringC>();
    if (!target) return;
    mzComStringC text = textOf<&cadPlacementStrategyC::GetDescription>(target, "GetDescription");
    // Only the first line break counts: "Place at point\nPick a face" gives at = 14 and the text
    // "Place at point"; with no break the whole description is returned.
    const int at = text.indexOf(mzComStringC("\n"), 0, 1);
    result.setString(at < 0 ? text : text.left(at));
}

void userInteractionStub(void* target, proxyAutoParaListC&, proxyAutoTypeCastC& result, proxyTypeListT& types, bool) {
    types = proxyTypeListOf<mzComStringC>();
    if (!target) return;
    mzComStringC text = textOf<&cadPlacementStrategyC::GetDescription>(target, "GetDescription");
    const int at = text.indexOf(mzComStringC("\n"), 0, 1);
    // The part after the break: with the example above, 26 - 14 - 1 = 11 characters, "Pick a
    // face"; with no break the text is empty, and a break as the last character also gives an
    // empty text.
    result.setString(at < 0 ? mzComStringC() : text.right(text.length() - at - 1));
}

typedef unsigned (cadPlacementStrategyC::*intOperationF)(int&);

template <intOperationF Operation, const char* Method>
void intStub(void* target, proxyAutoParaListC&, proxyAutoTypeCastC& result, proxyTypeListT& types, bool) {
    types = proxyTypeListOf<int>();
    if (!target) return;
    // Starts at 0 so the value is defined even when the operation leaves it untouched; a nonzero
    // code raises before the value is used.
    int value = 0;
    if ((strategyOf(target)->*Operation)(value) != 0) raiseFailure(Method);
    result.setInt(value);
}

const char kGetDoExecuteImmediate[] = "GetDoExecuteImmediate";
const char kGetCanExecuteRepeated[] = "GetCanExecuteRepeated";

void supportsStub(void* target, proxyAutoParaListC& arguments, proxyAutoTypeCastC& result, proxyTypeListT& types,
                  bool conversionAllowed) {
    types = proxyTypeListOf<int, mzComPtrT<mzIDispatch>>();
    if (!target) return;
    // The first argument, the catalog's placement object, is wrapped as a cadPlacementC for the
    // strategy; conversionAllowed is passed through to the argument conversion.
    cadPlacementC placement(arguments.arg(0).toDispatchPtr(conversionAllowed));
    // Starts false, so a strategy that returns 0 without writing it reports not supported, and the
    // script gets 0.
    bool supported = false;
    if (strategyOf(target)->Supports(placement, supported) != 0) raiseFailure("Supports");
    result.setInt(supported ? 1 : 0);
}

// The returned code is not looked at: the dialog learns of a failure from
// the error text, or from the exception, which is always the same one.
void executeStub(void* target, proxyAutoParaListC& arguments, proxyAutoTypeCastC& result, proxyTypeListT& types,
                 bool conversionAllowed) {
    types = proxyTypeListOf<mzComStringC, mzComPtrT<mzIDispatch>>();
    if (!target) return;
    // Execute gets the placement the same way as Supports; errors starts empty, so the script gets
    // an empty text when the strategy writes none.
    cadPlacementC placement(arguments.arg(0).toDispatchPtr(conversionAllowed));
    mzComStringC errors;
    try {
        strategyOf(target)->Execute(placement, errors);
    } catch (...) {
        raiseFailure("Execute");
    }
    result.setString(errors);
}

void endExecuteStub(void* target, proxyAutoParaListC&, proxyAutoTypeCastC& result, proxyTypeListT& types, bool) {
    types = proxyTypeListOf<int>();
    if (!target) return;
    // The script gets 1 on success; a failure never reaches it as 0, only as the exception.
    if (strategyOf(target)->EndExecute() != 0) raiseFailure("EndExecute");
    result.setInt(1);
}

void prepareExecuteStub(void* target, proxyAutoParaListC&, proxyAutoTypeCastC& result, proxyTypeListT& types, bool) {
    types = proxyTypeListOf<int>();
    if (!target) return;
    // Starts false, so a strategy that reports success without writing the flag answers 0.
    bool prepared = false;
    if (strategyOf(target)->PrepareExecute(prepared) != 0) raiseFailure("PrepareExecute");
    result.setInt(prepared ? 1 : 0);
}

void hasOptionStub(void* target, proxyAutoParaListC& arguments, proxyAutoTypeCastC& result, proxyTypeListT& types,
                   bool conversionAllowed) {
    types = proxyTypeListOf<int, mzComStringC>();
    if (!target) return;
    mzComStringC name = arguments.arg(0).toString(conversionAllowed);
    bool has = false;
    // The code of HasOption is not looked at; the base implementation answers 0 in any case, and
    // has stays false when the store could not be asked.
    strategyOf(target)->HasOption(name, has);
    result.setInt(has ? 1 : 0);
}

void clearOptionsStub(void* target, proxyAutoParaListC&, proxyAutoTypeCastC& result, proxyTypeListT& types, bool) {
    types = proxyTypeListOf<int>();
    if (!target) return;
    // The script gets 1 whether or not the store was emptied.
    strategyOf(target)->ClearOptions();
    result.setInt(1);
}

void getOptionStub(void* target, proxyAutoParaListC& arguments, proxyAutoTypeCastC& result, proxyTypeListT& types,
                   bool conversionAllowed) {
    types = proxyTypeListOf<mzComVariantC, mzComStringC>();
    if (!target) return;
    mzComStringC name = arguments.arg(0).toString(conversionAllowed);
    mzComVariantC value;
    strategyOf(target)->GetOption(name, value);
    // The variant goes back as GetOption wrote it, without a type conversion.
    result.value = value;
}

void setOptionStub(void* target, proxyAutoParaListC& arguments, proxyAutoTypeCastC& result, proxyTypeListT& types,
                   bool conversionAllowed) {
    types = proxyTypeListOf<int, mzComStringC, mzComVariantC>();
    if (!target) return;
    mzComStringC name = arguments.arg(0).toString(conversionAllowed);
    // The second argument is turned into a variant by proxyArgToVariant under the same
    // conversionAllowed as the name.
    mzComVariantC value = TeskCadProxies::proxyArgToVariant(arguments.arg(1), conversionAllowed);
    strategyOf(target)->SetOption(name, value);
    result.setInt(1);
}

void hasPreselectionsStub(void* target, proxyAutoParaListC&, proxyAutoTypeCastC& result, proxyTypeListT& types, bool) {
    types = proxyTypeListOf<int>();
    // The count itself, not 1 or 0: three stored preselections give 3, none gives 0.
    if (target) result.setInt(strategyOf(target)->getCountPreselections());
}

void getPreselectionsStub(void* target, proxyAutoParaListC&, proxyAutoTypeCastC& result, proxyTypeListT& types, bool) {
    types = proxyTypeListOf<mzComVariantArrayC>();
    if (!target) return;
    // The held list is read in place and copied entry by entry into a new array, which is handed
    // to the script as one variant.
    const mzComVariantArrayC& held = strategyOf(target)->preselections();
    mzComVariantArrayC copy;
    for (int i = 0; i < held.size(); ++i) copy.append(held[i]);
    result.value = mzComVariantC(copy);
}

void setPreselectionsStub(void* target, proxyAutoParaListC& arguments, proxyAutoTypeCastC& result,
                          proxyTypeListT& types, bool conversionAllowed) {
    types = proxyTypeListOf<int, mzComVariantArrayC>();
    if (!target) return;
    // The argument is converted to an array whose entries are copied one by one into the list that
    // replaces the held preselections; earlier entries are not kept.
    mzComVariantArrayC list = TeskCadProxies::proxyArgToVariantArray(arguments.arg(0), conversionAllowed);
    mzComVariantArrayC copy;
    for (int i = 0; i < list.size(); ++i) copy.append(list[i]);
    strategyOf(target)->setPreselections(copy);
    result.setInt(1);
}

}  // namespace

const proxyClassInfoS& cadPlacementStrategyC::classInfo() {
    // The class has one base record, proxyObjectC's; the list ends with a null entry.
    static const proxyClassInfoS* const bases[] = {&proxyObjectC::classInfo(), nullptr};
    // Each entry gives the script method name, the call kind, the argument count and the stub;
    // each count matches the arguments its stub reads, and the table ends with a null entry.
    static const proxyMethodEntryS methods[] = {
        {"GetInternalName", proxyKindCall, 0, &textStub<&cadPlacementStrategyC::GetInternalName, kGetName>},
        {"GetName", proxyKindCall, 0, &textStub<&cadPlacementStrategyC::GetName, kGetName>},
        {"GetIconName", proxyKindCall, 0, &textStub<&cadPlacementStrategyC::GetIconName, kGetIconName>},
        {"GetIconPreviewName", proxyKindCall, 0,
         &textStub<&cadPlacementStrategyC::GetIconPreviewName, kGetIconPreviewName>},
        {"GetDescription", proxyKindCall, 0, &descriptionStub},
        {"GetUserInteraction", proxyKindCall, 0, &userInteractionStub},
        {"GetDoExecuteImmediate", proxyKindCall, 0,
         &intStub<&cadPlacementStrategyC::GetDoExecuteImmediate, kGetDoExecuteImmediate>},
        {"GetCanExecuteRepeated", proxyKindCall, 0,
         &intStub<&cadPlacementStrategyC::GetCanExecuteRepeated, kGetCanExecuteRepeated>},
        {"Supports", proxyKindCall, 1, &supportsStub},
        {"Execute", proxyKindCall, 1, &executeStub},
        {"EndExecute", proxyKindCall, 0, &endExecuteStub},
        {"PrepareExecute", proxyKindCall, 0, &prepareExecuteStub},
        {"HasOption", proxyKindCall, 1, &hasOptionStub},
        {"ClearOptions", proxyKindCall, 0, &clearOptionsStub},
        {"GetOption", proxyKindCall, 1, &getOptionStub},
        {"SetOption", proxyKindCall, 2, &setOptionStub},
        {"HasPreselections", proxyKindCall, 0, &hasPreselectionsStub},
        {"GetPreselections", proxyKindCall, 0, &getPreselectionsStub},
        {"SetPreselections", proxyKindCall, 1, &setPreselectionsStub},
        {nullptr, 0, 0, nullptr},
    };
    // The record ties the name "cadPlacementStrategyC" to the cast function, the base list and the
    // method table above.
    static const proxyClassInfoS info = {"cadPlacementStrategyC", &castToStrategy, bases, methods, nullptr, 0, nullptr};
    return info;
}

const mzIIDS& cadPlacementStrategyC::getClassId() {
    // Derived from the class name once, on the first call.
    static const mzIIDS id(getClassName());
    return id;
}

cadPlacementStrategyC::cadPlacementStrategyC() {
    mzComPtrT<mzIDispatch> dictionary;
    // The store is created by its scripting name and held as a dispatch; every option operation
    // calls it by method name.
    mzComCreateObjectByName("scripting.dictionary", dictionary);
    optionDictionary_ = dictionary;
}

cadPlacementStrategyC::~cadPlacementStrategyC() = default;

unsigned cadPlacementStrategyC::GetIconName(mzComStringC& pOutResult) {
    return placementTrace(kStrategySource,
                          "virtual unsigned int __cdecl TeskCadXchg::cadPlacementStrategyC::GetIconName(class "
                          "mzComStringC &)",
                          __LINE__, "GetIconName(pOutResult)", [&] {
                              // With no icon key set, the options are not read at all: a strategy
                              // that never got SetIconNameKey shows the default icon.
                              if (iconNameKey_.length() == 0) {
                                  pOutResult = mzComStringC(kDefaultIcon);
                                  return;
                              }
                              // The key is looked up in section "Placement" of the options of
                              // cadKey_, with the default icon passed as the fallback value.
                              pOutResult = TeskCadComm::getGlobalOptions(cadKey_)
                                               .getOption(mzComStringC("Placement"), iconNameKey_,
                                                          mzComVariantC(kDefaultIcon))
                                               .asString();
                          });
}

unsigned cadPlacementStrategyC::GetIconPreviewName(mzComStringC& pOutResult) {
    return placementTrace(kStrategySource,
                          "virtual unsigned int __cdecl TeskCadXchg::cadPlacementStrategyC::GetIconPreviewName(class "
                          "mzComStringC &)",
                          __LINE__, "GetIconPreviewName(pOutResult)", [&] {
                              // There is no key check here: an empty key is looked up like any
                              // other, and the fallback is an empty variant read as text.
                              pOutResult = TeskCadComm::getGlobalOptions(cadKey_)
                                               .getOption(mzComStringC("Placement"), iconPreviewNameKey_,
                                                          mzComVariantC())
                                               .asString();
                          });
}

// Forwards to the derived GetName, so both script methods answer with the same text.
unsigned cadPlacementStrategyC::GetInternalName(mzComStringC& pOutResult) { return GetName(pOutResult); }

unsigned cadPlacementStrategyC::HasOption(const mzComStringC& pOptionName, bool& pOutResult) {
    return placementTrace(kStrategySource,
                          "virtual unsigned int __cdecl TeskCadXchg::cadPlacementStrategyC::HasOption(const class "
                          "mzComStringC &,bool &)",
                          __LINE__, "HasOption(pOptionName, pOutResult)", [&] {
                              bool exists = false;
                              // Asks the store's "Exists" with the name; a failed call counts as
                              // not present.
                              if (dispatchCallT<bool(mzComStringC)>(optionDictionary_, mzComStringC("Exists"), 1,
                                                                    exists, pOptionName) != 0)
                                  exists = false;
                              pOutResult = exists;
                          });
}

unsigned cadPlacementStrategyC::ClearOptions() {
    mzComVariantC answer;
    int ignored = 0;
    // RemoveAll takes no arguments; its answer is only handed to toInt and may lead to
    // setReturnConversionError, never to a nonzero code.
    if (optionDictionary_.invokeByName(mzComStringC("RemoveAll"), 1, mzComVariantArrayC(), answer) == 0 &&
        answer.toInt(&ignored) != 0)
        mzIDispatchC::setReturnConversionError(mzComStringC("RemoveAll"), nullptr);
    return 0;
}

unsigned cadPlacementStrategyC::GetOption(const mzComStringC& name, mzComVariantC& value) {
    mzComVariantC answer;
    // A failed Item call clears the answer, so value becomes an empty variant rather than keeping
    // what the caller passed in.
    if (optionDictionary_.invokeByName(mzComStringC("Item"), 1, textArgument(name), answer) != 0) answer.clear();
    value = answer;
    return 0;
}

unsigned cadPlacementStrategyC::SetOption(const mzComStringC& name, const mzComVariantC& value) {
    bool exists = false;
    // Checked first because the store's Add rejects a name that is already present; removing it
    // first makes SetOption replace the value.
    HasOption(name, exists);
    int ignored = 0;
    if (exists) dispatchCallT<int(mzComStringC)>(optionDictionary_, mzComStringC("Remove"), 1, ignored, name);
    // The answer and code of Add are dropped, so a store that refuses still gives 0.
    dispatchCallT<int(mzComStringC, mzComVariantC)>(optionDictionary_, mzComStringC("Add"), 1, ignored, name, value);
    return 0;
}

// The base class asks for no immediate execution; being virtual, a derived strategy can answer
// otherwise.
unsigned cadPlacementStrategyC::GetDoExecuteImmediate(int& pOutResult) {
    return placementTrace(
        kStrategySource, "virtual unsigned int __cdecl TeskCadXchg::cadPlacementStrategyC::GetDoExecuteImmediate(int &)",
        __LINE__, "GetDoExecuteImmediate(pOutResult)", [&] { pOutResult = 0; });
}

// Likewise, repeated execution is off unless a derived strategy answers otherwise.
unsigned cadPlacementStrategyC::GetCanExecuteRepeated(int& pOutResult) {
    return placementTrace(
        kStrategySource, "virtual unsigned int __cdecl TeskCadXchg::cadPlacementStrategyC::GetCanExecuteRepeated(int &)",
        __LINE__, "GetCanExecuteRepeated(pOutResult)", [&] { pOutResult = 0; });
}

// The key chooses whose global options the two icon lookups read.
unsigned cadPlacementStrategyC::SetCadKey(const mzComStringC& value) {
    return placementTrace(kStrategySource,
                          "unsigned int __cdecl TeskCadXchg::cadPlacementStrategyC::SetCadKey(const class mzComStringC &)",
                          __LINE__, "SetCadKey(value)", [&] { cadKey_ = value; });
}

// An empty key makes GetIconName return the default icon without reading the options.
unsigned cadPlacementStrategyC::SetIconNameKey(const mzComStringC& value) {
    return placementTrace(
        kStrategySource, "unsigned int __cdecl TeskCadXchg::cadPlacementStrategyC::SetIconNameKey(const class mzComStringC &)",
        __LINE__, "SetIconNameKey(value)", [&] { iconNameKey_ = value; });
}

unsigned cadPlacementStrategyC::SetIconPreviewNameKey(const mzComStringC& value) {
    return placementTrace(kStrategySource,
                          "unsigned int __cdecl TeskCadXchg::cadPlacementStrategyC::SetIconPreviewNameKey(const class "
                          "mzComStringC &)",
                          __LINE__, "SetIconPreviewNameKey(value)", [&] { iconPreviewNameKey_ = value; });
}

TeskCadProxies::proxyListT<TeskCadProxies::cadSelectionC> cadPlacementStrategyC::getPreselections() const {
    TeskCadProxies::proxyListT<TeskCadProxies::cadSelectionC> list;
    for (int i = 0; i < preselections_.size(); ++i)
        list.pushBack(TeskCadProxies::proxyFromVariant<TeskCadProxies::cadSelectionC>(preselections_[i]));
    return list;
}

// Wraps HasOption and drops its code; false when the store could not answer.
bool cadPlacementStrategyC::hasOption(mzComStringC name) {
    bool exists = false;
    HasOption(name, exists);
    return exists;
}

// Returns 1 whatever SetOption did, matching the script's SetOption result.
int cadPlacementStrategyC::setOption(mzComStringC name, mzComVariantC value) {
    SetOption(name, value);
    return 1;
}

int cadPlacementStrategyC::clearOptions() {
    ClearOptions();
    return 1;
}

// Replaces the list wholesale, like setPreselections, and answers 1 as the script's
// SetPreselections does.
int cadPlacementStrategyC::setPreselectionList(mzComVariantArrayC list) {
    preselections_ = list;
    return 1;
}

}  // namespace TeskCadXchg
