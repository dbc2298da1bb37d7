// The engine objects of the stand-in that the add-in shell's scripting
// objects talk to:
// - "iface.solidedge" (named service): "GetCommandManager",
//   "GetEventManager", "GetOptionManager" answer the one command manager,
//   event manager and option manager; "GetSolidEdge"/"SetSolidEdge" keep
//   an object for the process (every instance of the service sees it).
// - "iface.cadcommandmanager" (named service, the same command manager):
//   "RegisterCommand" (root, command) keeps the command under its
//   "GetName"; "GetCommand" (root, name) answers it, else a stand-in
//   command of that name whose "Execute" is journaled as
//   "Execute:<name>" (and fails while a test makes "<name>" fail) and
//   whose "GetResult" (name) answers the empty value; the commands of the
//   catalog's place-manager dialog keep its state (placeDialogCommands.cpp);
//   "UnregisterCommand", "HasCommand", "GetRegisteredCommandNames".
// - the event manager: "RegisterEvent" (name, event), "GetEvent" (name),
//   "UnregisterEvent" (name), "RegisterCadOptions" (manager),
//   "UnregisterCadOptions"; "EnableEvent", "DisableEvent" and
//   "SubscribeEvent" (name, subscriber, method) reach a registered event by
//   name (its "Enable", "Disable", "AddSubscription").
// - the option manager: "GetStringOption" (section, key[, default]) answers
//   the default (or "").
// - "iface.cadobjectfactory" (named service): "Build" ("iface.cadcommandbase"
//   or "iface.cadeventbase") answers a new base object: name, parameter and
//   result names and values, observers ("AddObserver") receiving
//   "NotifyObserver" (text, dictionary), subscriptions ("AddSubscription"
//   (subscriber, method) -> index) reached by "NotifySubscribers" (data),
//   which calls each subscriber's method with the data.
// - "tvntools.exception" (class): "Number", "Source", "Description" put and
//   read.
#include <map>
#include <mutex>
#include <vector>

#include "serviceObjects.h"
#include "xchgComponents.h"

namespace teskcore {

// Stores a variant into a result cell; the readers below pass null to answer the empty value.
unsigned setResultValue(mzVariantCellS* result, mzVarH value);

namespace {

// The call's result into out (when given).
unsigned callOn(mzIUnknown* object, const std::wstring& name, unsigned flags, const std::vector<mzVarH>& arguments,
                mzVariantCellS* out) {
    // Calls a method by name on another object; the result is copied into out only on success, and
    // the returned variant is released whenever one came back, so callOn keeps no reference of its
    // own.
    mzVarH result = nullptr;
    unsigned rc = callByName(object, name.c_str(), flags, arguments, &result);
    if (out && rc == 0) setResultValue(out, result);
    if (result) theVariantService()->release(&result);
    return rc;
}

// A fresh variant holding text, which the caller releases with releaseValue.
mzVarH textValue(const std::wstring& text) {
    mzVariantCellS cell{nullptr};
    setResultString(&cell, text);
    return cell.handle;
}

// A fresh variant holding the object, which the caller releases with releaseValue.
mzVarH objectValue(mzIUnknown* object) {
    mzVariantCellS cell{nullptr};
    setResultObject(&cell, object);
    return cell.handle;
}

// Skips null, so stored slots that were never set can be released without checks.
void releaseValue(mzVarH value) {
    if (value) theVariantService()->release(&value);
}

// A counted reference kept by a map or list.
struct heldS {
    mzIUnknown* object = nullptr;
    explicit heldS(mzIUnknown* o = nullptr) : object(o) {}
};

// Stores the three fields as variants keyed by their fixed names; a put replaces and releases the
// old value, and every other call reads the field.
class exceptionObjectC final : public serviceObjectC {
public:
    exceptionObjectC() : serviceObjectC(L"tvntools.exception", false) {}
    ~exceptionObjectC() override {
        for (auto& v : values_) releaseValue(v.second);
    }

protected:
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        for (const wchar_t* field : {L"Number", L"Source", L"Description"}) {
            if (!sameNoCase(name, field)) continue;
            // Bit 4 of the flags with exactly one argument is a put; a put with any other argument
            // count reads the field instead.
            if ((flags & 4) && arguments.count() == 1) {
                releaseValue(values_[field]);
                values_[field] = arguments.copy(0);
                return 0;
            }
            // operator[] inserts a null entry for a field that was never put, so that field reads
            // empty; the destructor skips such entries.
            return setResultValue(result, values_[field]);
        }
        error = L"no member " + name;
        return 1;
    }

private:
    // Keys are the literal names from the list above, not the caller's spelling, so "number" and
    // "Number" share one slot.
    std::map<std::wstring, mzVarH> values_;
};

// The base command and base event of the object factory.
class cadBaseObjectC final : public serviceObjectC {
public:
    explicit cadBaseObjectC(const wchar_t* kind) : serviceObjectC(kind, false) {}
    // Releases every stored value, observer and subscriber reference this object collected.
    ~cadBaseObjectC() override {
        for (auto& v : parameters_) releaseValue(v.second);
        for (auto& v : results_) releaseValue(v.second);
        for (mzIUnknown* o : observers_) o->Release();
        for (auto& s : subscriptions_) s.first->Release();
    }

protected:
    unsigned call(const std::wstring& name, unsigned, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        std::wstring text;
        if (sameNoCase(name, L"GetName")) return setResultString(result, name_);
        // SetName, AddParameterName and AddResultName need a text first argument; without one the
        // call falls through to "no method".
        if (sameNoCase(name, L"SetName") && arguments.text(0, text)) {
            name_ = text;
            return setResultInt(result, 0);
        }
        if (sameNoCase(name, L"AddParameterName") && arguments.text(0, text)) {
            parameterNames_.push_back(text);
            return setResultInt(result, 0);
        }
        if (sameNoCase(name, L"GetParameterNames")) return setResultStrings(result, parameterNames_);
        if (sameNoCase(name, L"AddResultName") && arguments.text(0, text)) {
            resultNames_.push_back(text);
            return setResultInt(result, 0);
        }
        if (sameNoCase(name, L"GetResultNames")) return setResultStrings(result, resultNames_);
        // Parameters and results share one set of Set, Get and Has handlers: the first pass uses
        // the parameter map and names, the second the result map, so "SetResult" matches on the
        // second pass.
        for (auto* values : {&parameters_, &results_}) {
            const bool isParameter = values == &parameters_;
            const wchar_t* set = isParameter ? L"SetParameter" : L"SetResult";
            const wchar_t* get = isParameter ? L"GetParameter" : L"GetResult";
            const wchar_t* has = isParameter ? L"HasParameter" : L"HasResult";
            // Set needs exactly two arguments: the first names the slot, and a copy of the second
            // replaces and releases any value already there.
            if (sameNoCase(name, set) && arguments.count() == 2 && arguments.text(0, text)) {
                releaseValue((*values)[text]);
                (*values)[text] = arguments.copy(1);
                return setResultInt(result, 0);
            }
            if (sameNoCase(name, get) && arguments.text(0, text)) {
                auto found = values->find(text);
                // An unknown name answers the null variant instead of failing.
                return setResultValue(result, found == values->end() ? nullptr : found->second);
            }
            if (sameNoCase(name, has) && arguments.text(0, text)) return setResultInt(result, values->count(text) ? 1 : 0);
        }
        if (sameNoCase(name, L"ClearParameters") || sameNoCase(name, L"ClearResults")) {
            // Releases each stored value before emptying the map; the name lists are left as they
            // are.
            auto& values = sameNoCase(name, L"ClearParameters") ? parameters_ : results_;
            for (auto& v : values) releaseValue(v.second);
            values.clear();
            return setResultInt(result, 0);
        }
        // Reset and MergeOptions succeed without doing anything.
        if (sameNoCase(name, L"Reset") || sameNoCase(name, L"MergeOptions")) return setResultInt(result, 0);
        if (sameNoCase(name, L"AddObserver") && arguments.count() == 1) {
            // An argument that is not an object is dropped, yet the call still succeeds;
            // duplicates are kept, so an observer added twice is notified twice.
            if (mzIUnknown* o = arguments.object(0)) observers_.push_back(o);
            return setResultInt(result, 0);
        }
        if (sameNoCase(name, L"NotifyObserver") && arguments.count() == 2) {
            // The loop runs over a copy, so an observer that adds observers during its call cannot
            // invalidate the iteration.
            std::vector<mzIUnknown*> observers = observers_;
            for (mzIUnknown* o : observers) {
                // Each observer gets fresh copies of both arguments, which are released after its
                // call; its result and any failure are ignored.
                std::vector<mzVarH> args = {arguments.copy(0), arguments.copy(1)};
                callOn(o, L"NotifyObserver", 1, args, nullptr);
                for (mzVarH a : args) releaseValue(a);
            }
            return setResultInt(result, 0);
        }
        // The subscriber is the first argument and the method name the second; the answer is the
        // new subscription's index, 0 for the first and 1 for the second.
        if (sameNoCase(name, L"AddSubscription") && arguments.count() == 2 && arguments.text(1, text)) {
            mzIUnknown* subscriber = arguments.object(0);
            if (!subscriber) {
                error = L"no subscriber";
                return 1;
            }
            subscriptions_.emplace_back(subscriber, text);
            return setResultInt(result, int(subscriptions_.size()) - 1);
        }
        if (sameNoCase(name, L"GetCountSubscriptions")) return setResultInt(result, int(subscriptions_.size()));
        int index = -1;
        if (sameNoCase(name, L"RemoveSubscription") && arguments.integer(0, index)) {
            if (index < 0 || size_t(index) >= subscriptions_.size()) {
                error = L"no subscription " + std::to_wstring(index);
                return 1;
            }
            subscriptions_[size_t(index)].first->Release();
            // Erasing shifts later subscriptions down: after removing index 0, the one that
            // answered 1 is now 0.
            subscriptions_.erase(subscriptions_.begin() + index);
            return setResultInt(result, 0);
        }
        if (sameNoCase(name, L"NotifySubscribers") && arguments.count() == 1) {
            // The loop runs over a copy, so a subscriber that adds or removes subscriptions during
            // its call does not disturb it.
            auto subscriptions = subscriptions_;
            for (auto& s : subscriptions) {
                std::vector<mzVarH> args = {arguments.copy(0)};
                // Calls the method each subscription names with its own copy of the data; results
                // and failures are ignored.
                callOn(s.first, s.second, 1, args, nullptr);
                releaseValue(args[0]);
            }
            return setResultInt(result, 0);
        }
        error = L"no method " + name;
        return 1;
    }

private:
    std::wstring name_;
    std::vector<std::wstring> parameterNames_, resultNames_;
    std::map<std::wstring, mzVarH> parameters_, results_;
    std::vector<mzIUnknown*> observers_;
    std::vector<std::pair<mzIUnknown*, std::wstring>> subscriptions_;
};

class objectFactoryC final : public serviceObjectC {
public:
    objectFactoryC() : serviceObjectC(L"iface.cadobjectfactory", true) {}

protected:
    unsigned call(const std::wstring& name, unsigned, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        std::wstring kind;
        if (sameNoCase(name, L"Build") && arguments.text(0, kind)) {
            // Only the two base kinds are built, each Build giving a new object; any other kind
            // fails with "no builder".
            if (sameNoCase(kind, L"iface.cadcommandbase") || sameNoCase(kind, L"iface.cadeventbase"))
                return setResultObject(result, new cadBaseObjectC(sameNoCase(kind, L"iface.cadcommandbase")
                                                                      ? L"iface.cadcommandbase"
                                                                      : L"iface.cadeventbase"));
            error = L"no builder " + kind;
            return 1;
        }
        error = L"no method " + name;
        return 1;
    }
};

// A command the manager hands out for a name nobody registered.
class standInCommandC final : public serviceObjectC {
public:
    // The command carries the command manager's kind name together with the name it was asked for.
    explicit standInCommandC(std::wstring name) : serviceObjectC(L"iface.cadcommandmanager", false), name_(std::move(name)) {}

protected:
    unsigned call(const std::wstring& name, unsigned, const callArgumentsC&, mzVariantCellS* result,
                  std::wstring& error) override {
        if (sameNoCase(name, L"GetName")) return setResultString(result, name_);
        if (sameNoCase(name, L"Execute")) {
            // The journal entry records the outcome (1 for failure) before the call reports it;
            // failure is looked up by the command's narrowed name, so marking "Foo" makes Execute
            // on command Foo fail.
            journalCall("Execute:" + narrowText(name_), this, L"", callFails(narrowText(name_)) ? 1 : 0);
            if (callFails(narrowText(name_))) {
                error = name_ + L" failed";
                return 1;
            }
            // A successful Execute answers 1.
            return setResultInt(result, 1);
        }
        // Parameter and result setters succeed without storing anything.
        if (sameNoCase(name, L"ClearResults") || sameNoCase(name, L"ClearParameters") || sameNoCase(name, L"SetParameter"))
            return setResultInt(result, 0);
        // A command nobody registered has no results: every one reads empty.
        if (sameNoCase(name, L"GetResult")) return setResultValue(result, nullptr);
        error = L"no method " + name;
        return 1;
    }

private:
    std::wstring name_;
};

class optionManagerC final : public serviceObjectC {
public:
    optionManagerC() : serviceObjectC(L"iface.solidedge", true) {}

protected:
    unsigned call(const std::wstring& name, unsigned, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        // Needs at least a section and a key; the answer is the text of the third argument, or
        // empty when only two are given, so ("S", "K", "x") answers "x".
        if (sameNoCase(name, L"GetStringOption") && arguments.count() >= 2) {
            std::wstring value;
            if (arguments.count() >= 3) arguments.text(2, value);
            return setResultString(result, value);
        }
        error = L"no method " + name;
        return 1;
    }
};

class commandManagerC final : public serviceObjectC {
public:
    commandManagerC() : serviceObjectC(L"iface.cadcommandmanager", true) {}

protected:
    unsigned call(const std::wstring& name, unsigned, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        // The mutex is recursive, so a call that comes back into this manager on the same thread,
        // such as through a command's GetName, does not deadlock.
        std::lock_guard<std::recursive_mutex> hold(lock_);
        std::wstring text;
        // The first argument is ignored and the command is the second; it is filed under the name
        // its own GetName answers at registration time.
        if (sameNoCase(name, L"RegisterCommand") && arguments.count() == 2) {
            mzIUnknown* command = arguments.object(1);
            if (!command) {
                error = L"no command";
                return 1;
            }
            mzVariantCellS commandName{nullptr};
            callOn(command, L"GetName", 1, {}, &commandName);
            // If GetName fails, text stays empty and the command is kept under the empty name.
            mzComText(commandName, text);
            // Registering a name again releases the command stored there before, so the map holds
            // one reference per name.
            auto& slot = commands_[text];
            if (slot) slot->Release();
            slot = command;
            return setResultInt(result, 0);
        }
        // Erases the first entry holding this command, then releases the reference
        // arguments.object answered, unlike RegisterCommand, which keeps that reference as the
        // map's.
        if (sameNoCase(name, L"UnregisterCommand") && arguments.count() == 2) {
            mzIUnknown* command = arguments.object(1);
            for (auto it = commands_.begin(); it != commands_.end(); ++it) {
                if (it->second == command) {
                    it->second->Release();
                    commands_.erase(it);
                    break;
                }
            }
            if (command) command->Release();
            return setResultInt(result, 0);
        }
        // HasCommand and GetCommand read the name from the second argument; the first is the root.
        if (sameNoCase(name, L"HasCommand") && arguments.text(1, text)) return setResultInt(result, commands_.count(text) ? 1 : 0);
        if (sameNoCase(name, L"GetCommand") && arguments.text(1, text)) {
            auto found = commands_.find(text);
            if (found != commands_.end()) return setResultObject(result, found->second);
            if (mzIUnknown* dialogCommand = newPlaceDialogCommand(text)) return setResultObject(result, dialogCommand);
            return setResultObject(result, new standInCommandC(text));
        }
        // Names come out in map order, that is, sorted by case-sensitive wide-string comparison.
        if (sameNoCase(name, L"GetRegisteredCommandNames")) {
            std::vector<std::wstring> names;
            for (auto& c : commands_) names.push_back(c.first);
            return setResultStrings(result, names);
        }
        error = L"no method " + name;
        return 1;
    }

private:
    // Reads the variant as text, then releases both the text and the variant, leaving the cell
    // empty; out is untouched when the variant is null or does not convert.
    static void mzComText(mzVariantCellS& cell, std::wstring& out) {
        mzStringCellS text{nullptr};
        if (cell.handle && theVariantService()->toString(cell.handle, &text) == 0) out = cellText(&text);
        if (text.handle) theStringService()->release(&text.handle);
        if (cell.handle) theVariantService()->release(&cell.handle);
    }
    std::recursive_mutex lock_;
    std::map<std::wstring, mzIUnknown*> commands_;
};

class eventManagerC final : public serviceObjectC {
public:
    eventManagerC() : serviceObjectC(L"iface.solidedge", true) {}

protected:
    unsigned call(const std::wstring& name, unsigned, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        std::wstring text;
        // A second argument that is not an object stores a null slot, which GetEvent and the
        // forwarding calls then report as "no event".
        if (sameNoCase(name, L"RegisterEvent") && arguments.count() == 2 && arguments.text(0, text)) {
            mzIUnknown* event = arguments.object(1);
            auto& slot = events_[text];
            if (slot) slot->Release();
            slot = event;
            return setResultInt(result, 0);
        }
        if (sameNoCase(name, L"GetEvent") && arguments.text(0, text)) {
            auto found = events_.find(text);
            // A null slot counts the same as an unregistered name.
            if (found == events_.end() || !found->second) {
                error = L"no event " + text;
                return 1;
            }
            return setResultObject(result, found->second);
        }
        // Unregistering an unknown name still succeeds.
        if (sameNoCase(name, L"UnregisterEvent") && arguments.text(0, text)) {
            auto found = events_.find(text);
            if (found != events_.end()) {
                if (found->second) found->second->Release();
                events_.erase(found);
            }
            return setResultInt(result, 0);
        }
        // Replaces any earlier options manager and releases it.
        if (sameNoCase(name, L"RegisterCadOptions")) {
            if (options_) options_->Release();
            options_ = arguments.object(0);
            return setResultInt(result, 0);
        }
        if (sameNoCase(name, L"UnregisterCadOptions")) {
            if (options_) options_->Release();
            options_ = nullptr;
            return setResultInt(result, 0);
        }
        // These three forward to the registered event named by the first argument and fail when it
        // has none.
        if ((sameNoCase(name, L"EnableEvent") || sameNoCase(name, L"DisableEvent") ||
             sameNoCase(name, L"SubscribeEvent")) &&
            arguments.text(0, text)) {
            auto found = events_.find(text);
            if (found == events_.end() || !found->second) {
                error = L"no event " + text;
                return 1;
            }
            if (sameNoCase(name, L"SubscribeEvent")) {
                std::wstring method;
                mzIUnknown* subscriber = arguments.object(1);
                arguments.text(2, method);
                // The subscriber and method are wrapped as fresh variants for the event's
                // AddSubscription, whose answer (the index) becomes this call's result; the
                // reference arguments.object answered is released after wrapping.
                std::vector<mzVarH> args = {objectValue(subscriber), textValue(method)};
                if (subscriber) subscriber->Release();
                unsigned rc = callOn(found->second, L"AddSubscription", 1, args, result);
                for (mzVarH a : args) releaseValue(a);
                return rc;
            }
            // Enable and Disable are called without arguments, and the event's answer is passed
            // through.
            return callOn(found->second, sameNoCase(name, L"EnableEvent") ? L"Enable" : L"Disable", 1, {}, result);
        }
        if (sameNoCase(name, L"GetCountEvents")) return setResultInt(result, int(events_.size()));
        error = L"no method " + name;
        return 1;
    }

private:
    std::recursive_mutex lock_;
    std::map<std::wstring, mzIUnknown*> events_;
    mzIUnknown* options_ = nullptr;
};

// One object of the class for the process, made on first use.
template <class T>
T* theOne() {
    // Built once with one extra reference that is never released, so the shared object survives
    // every caller's Release; C++11 makes this static initialisation thread-safe.
    static T* object = [] {
        auto* made = new T;
        made->AddRef();
        return made;
    }();
    return object;
}
commandManagerC* theCommandManager() { return theOne<commandManagerC>(); }
eventManagerC* theEventManager() { return theOne<eventManagerC>(); }
optionManagerC* theOptionManager() { return theOne<optionManagerC>(); }

class solidEdgeServiceC final : public serviceObjectC {
public:
    solidEdgeServiceC() : serviceObjectC(L"iface.solidedge", true) {}

protected:
    unsigned call(const std::wstring& name, unsigned, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        // Every instance of the service answers the same three manager objects.
        if (sameNoCase(name, L"GetCommandManager")) return setResultObject(result, theCommandManager());
        if (sameNoCase(name, L"GetEventManager")) return setResultObject(result, theEventManager());
        if (sameNoCase(name, L"GetOptionManager")) return setResultObject(result, theOptionManager());
        if (sameNoCase(name, L"GetSolidEdge")) return setResultObject(result, solidEdge());
        if (sameNoCase(name, L"SetSolidEdge") && arguments.count() == 1) {
            // Releases the object kept before; the slot is a function-local static, so every
            // instance of the service sees the last object set.
            if (solidEdge()) solidEdge()->Release();
            solidEdge() = arguments.object(0);
            return setResultInt(result, 0);
        }
        error = L"no method " + name;
        return 1;
    }

private:
    static mzIUnknown*& solidEdge() {
        static mzIUnknown* kept = nullptr;
        return kept;
    }
};

}  // namespace

// Names match case-insensitively; the solidedge service and the factory are new objects on each
// request, the command manager is the shared one, and unknown names answer null.
mzIUnknown* newShellNamedService(const char* name) {
    if (_stricmp(name, "iface.solidedge") == 0) return new solidEdgeServiceC;
    if (_stricmp(name, "iface.cadcommandmanager") == 0) return theCommandManager();
    if (_stricmp(name, "iface.cadobjectfactory") == 0) return new objectFactoryC;
    return nullptr;
}

// Only the exception class can be made here; any other class id answers null.
mzIUnknown* newShellClassObject(const mzIIDS& classId) {
    if (classId.equalsName("tvntools.exception")) return new exceptionObjectC;
    return nullptr;
}

}  // namespace teskcore
