// Menus and toolbars of the catalog's menu service ("iface.menuservice"):
// the catalog menu, opened once while the engine connection lasts, its
// per-environment item lists and their items, and the execution of a
// command. Every handle is a server-state listener that lets go of its
// engine object when the engine connection stops; an empty handle is valid
// and every call on it fails.
//
//   TeskCadComm::cadIfaceUIC menu = TeskCadComm::getCadIfaceUI();
//   TeskCadComm::menuListC list = menu.getMenuListForEnvironment(mzComStringC("part,menu"));
//   for (int i = 0; i < list.count(); ++i) {
//       TeskCadComm::menuItemC item = list.item(i);
//       ... item.displayText(), item.key(), item.isSeparator() ...
//   }
//   menu.executeMenuItem(key);   // when the button is pressed
#pragma once

#include "TeskCadComm.h"

namespace TeskCadComm {

// The text the variant holds, taken without conversion; empty when it holds
// no text.
mzComStringC variantToString(const mzComVariantC& value);

// The engine component "iface.menuservice", fetched anew on every call;
// empty (with "failed to retrieve iface.menuservice" at 40000) when missing.
mzIDispatchC getMenuService();

// One item of a list. Each reads a property; a failing read gives "", 0 or
// false, as does a value that does not convert.
class menuItemC : public mzComApiPtrT<mzIDispatchC> {
public:
    menuItemC() = default;
    explicit menuItemC(const mzIDispatchC& item) : mzComApiPtrT<mzIDispatchC>(item) {}

    mzComStringC displayText() const;
    mzComStringC displayShortText() const;
    mzComStringC helpText() const;
    int key() const;
    mzComStringC parent() const;
    bool isSeparator() const;
    mzComStringC callback() const;
    mzComStringC smallIcon() const;
    mzComStringC largeIcon() const;
    mzComStringC extraLargeIcon() const;
};

// The items of one environment, numbered from 0.
class menuListC : public mzComApiPtrT<mzIDispatchC> {
public:
    menuListC() = default;
    explicit menuListC(const mzIDispatchC& list) : mzComApiPtrT<mzIDispatchC>(list) {}

    // "Count": the value when it is an integer, else 0.
    int count() const;
    // "Item"(index): empty when the answer holds no object.
    menuItemC item(int index) const;
};

// The opened catalog menu.
class cadIfaceUIC : public mzComApiPtrT<mzIDispatchC> {
public:
    cadIfaceUIC() = default;
    explicit cadIfaceUIC(const mzIDispatchC& menu) : mzComApiPtrT<mzIDispatchC>(menu) {}

    // "ExecuteMenu"(key) inside an API context; false (the failure shown)
    // when the call fails.
    bool executeMenuItem(int key) const;
    // "TestMenu"(key, text) inside an API context, converted to bool; false
    // when the call fails (shown) or the answer does not convert.
    bool testMenuItem(int key, const mzComStringC& text) const;
    // "GetMenuListForEnvironment"(environment); the answer must be an object
    // answering "mzIDispatch", else the call counts as failed. A failure is
    // shown and gives an empty list.
    menuListC getMenuListForEnvironment(const mzComStringC& environment) const;

    // Texts of the menu and its toolbar; "" when the call fails.
    mzComStringC getMenuName() const;
    mzComStringC getMenuSmallIcon() const;
    mzComStringC getMenuLargeIcon() const;
    mzComStringC getMenuExtraLargeIcon() const;
    mzComStringC getToolbarName() const;
    mzComStringC getToolbarSmallIcon() const;
    mzComStringC getToolbarLargeIcon() const;
    mzComStringC getToolbarExtraLargeIcon() const;

private:
    mzComStringC text(const char* method) const;
};

// The catalog menu: "GetMenu" and "Open" on the first call while the engine
// connection lasts (again after a failed "Open" and after the connection
// stopped and started), the cached menu afterwards. Empty, with the failure
// shown, when the menu cannot be opened.
cadIfaceUIC getCadIfaceUI();

}  // namespace TeskCadComm
