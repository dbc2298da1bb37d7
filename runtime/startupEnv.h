// The start-up environment resolver: expands variable references ($NAME,
// $(NAME), ${NAME}, %NAME%) from up to six variable sources without any help
// of the core library. The core library loader finds the catalog directory
// with it; once the core library is loaded, the rest of the system resolves
// through the core library's resolver service instead.
#pragma once

#include <string>
#include <vector>

#include "baseRuntime.h"

// Variable sources. The selected sources are always asked in this order,
// and the first that yields a non-empty value wins:
//   0x20 override table, 0x10 start-up table (start.env files),
//   0x08 system values (process environment, Windows environment in the
//   registry, well-known folders), 0x02 catalog registry keys of the user,
//   0x04 the same keys of the machine, 0x01 operating-system table.
enum startupSourceE : unsigned {
    startupSourceOsTable = 0x01,
    startupSourceUserRegistry = 0x02,
    startupSourceMachineRegistry = 0x04,
    startupSourceSystem = 0x08,
    startupSourceStartEnv = 0x10,
    startupSourceOverride = 0x20,
    // The sources the core library loader asks.
    startupSourcesLoader = 127,
    startupSourcesAll = 0xFFFFFFFFu,
};

// The text with every reference that a selected source knows replaced by the
// fully expanded value; unknown references stay as written.
std::wstring resolveLocal(const std::wstring& text, unsigned sources);

// An ordered list of variables. Keys are stored lower-cased; a lookup
// lower-cases the asked name. Setting an existing key replaces its value.
class startupVariableTableC {
public:
    void set(const std::wstring& name, const std::wstring& value);
    // The stored value, or null when the table does not hold the name.
    const std::wstring* find(const std::wstring& name) const;
    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }

private:
    struct entryS {
        std::wstring key;
        std::wstring value;
    };
    std::vector<entryS> entries_;
};

// The resolver's variable tables: the start-up table (variables of the
// start.env files and "DirOfThisFile"), the override table and the
// operating-system table ("OSNAME", "OSSIZE", "OSDLLEXT" and set values).
class mzSysTables : public singletonT<mzSysTables, -1000001> {
    friend class singletonT<mzSysTables, -1000001>;

public:
    static constexpr const char* singletonName = "mzSysTables";

    // Set a variable in the override or the operating-system table, under
    // the resolver lock. The 8-bit forms take at most 1023 characters per
    // argument (longer ones are cut).
    static void setOverride(const wchar_t* name, const wchar_t* value);
    static void setOverride(const char* name, const char* value);
    static void setOsValue(const wchar_t* name, const wchar_t* value);
    static void setOsValue(const char* name, const char* value);

    startupVariableTableC startupTable;
    startupVariableTableC overrideTable;
    startupVariableTableC osTable;

private:
    mzSysTables() = default;
    ~mzSysTables() = default;
};
