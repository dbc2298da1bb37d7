// The catalog's place-manager dialog as far as the add-in drives it through
// the engine's command manager: "GetCommand" hands out a fresh command for
// each of the dialog's command names, and the commands keep the dialog's
// state for the process (the configuration, the registered strategies in
// order, the open and locked flags). A command keeps its parameters by name
// ("SetParameter", "ClearParameters") and its results ("GetResult",
// "ClearResults"); "Execute" runs it against the dialog, answers 1 and is
// journaled as "Execute:<name>" with the parameters set ("<name>=<value>",
// joined by "|"), so that a test, or a program hosting the add-in, sees what
// the dialog was told. A test switch "<name>" makes "Execute" fail.
//
//   ConfigurePlaceManagerDialog   keeps its parameters as the configuration
//   RegisterPlacementStrategy     appends "Strategy" (one reference held)
//   UnregisterPlacementStrategy   removes "Strategy" (by identity)
//   GetCountPlacementStrategies   "Count"
//   GetPlacementStrategyByIndex   "Index" -> "Strategy" (none out of range)
//   NotifyPlacementFinished       "Success" is journaled
//   Lock/UnlockPlaceManagerDialog the locked flag
//   ClosePlaceManagerDialog       the dialog is closed
//   GetPlaceManagerState          "IsOpen" (0: the catalog never opened it
//                                 here), "IsLocked"
#include <map>
#include <mutex>
#include <vector>

#include "serviceObjects.h"
#include "services.h"

namespace teskcore {

unsigned setResultValue(mzVariantCellS* result, mzVarH value);

namespace {

struct dialogStateS {
    std::recursive_mutex lock;
    std::vector<mzIUnknown*> strategies;  // one reference each
    std::map<std::wstring, std::wstring> configuration;
    bool open = false, locked = false;
};

dialogStateS& dialogState() {
    static dialogStateS* state = new dialogStateS();  // lives until the process ends
    return *state;
}

const wchar_t* const kDialogCommands[] = {
    L"ConfigurePlaceManagerDialog", L"RegisterPlacementStrategy", L"UnregisterPlacementStrategy",
    L"GetCountPlacementStrategies", L"GetPlacementStrategyByIndex", L"NotifyPlacementFinished",
    L"LockPlaceManagerDialog",      L"UnlockPlaceManagerDialog",  L"ClosePlaceManagerDialog",
    L"GetPlaceManagerState",
};

class placeDialogCommandC final : public serviceObjectC {
public:
    explicit placeDialogCommandC(std::wstring name) : serviceObjectC(L"iface.cadcommandmanager", false), name_(std::move(name)) {}
    ~placeDialogCommandC() override {
        clearParameters();
        clearResults();
    }

protected:
    unsigned call(const std::wstring& name, unsigned, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        std::wstring key;
        if (sameNoCase(name, L"GetName")) return setResultString(result, name_);
        if (sameNoCase(name, L"SetParameter") && arguments.count() == 2 && arguments.text(0, key)) {
            mzVarH value = arguments.copy(1);
            texts_[key] = valueText(value);
            if (value) theVariantService()->release(&value);
            int number = 0;
            if (arguments.integer(1, number)) numbers_[key] = number;
            else numbers_.erase(key);
            keepObject(objects_, key, arguments.object(1));
            return setResultInt(result, 0);
        }
        if (sameNoCase(name, L"ClearParameters")) {
            clearParameters();
            return setResultInt(result, 0);
        }
        if (sameNoCase(name, L"ClearResults")) {
            clearResults();
            return setResultInt(result, 0);
        }
        if (sameNoCase(name, L"GetResult") && arguments.text(0, key)) {
            auto object = resultObjects_.find(key);
            if (object != resultObjects_.end()) return setResultObject(result, object->second);
            auto number = resultNumbers_.find(key);
            if (number != resultNumbers_.end()) return setResultInt(result, number->second);
            return setResultValue(result, nullptr);
        }
        if (sameNoCase(name, L"Execute")) {
            std::wstring text;
            for (const auto& p : texts_) text += (text.empty() ? L"" : L"|") + p.first + L"=" + p.second;
            const bool fails = callFails(narrowText(name_));
            journalCall("Execute:" + narrowText(name_), this, text, fails ? 1 : 0);
            if (fails) {
                error = name_ + L" failed";
                return 1;
            }
            run();
            return setResultInt(result, 1);
        }
        error = L"no method " + name;
        return 1;
    }

private:
    static void keepObject(std::map<std::wstring, mzIUnknown*>& map, const std::wstring& key, mzIUnknown* object) {
        auto found = map.find(key);
        if (found != map.end()) {
            found->second->Release();
            map.erase(found);
        }
        if (object) map[key] = object;  // the reference object() took
    }
    void clearParameters() {
        for (auto& o : objects_) o.second->Release();
        objects_.clear();
        texts_.clear();
        numbers_.clear();
    }
    void clearResults() {
        for (auto& o : resultObjects_) o.second->Release();
        resultObjects_.clear();
        resultNumbers_.clear();
    }
    mzIUnknown* parameterObject(const wchar_t* key) const {
        auto found = objects_.find(key);
        return found == objects_.end() ? nullptr : found->second;
    }

    void run() {
        dialogStateS& dialog = dialogState();
        std::lock_guard<std::recursive_mutex> hold(dialog.lock);
        clearResults();
        if (name_ == L"ConfigurePlaceManagerDialog") {
            dialog.configuration = texts_;
        } else if (name_ == L"RegisterPlacementStrategy") {
            if (mzIUnknown* strategy = parameterObject(L"Strategy")) {
                strategy->AddRef();
                dialog.strategies.push_back(strategy);
            }
        } else if (name_ == L"UnregisterPlacementStrategy") {
            mzIUnknown* strategy = parameterObject(L"Strategy");
            const std::wstring gone = strategy ? objectText(strategy) : L"";
            for (auto it = dialog.strategies.begin(); strategy && it != dialog.strategies.end(); ++it)
                if (objectText(*it) == gone) {
                    (*it)->Release();
                    dialog.strategies.erase(it);
                    break;
                }
        } else if (name_ == L"GetCountPlacementStrategies") {
            resultNumbers_[L"Count"] = int(dialog.strategies.size());
        } else if (name_ == L"GetPlacementStrategyByIndex") {
            auto index = numbers_.find(L"Index");
            if (index != numbers_.end() && index->second >= 0 && size_t(index->second) < dialog.strategies.size()) {
                mzIUnknown* strategy = dialog.strategies[size_t(index->second)];
                strategy->AddRef();
                resultObjects_[L"Strategy"] = strategy;
            }
        } else if (name_ == L"LockPlaceManagerDialog" || name_ == L"UnlockPlaceManagerDialog") {
            dialog.locked = name_ == L"LockPlaceManagerDialog";
        } else if (name_ == L"ClosePlaceManagerDialog") {
            dialog.open = false;
        } else if (name_ == L"GetPlaceManagerState") {
            resultNumbers_[L"IsOpen"] = dialog.open ? 1 : 0;
            resultNumbers_[L"IsLocked"] = dialog.locked ? 1 : 0;
        }
    }

    std::wstring name_;
    std::map<std::wstring, std::wstring> texts_;
    std::map<std::wstring, int> numbers_;
    std::map<std::wstring, mzIUnknown*> objects_;
    std::map<std::wstring, int> resultNumbers_;
    std::map<std::wstring, mzIUnknown*> resultObjects_;
};

}  // namespace

mzIUnknown* newPlaceDialogCommand(const std::wstring& name) {
    for (const wchar_t* command : kDialogCommands)
        if (name == command) return new placeDialogCommandC(name);
    return nullptr;
}

}  // namespace teskcore
