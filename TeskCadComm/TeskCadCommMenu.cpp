/*
 * Carries out the menu handles declared in the menu header through dispatch calls on engine
 * objects. getCadIfaceUI fetches the menu service, calls "GetMenu" and then "Open" on the result,
 * and keeps the opened menu in cachedMenu, so later calls reuse it. cadIfaceUIC then hands out
 * menuListC lists, whose menuItemC items read named properties. Menu commands run inside an API
 * context guard and a trace frame, and show the engine's last exception when they fail; the
 * property and text readers fail quietly with empty values.
 */
#include "TeskCadCommMenu.h"

#include "TeskCadCommContext.h"
#include "TeskCadCommPrivate.h"

namespace TeskCadComm {

namespace {

// The opened menu, emptied when the engine connection stops.
mzComApiPtrT<mzIDispatchC> cachedMenu;

// A failed property read and a value that holds no string both end up as "".
mzComStringC propertyText(const mzIDispatchC& item, const char* name) {
    return variantToString(item.getProperty(mzComStringC(name)));
}

}  // namespace

mzComStringC variantToString(const mzComVariantC& value) {
    mzComStringC text;
    // The status of getString is not checked, so the text stays empty whenever the variant holds
    // no string.
    value.getString(&text);
    return text;
}

mzIDispatchC getMenuService() {
    static const char* const signature = "class mzIDispatchC __cdecl TeskCadComm::getMenuService(void)";
    // The component is created afresh on every call, so getCadIfaceUI asks for it only while the
    // menu cache is empty.
    mzIDispatchC service = mzIDispatchC::createComponent("iface.menuservice", 0);
    if (!service)
        commRecord(logLevelException, signature, __LINE__, mzComStringC("failed to retrieve iface.menuservice"));
    return service;
}

// ---------------------------------------------------------------------------
// Items and lists.

mzComStringC menuItemC::displayText() const { return propertyText(*this, "DisplayText"); }
mzComStringC menuItemC::displayShortText() const { return propertyText(*this, "DisplayShortText"); }
mzComStringC menuItemC::helpText() const { return propertyText(*this, "HelpText"); }
mzComStringC menuItemC::parent() const { return propertyText(*this, "Parent"); }
mzComStringC menuItemC::callback() const { return propertyText(*this, "Callback"); }
mzComStringC menuItemC::smallIcon() const { return propertyText(*this, "SmallIcon"); }
mzComStringC menuItemC::largeIcon() const { return propertyText(*this, "LargeIcon"); }
mzComStringC menuItemC::extraLargeIcon() const { return propertyText(*this, "ExtraLargeIcon"); }

int menuItemC::key() const {
    int value = 0;
    // A non-zero status means the conversion failed, so a key of 0 cannot be told apart from a
    // failed read.
    if (getProperty(mzComStringC("Key")).toInt(&value) != 0) return 0;
    return value;
}

bool menuItemC::isSeparator() const {
    bool value = false;
    // As with key, a failed read and a real false both give false.
    if (getProperty(mzComStringC("Separator")).toBool(&value) != 0) return false;
    return value;
}

int menuListC::count() const {
    int value = 0;
    // "Count" is invoked as a method with no arguments, not read as a property the way item fields
    // are.
    if (_invoke(mzComStringC("Count"), mzComVariantArrayC()).getInt(&value) != 0) return 0;
    return value;
}

menuItemC menuListC::item(int index) const {
    mzComPtrT<mzIDispatch> item;
    // The index is passed on unchecked; which indexes are valid is up to the engine.
    mzComVariantC result = _invoke(mzComStringC("Item"), dispatchPackArguments(index));
    // An answer that is not an object gives an empty item, whose readers then give "", 0 or false.
    if (result.toDispatch(item) != 0 || !item) return menuItemC();
    return menuItemC(mzIDispatchC(item));
}

// ---------------------------------------------------------------------------
// The menu.

bool cadIfaceUIC::executeMenuItem(int key) const {
    static const char* const signature = "bool __cdecl TeskCadComm::cadIfaceUIC::executeMenuItem(int)";
    logFrameC frame(kCommSource, signature, __LINE__, "executeMenuItem", logLevelTrace);
    // The guard is declared after the frame, so the API context ends before the "Leave Frame"
    // record is written.
    apiContextGuardC guard = enterApiContext(kCommSource, signature, __LINE__);
    mzComVariantC ignored;
    // The answer is discarded; only the call's status decides the result.
    if (invokeByName(mzComStringC("ExecuteMenu"), 1, dispatchPackArguments(key), ignored) != 0) {
        displayLastInvokeException();
        return false;
    }
    return true;
}

bool cadIfaceUIC::testMenuItem(int key, const mzComStringC& text) const {
    static const char* const signature =
        "bool __cdecl TeskCadComm::cadIfaceUIC::testMenuItem(int,const class mzComStringC &)";
    logFrameC frame(kCommSource, signature, __LINE__, "testMenuItem", logLevelTrace);
    apiContextGuardC guard = enterApiContext(kCommSource, signature, __LINE__);
    mzComVariantC result;
    if (invokeByName(mzComStringC("TestMenu"), 1, dispatchPackArguments(key, text), result) != 0) {
        displayLastInvokeException();
        return false;
    }
    bool value = false;
    // A successful call whose answer is not a bool gives false without showing anything.
    if (result.toBool(&value) != 0) return false;
    return value;
}

menuListC cadIfaceUIC::getMenuListForEnvironment(const mzComStringC& environment) const {
    mzIDispatchC list;
    // The call signature fixes one string argument and an object answer, which is written into
    // list.
    if (dispatchCallT<mzIDispatchC(mzComStringC)>(*this, mzComStringC("GetMenuListForEnvironment"), 1, list,
                                                   environment) != 0) {
        displayLastInvokeException();
        return menuListC();
    }
    return menuListC(list);
}

mzComStringC cadIfaceUIC::text(const char* method) const {
    // The method is called with no arguments, and its answer passes through variantToString, so a
    // failing call gives "".
    return variantToString(_invoke(mzComStringC(method), mzComVariantArrayC()));
}

mzComStringC cadIfaceUIC::getMenuName() const { return text("GetMenuName"); }
mzComStringC cadIfaceUIC::getMenuSmallIcon() const { return text("GetMenuSmallIcon"); }
mzComStringC cadIfaceUIC::getMenuLargeIcon() const { return text("GetMenuLargeIcon"); }
mzComStringC cadIfaceUIC::getMenuExtraLargeIcon() const { return text("GetMenuExtraLargeIcon"); }
mzComStringC cadIfaceUIC::getToolbarName() const { return text("GetToolbarName"); }
mzComStringC cadIfaceUIC::getToolbarSmallIcon() const { return text("GetToolbarSmallIcon"); }
mzComStringC cadIfaceUIC::getToolbarLargeIcon() const { return text("GetToolbarLargeIcon"); }
mzComStringC cadIfaceUIC::getToolbarExtraLargeIcon() const { return text("GetToolbarExtraLargeIcon"); }

cadIfaceUIC getCadIfaceUI() {
    static const char* const signature = "class TeskCadComm::cadIfaceUIC __cdecl TeskCadComm::getCadIfaceUI(void)";
    // The guard covers both the first-time opening and the hand-out of the cached menu.
    apiContextGuardC guard = enterApiContext(kCommSource, signature, __LINE__);
    // The cache is empty on the first call and again after it has been cleared, and both "GetMenu"
    // and "Open" run again then.
    if (!cachedMenu) {
        commRecord(logLevelTrace, signature, __LINE__, mzComStringC("init menu start"));
        mzIDispatchC menu;
        if (dispatchCallT<mzIDispatchC()>(getMenuService(), mzComStringC("GetMenu"), 1, menu) != 0) {
            displayLastInvokeException();
            // A failed "GetMenu" or "Open" leaves the cache empty, so the next call starts again
            // from the service.
            return cadIfaceUIC();
        }
        int opened = 0;
        // The integer answer of "Open" is not inspected; only the call's status counts.
        if (dispatchCallT<int()>(menu, mzComStringC("Open"), 1, opened) != 0) {
            displayLastInvokeException();
            return cadIfaceUIC();
        }
        commRecord(logLevelTrace, signature, __LINE__, mzComStringC("init menu done"));
        // The menu is cached only after "Open" has succeeded.
        cachedMenu = mzIDispatchC(mzComPtrT<mzIDispatch>(menu));
    }
    // Each caller gets its own handle that wraps the cached menu.
    return cadIfaceUIC(static_cast<const mzIDispatchC&>(cachedMenu));
}

}  // namespace TeskCadComm
