#include "myAppProxy.h"

#include <atomic>

#include "TeskCadCommLog.h"
#include "TeskCadWinComUtils.h"
#include "cadProxyFamily.h"
#include "mzComEngine.h"
#include "proxyFactory.h"
#include "seAddIn.h"
#include "seApplicationUtils.h"

namespace {

// The method table of the class; the script methods of the application
// object join it here, one entry each.
const proxyMethodEntryS* myAppProxyMethods() {
    static const proxyMethodEntryS methods[] = {
        TeskCadProxies::familyMethod<&myAppProxy::ConvertFile>("ConvertFile", 1),
        TeskCadProxies::familyTableEnd,
    };
    return methods;
}

proxyAutoRegisterT<myAppProxy> registerMyAppProxy;

std::atomic<unsigned> runningCookie{0};

constexpr int kCadVersion = 107;

seCom::dispatchPtrT applicationOf(CSEAddIn* addIn) {
    return addIn ? seCom::dispatchPtrT(addIn->GetEdgeApp()) : seCom::dispatchPtrT();
}

}  // namespace

myAppProxy::myAppProxy(CSEAddIn* addIn) : SolidEdgeBaseProxyC(applicationOf(addIn)), addIn_(addIn) {
    logFrameC frame(__FILE__, __func__, __LINE__, "myAppProxy ctor", 5000);
    // The name goes in a 32-byte record: at most 31 characters.
    mzComStringC name = mzComStringC("tvntools.solidedge") + mzComStringC::number(kCadVersion, 10);
    unsigned cookie = 0;
    if (mzComRegisterRunningObject(getControllingObject(), name.toStdString().c_str(), 4, &cookie) == 0)
        runningCookie = cookie;
}

myAppProxy::~myAppProxy() { logFrameC frame(__FILE__, __func__, __LINE__, "myAppProxy dtor", 5000); }

const proxyClassInfoS& myAppProxy::classInfo() {
    static const proxyClassInfoS* const bases[] = {&SolidEdgeBaseProxyC::classInfo(), nullptr};
    static const proxyClassInfoS info = {"myAppProxy", &TeskCadProxies::familyCast, bases, myAppProxyMethods(),
                                         nullptr, 0, nullptr};
    return info;
}

const proxyClassInfoS& myAppProxy::getClassInfo() { return classInfo(); }

const mzIIDS& myAppProxy::interfaceId() {
    static const mzIIDS id(classInfo().className);
    return id;
}

unsigned myAppProxy::OnApplicationInitialized() {
    logFrameC frame(__FILE__, __func__, __LINE__, "OnApplicationInitialized", 5000);
    return 1;
}

unsigned myAppProxy::showMessageBox(const mzStringCellS* text, int type, int* result) {
    if (!application) _com_issue_error(E_POINTER);
    long handle = seCom::toLong(seCom::get(application, 28));
    HWND owner = TeskCadWin::toWindowHandle(int(handle));
    mzComStringC message = text ? mzComStringC(mzComStringC::fromCell(*text)) : mzComStringC();
    std::wstring caption = translateAddinString("Quorvane").toStdWString();
    int pressed = MessageBoxW(owner, message.toStdWString().c_str(), caption.c_str(), UINT(type));
    if (result) *result = pressed;
    return 0;
}

unsigned myAppProxy::showWindowMessage(const mzStringCellS*) {
    logFrameC frame(__FILE__, __func__, __LINE__, "showWindowMessage", 5000);
    return 1;
}

unsigned myAppProxy::runningObjectCookie() { return runningCookie; }
