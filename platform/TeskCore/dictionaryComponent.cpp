// The engine object "scripting.dictionary" of the stand-in: entries kept in
// the order they were added. "add" (key text, value) adds an entry (a key
// added again fails), "Item" (key) answers its value, "Exists" (key) 1 or 0,
// "Count" the number of entries, "Remove" (key), "RemoveAll", and "Keys" a
// list object of the keys at that moment with "Count" and "Item" (index).
// Method names are matched without regard to letter case.
#include <mutex>
#include <utility>

#include "xchgComponents.h"

namespace teskcore {

// The value as the result of a call (a copy of it).
unsigned setResultValue(mzVariantCellS* result, mzVarH value) {
    // A null value makes the result empty. An existing result handle is reused through assign or
    // clear, and only when there is none is a new one created.
    if (!result) return 1;
    if (!value) return result->handle ? theVariantService()->clear(result->handle)
                                      : theVariantService()->createEmpty(&result->handle);
    return result->handle ? theVariantService()->assign(result->handle, value)
                          : theVariantService()->createCopy(value, &result->handle);
}

namespace {

// The keys are copied when the list is made, so adding or removing entries later does not change
// the list.
class keyListC final : public serviceObjectC {
public:
    explicit keyListC(std::vector<std::wstring> keys) : serviceObjectC(L"scripting.dictionary", false), keys_(std::move(keys)) {}

protected:
    unsigned call(const std::wstring& name, unsigned, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        if (sameNoCase(name, L"Count") && arguments.count() == 0) return setResultInt(result, int(keys_.size()));
        int index = -1;
        // The index starts at 0: with 3 keys, "Item" (2) gives the last key and "Item" (3) fails.
        if (sameNoCase(name, L"Item") && arguments.count() == 1 && arguments.integer(0, index)) {
            if (index < 0 || size_t(index) >= keys_.size()) {
                error = L"index out of range";
                return 1;
            }
            return setResultString(result, keys_[size_t(index)]);
        }
        error = L"no method " + name;
        return 1;
    }

private:
    std::vector<std::wstring> keys_;
};

// The entries are kept as a vector in the order they were added. Keys are compared exactly, letter
// case included, unlike method names.
class dictionaryC final : public serviceObjectC {
public:
    dictionaryC() : serviceObjectC(L"scripting.dictionary", false) {}
    ~dictionaryC() override {
        for (auto& entry : entries_)
            if (entry.second) theVariantService()->release(&entry.second);
    }

protected:
    unsigned call(const std::wstring& name, unsigned, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        std::lock_guard<std::mutex> hold(lock_);
        std::wstring key;
        // When the first argument is not text, the keyed methods fall through to the "no method"
        // error.
        bool keyed = arguments.count() >= 1 && arguments.text(0, key);
        if (sameNoCase(name, L"add") && arguments.count() == 2 && keyed) {
            if (find(key) != entries_.end()) {
                error = L"the key is already there";
                return 1;
            }
            // The entry holds the handle from copy until Remove, RemoveAll or the destructor
            // releases it.
            entries_.emplace_back(key, arguments.copy(1));
            return 0;
        }
        if (sameNoCase(name, L"Item") && arguments.count() == 1 && keyed) {
            auto found = find(key);
            if (found == entries_.end()) {
                error = L"no such key";
                return 1;
            }
            // setResultValue copies the value, so the result stays valid after the entry is
            // removed.
            return setResultValue(result, found->second);
        }
        if (sameNoCase(name, L"Exists") && arguments.count() == 1 && keyed)
            return setResultInt(result, find(key) != entries_.end() ? 1 : 0);
        if (sameNoCase(name, L"Count") && arguments.count() == 0) return setResultInt(result, int(entries_.size()));
        if (sameNoCase(name, L"Remove") && arguments.count() == 1 && keyed) {
            auto found = find(key);
            if (found == entries_.end()) {
                error = L"no such key";
                return 1;
            }
            if (found->second) theVariantService()->release(&found->second);
            entries_.erase(found);
            return 0;
        }
        if (sameNoCase(name, L"RemoveAll") && arguments.count() == 0) {
            for (auto& entry : entries_)
                if (entry.second) theVariantService()->release(&entry.second);
            entries_.clear();
            return 0;
        }
        if (sameNoCase(name, L"Keys") && arguments.count() == 0) {
            std::vector<std::wstring> keys;
            for (const auto& entry : entries_) keys.push_back(entry.first);
            // The list receives its own copy of the keys.
            keyListC* list = new keyListC(keys);
            list->AddRef();
            unsigned rc = setResultObject(result, list);
            list->Release();
            return rc;
        }
        error = L"no method " + name;
        return 1;
    }

private:
    typedef std::vector<std::pair<std::wstring, mzVarH>> entriesT;
    // This is a linear search that returns the first match. A key appears only once, because "add"
    // refuses a key that is already there.
    entriesT::iterator find(const std::wstring& key) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == key) return it;
        return entries_.end();
    }

    std::mutex lock_;
    entriesT entries_;
};

}  // namespace

mzIUnknown* newDictionary() { return new dictionaryC(); }

}  // namespace teskcore
